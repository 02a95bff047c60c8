#include "common/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace numfmt {

namespace {

// 10^0 ... 10^22: every one exactly a double.
constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// The six significant digits `digits` (100000 ... 999999) of a value whose
// decimal exponent is `exponent`, in the "%.6g" layout: fixed notation for
// exponents -4 ... 5, else d.ddddde±XX; trailing zeros and a trailing point
// dropped.
char *layoutG6(char *p, std::uint32_t digits, int exponent)
{
    char d[6];
    const std::uint32_t high = digits / 10000, middle = digits / 100 % 100, low = digits % 100;
    std::memcpy(d, kDigitPairs + 2 * high, 2);
    std::memcpy(d + 2, kDigitPairs + 2 * middle, 2);
    std::memcpy(d + 4, kDigitPairs + 2 * low, 2);
    int significant = 6;
    while (significant > 1 && d[significant - 1] == '0')
        --significant;
    if (exponent < -4 || exponent >= 6) {
        *p++ = d[0];
        if (significant > 1) {
            *p++ = '.';
            std::memcpy(p, d + 1, static_cast<std::size_t>(significant - 1));
            p += significant - 1;
        }
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude >= 100) {
            *p++ = static_cast<char>('0' + magnitude / 100);
            std::memcpy(p, kDigitPairs + 2 * (magnitude % 100), 2);
        } else {
            std::memcpy(p, kDigitPairs + 2 * magnitude, 2);
        }
        return p + 2;
    }
    if (exponent >= 0) {
        const int whole = exponent + 1;
        std::memcpy(p, d, static_cast<std::size_t>(whole));
        p += whole;
        if (significant > whole) {
            *p++ = '.';
            std::memcpy(p, d + whole, static_cast<std::size_t>(significant - whole));
            p += significant - whole;
        }
        return p;
    }
    *p++ = '0';
    *p++ = '.';
    for (int z = -exponent - 1; z > 0; --z)
        *p++ = '0';
    std::memcpy(p, d, static_cast<std::size_t>(significant));
    return p + significant;
}

// |v| x 10^scale (or, when that reaches 10^6, |v| x 10^(scale - 1), with
// `carry` 1), rounded to the nearest integer, when that rounding is certain:
// the product (or quotient) is one correctly rounded operation with an exact
// power of ten, so it lies within 2^-53 of its exact value relative, less
// than 1.2e-10 absolute below 10^6. When its fraction is within 1e-8 of one
// half the exact value may lie on either side of the half (or be a tie), and
// the answer is "not certain" (false).
bool roundScaled(double magnitude, int scale, std::uint32_t &rounded, int &carry)
{
    if (scale > 22 || scale < -22)
        return false;
    double scaled = scale >= 0 ? magnitude * kPow10[scale] : magnitude / kPow10[-scale];
    // One decade too far (the exponent estimate was one low): divide by ten,
    // a second correct rounding, so the error stays below 2.5e-10 here.
    carry = scaled >= 1e6 ? 1 : 0;
    scaled = carry ? scaled / 10.0 : scaled;
    if (!(scaled < 1e6))
        return false;
    const auto whole = static_cast<std::uint32_t>(scaled);  // floor: scaled is positive
    const double fraction = scaled - static_cast<double>(whole);  // exact
    if (std::fabs(fraction - 0.5) < 1e-8)
        return false;
    rounded = whole + (fraction > 0.5 ? 1u : 0u);
    return true;
}

// The "%.6g" form of a finite, non-zero, normal double when its six digits are
// certain (see roundScaled); null otherwise, and the caller formats exactly.
char *fastG6(char *p, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased == 0 || biased == 0x7FF)
        return nullptr;
    // 2^e2 <= |v| < 2^(e2 + 1), so floor(e2 log10 2) is the decimal exponent
    // or one below it; (e2 * 78913) >> 18 is that floor for every |e2| < 1100
    // (the shift of a negative product rounds toward minus infinity).
    const int e2 = biased - 1023;
    int exponent = (e2 * 78913) >> 18;
    const double magnitude = std::fabs(v);
    std::uint32_t digits = 0;
    int carry = 0;
    if (!roundScaled(magnitude, 5 - exponent, digits, carry))
        return nullptr;
    exponent += carry;
    if (digits == 1000000) {  // 9.999995... rounded up into the next decade
        digits = 100000;
        ++exponent;
    }
    if (digits < 100000 || digits > 999999)
        return nullptr;
    if (bits >> 63)
        *p++ = '-';
    return layoutG6(p, digits, exponent);
}

}  // namespace

char *formatG(char *buffer, double v, int precision)
{
    if (precision == 6) {
        if (v == 0) {
            std::uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            char *p = buffer;
            if (bits >> 63)
                *p++ = '-';
            *p++ = '0';
            return p;
        }
        if (char *end = fastG6(buffer, v))
            return end;
    }
    return formatGExact(buffer, v, precision);
}

char *formatGExact(char *buffer, double v, int precision)
{
    if (std::isnan(v)) {
        const char *text = std::signbit(v) ? "-nan" : "nan";
        const std::size_t n = std::strlen(text);
        std::memcpy(buffer, text, n);
        return buffer + n;
    }
    if (std::isinf(v)) {
        const char *text = v < 0 ? "-inf" : "inf";
        const std::size_t n = std::strlen(text);
        std::memcpy(buffer, text, n);
        return buffer + n;
    }
    if (precision < 1)
        precision = 1;  // as printf treats %.0g
    if (precision > 17)
        precision = 17;
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + kMaxGLength, v, std::chars_format::general, precision);
    return r.ptr;
}

void appendG(std::string &out, double v, int precision)
{
    char buffer[kMaxGLength];
    char *end = formatG(buffer, v, precision);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

std::string toG(double v, int precision)
{
    std::string s;
    appendG(s, v, precision);
    return s;
}

QString toQStringG(double v, int precision)
{
    char buffer[kMaxGLength];
    char *end = formatG(buffer, v, precision);
    return QString::fromLatin1(buffer, static_cast<int>(end - buffer));
}

void appendRoundTrip(std::string &out, double v)
{
    char buffer[kMaxGLength];
    char *end = formatG(buffer, v, 15);
    if (std::isfinite(v)) {
        double back = 0;
        const std::from_chars_result r = std::from_chars(buffer, end, back);
        if (r.ec != std::errc() || back != v)
            end = formatG(buffer, v, 17);
    }
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

char *formatShortestFloat(char *buffer, float v) { return std::to_chars(buffer, buffer + kMaxFloatLength, v).ptr; }

char *formatInt(char *buffer, std::int64_t v) { return std::to_chars(buffer, buffer + 24, v).ptr; }
char *formatUInt(char *buffer, std::uint64_t v) { return std::to_chars(buffer, buffer + 24, v).ptr; }

void appendInt(std::string &out, std::int64_t v)
{
    char buffer[24];
    out.append(buffer, static_cast<std::size_t>(formatInt(buffer, v) - buffer));
}

void appendUInt(std::string &out, std::uint64_t v)
{
    char buffer[24];
    out.append(buffer, static_cast<std::size_t>(formatUInt(buffer, v) - buffer));
}

void appendHex(std::string &out, std::uint32_t v)
{
    char buffer[16];
    char *end = std::to_chars(buffer, buffer + sizeof buffer, v, 16).ptr;
    for (char *p = buffer; p != end; ++p)
        if (*p >= 'a' && *p <= 'f')
            *p = static_cast<char>(*p - 'a' + 'A');
    out += "0x";
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

std::string toHex(std::uint32_t v)
{
    std::string s;
    appendHex(s, v);
    return s;
}

QString hexInteger(std::int64_t value)
{
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const QString digits = QString::number(magnitude, 16).toUpper();
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

HexParse parseHexInteger(QStringView text, std::int64_t &value)
{
    qsizetype at = 0;
    const bool negative = !text.isEmpty() && text.front() == QLatin1Char('-');
    at += negative ? 1 : 0;
    if (at == text.size())
        return HexParse::Partial;
    const std::uint64_t limit = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text.at(at).unicode();
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0 || magnitude > (limit - static_cast<std::uint64_t>(d)) / 16)
            return HexParse::Invalid;
        magnitude = magnitude * 16 + static_cast<std::uint64_t>(d);
    }
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return HexParse::Value;
}

}  // namespace numfmt
