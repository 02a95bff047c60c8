#include "common/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace numfmt {

char *formatG(char *buffer, double v, int precision)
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

}  // namespace numfmt
