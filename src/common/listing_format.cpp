/*
 * Formats numbers as text in the style of printf, without format strings. Conversion goes through
 * std::to_chars into a stack buffer, and the finished characters are then appended to the caller's
 * string, with padding where a width is given. Existing contents of the output string are kept.
 */
#include "common/listing_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace listfmt {

namespace {

// Copies without the terminating null and returns the position after the last character, as
// formatFixed() does for its callers.
char *copyText(char *buffer, const char *text)
{
    const std::size_t n = std::strlen(text);
    std::memcpy(buffer, text, n);
    return buffer + n;
}

// Appends the converted body, padded to the field width as printf pads it:
// blanks in front (or behind with "-"), or zeros after the sign with "0".
void appendPadded(std::string &out, const char *body, std::size_t length, const FieldSpec &field, bool numeric)
{
    const std::size_t width = field.width > 0 ? static_cast<std::size_t>(field.width) : 0;
    if (length >= width) {
        out.append(body, length);
        return;
    }
    const std::size_t pad = width - length;
    // Left alignment wins over zero padding, so zeros are never added behind a number.
    if (field.leftAlign) {
        out.append(body, length);
        out.append(pad, ' ');
    } else if (field.zeroPad && numeric) {
        std::size_t sign = 0;
        // Zeros go between sign and digits: "-42" in width 6 becomes "-00042". A blank from the
        // space flag counts as a sign too.
        if (length > 0 && (body[0] == '-' || body[0] == '+' || body[0] == ' '))
            sign = 1;
        out.append(body, sign);
        out.append(pad, '0');
        out.append(body + sign, length - sign);
    } else {
        out.append(pad, ' ');
        out.append(body, length);
    }
}

}  // namespace

// Writes at most kMaxFixedLength characters into the buffer, which must be that large, and returns
// the end; no null is added. Precision is clamped to 0..17.
char *formatFixed(char *buffer, double v, int precision, bool flagSpace, bool flagPlus)
{
    if (precision < 0)
        precision = 0;
    if (precision > 17)
        precision = 17;
    char *p = buffer;
    // Tests the sign bit rather than v < 0, so negative zero gets no plus or blank; to_chars
    // writes its minus itself.
    if (!std::signbit(v)) {
        if (flagPlus)
            *p++ = '+';
        else if (flagSpace)
            *p++ = ' ';
    }
    if (std::isnan(v))
        return copyText(p, std::signbit(v) ? "-nan" : "nan");
    if (std::isinf(v))
        return copyText(p, v < 0 ? "-inf" : "inf");
    const std::to_chars_result r =
        std::to_chars(p, buffer + kMaxFixedLength, v, std::chars_format::fixed, precision);
    return r.ptr;
}

void appendFixed(std::string &out, double v)
{
    char buffer[kMaxFixedLength];
    char *end = formatFixed(buffer, v, 6, false, false);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void appendFixedSpace(std::string &out, double v)
{
    char buffer[kMaxFixedLength];
    char *end = formatFixed(buffer, v, 6, true, false);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void appendFixed(std::string &out, double v, int precision, const FieldSpec &field)
{
    char buffer[kMaxFixedLength];
    char *end = formatFixed(buffer, v, precision, field.space, field.plus);
    // Infinity and NaN count as non-numeric, so the zero flag pads them with blanks: "inf" in
    // width 6 becomes "   inf".
    appendPadded(out, buffer, static_cast<std::size_t>(end - buffer), field, std::isfinite(v));
}

void appendDecimal(std::string &out, std::int64_t v, const FieldSpec &field)
{
    // Ample room: the longest 64-bit value takes 20 characters, including its minus.
    char buffer[32];
    char *p = buffer;
    if (v >= 0) {
        if (field.plus)
            *p++ = '+';
        else if (field.space)
            *p++ = ' ';
    }
    char *end = std::to_chars(p, buffer + sizeof buffer, v).ptr;
    appendPadded(out, buffer, static_cast<std::size_t>(end - buffer), field, true);
}

void appendDecimal(std::string &out, std::int64_t v, int width)
{
    char buffer[32];
    char *end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    const std::size_t length = static_cast<std::size_t>(end - buffer);
    // Right-aligns with blanks; a width of zero or less, or one already filled, adds nothing, and
    // long numbers are never cut.
    if (width > 0 && length < static_cast<std::size_t>(width))
        out.append(static_cast<std::size_t>(width) - length, ' ');
    out.append(buffer, length);
}

void appendHexDigits(std::string &out, std::uint64_t v)
{
    char buffer[24];
    char *end = std::to_chars(buffer, buffer + sizeof buffer, v, 16).ptr;
    // to_chars yields lowercase hex, so letters are raised here: 431 gives "1af", then "1AF".
    // There is no prefix or padding, and zero gives "0".
    for (char *p = buffer; p != end; ++p)
        if (*p >= 'a' && *p <= 'f')
            *p = static_cast<char>(*p - 'a' + 'A');
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

QString hexDigits(std::uint64_t v)
{
    std::string s;
    appendHexDigits(s, v);
    return QString::fromLatin1(s.data(), static_cast<int>(s.size()));
}

QString decimal(std::int64_t v)
{
    char buffer[32];
    char *end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return QString::fromLatin1(buffer, static_cast<int>(end - buffer));
}

// Counts decimal digits by repeated division: 1234 passes through 123, 12 and 1, giving 4. Counts
// below 1 give 0, which appendDecimal() treats as no padding.
int decimalWidth(std::int64_t count)
{
    if (count < 1)
        return 0;
    int digits = 0;
    for (; count > 0; count /= 10)
        ++digits;
    return digits;
}

}  // namespace listfmt
