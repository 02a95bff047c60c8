/*
 * Compiles a translatable printf-style text into literal pieces and conversions, then writes those
 * for each line without looking at the format again. compile fills in the column width, parses
 * source and translation alike and picks one; append then walks the chosen segments and takes one
 * value per conversion. The kinds string built by parse is what lets compile compare the two
 * texts.
 */
#include "inspect/listing_template.h"

#include "common/listing_format.h"

QString insertFieldWidth(const QString &templ, const QString &text)
{
    QString result;
    result.reserve(templ.size() + 8);
    const int n = templ.size();
    for (int i = 0; i < n; ++i) {
        // For "%%1d" and width 3 the first % is copied, since another % follows it, and the second
        // starts "%1" and becomes 3, which gives "%3d". A marker such as "%10" is left alone.
        if (templ[i] == QLatin1Char('%') && i + 1 < n && templ[i + 1] == QLatin1Char('1') &&
            !(i + 2 < n && templ[i + 2].isDigit())) {
            result += text;
            ++i;
            continue;
        }
        result += templ[i];
    }
    return result;
}

bool ListingTemplate::parse(const QString &format, std::vector<Segment> &segments, std::string &kinds)
{
    segments.clear();
    kinds.clear();
    const QByteArray utf8 = format.toUtf8();
    const char *p = utf8.constData();
    const char *end = p + utf8.size();
    Segment current;
    auto readNumber = [&](int &value) {
        value = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            // Further digits are consumed but not added once the value reaches 1000, so a long run
            // of digits cannot overflow the int. 1001 is refused below.
            if (value < 1000)  // a field wider than this is a broken text, not a layout
                value = value * 10 + (*p - '0');
            ++p;
        }
        return value <= 1000;
    };
    while (p < end) {
        if (*p != '%') {
            current.literal += *p++;
            continue;
        }
        ++p;
        if (p < end && *p == '%') {
            current.literal += '%';
            ++p;
            continue;
        }
        for (; p < end; ++p) {
            if (*p == '-')
                current.leftAlign = true;
            else if (*p == '0')
                current.zeroPad = true;
            else if (*p == ' ')
                current.space = true;
            else if (*p == '+')
                current.plus = true;
            else
                break;
        }
        if (!readNumber(current.width))
            return false;
        if (p < end && *p == '.') {
            ++p;
            if (!readNumber(current.precision))
                return false;
        }
        while (p < end && (*p == 'l' || *p == 'h'))
            ++p;
        if (p == end)
            return false;
        const char conversion = *p++;
        if (conversion == 'd' || conversion == 'i') {
            current.integer = true;
        } else if (conversion == 'f' || conversion == 'F') {
            current.integer = false;
        } else {
            return false;
        }
        current.hasConversion = true;
        kinds += current.integer ? 'd' : 'f';
        segments.push_back(std::move(current));
        // A moved-from segment has no dependable content, so the flags, width and precision must
        // be reset before the next conversion.
        current = Segment{};
    }
    // Text after the last conversion, such as the closing line break, becomes a segment without a
    // conversion, and append writes it without taking a value.
    if (!current.literal.empty())
        segments.push_back(std::move(current));
    return true;
}

ListingTemplate ListingTemplate::compile(const char *source, const QString &translated, int width)
{
    const QString widthText = listfmt::decimal(width);
    ListingTemplate fromSource;
    parse(insertFieldWidth(QString::fromUtf8(source), widthText), fromSource.m_segments, fromSource.m_kinds);
    ListingTemplate fromTranslation;
    if (parse(insertFieldWidth(translated, widthText), fromTranslation.m_segments, fromTranslation.m_kinds) &&
        fromTranslation.m_kinds == fromSource.m_kinds)
        return fromTranslation;
    return fromSource;
}

void ListingTemplate::append(std::string &out, const Value *values, std::size_t count) const
{
    std::size_t next = 0;
    for (const Segment &s : m_segments) {
        out += s.literal;
        if (!s.hasConversion)
            continue;
        listfmt::FieldSpec field;
        field.width = s.width;
        field.leftAlign = s.leftAlign;
        field.zeroPad = s.zeroPad;
        field.space = s.space;
        field.plus = s.plus;
        const Value v = next < count ? values[next] : Value(0);
        ++next;
        if (s.integer) {
            std::int64_t i = v.integer;
            // Converting a real outside the 64-bit range is undefined in C++, so such values print
            // as 0. NaN fails both comparisons and ends there too.
            if (!v.isInteger)
                i = (v.real > -9.0e18 && v.real < 9.0e18) ? static_cast<std::int64_t>(v.real) : 0;
            if (!field.leftAlign && !field.zeroPad && !field.space && !field.plus)
                listfmt::appendDecimal(out, i, field.width);
            else
                listfmt::appendDecimal(out, i, field);
        } else {
            const double d = v.isInteger ? static_cast<double>(v.integer) : v.real;
            // Plain "%f" and "% f" take the short path. Left alignment and zero padding need no
            // test here because neither has an effect at width 0.
            if (s.precision == 6 && field.width == 0 && !field.plus)
                field.space ? listfmt::appendFixedSpace(out, d) : listfmt::appendFixed(out, d);
            else
                listfmt::appendFixed(out, d, s.precision, field);
        }
    }
}
