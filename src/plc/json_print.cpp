// The printer of the JSON component: the container file's layout.
#include "plc/json.h"

#include "common/number_format.h"

#include <charconv>
#include <cmath>

namespace json {

namespace {

// Walks the string byte by byte and escapes only quotes, backslashes and control characters. Bytes
// of multi-byte UTF-8 sequences pass through unchanged, so non-ASCII text stays readable in the
// file.
void printString(const std::string &s, std::string &out)
{
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : s) {
        // A plain char may be signed; without the cast, UTF-8 bytes from 0x80 up could be negative
        // and fall into the "c < 32" branch.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 32) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

void printHex(const HexNumber &h, std::string &out)
{
    if (h.Negative)
        out += '-';
    if (h.Magnitude <= 0xFFFFFFFFu) {
        numfmt::appendHex(out, static_cast<std::uint32_t>(h.Magnitude));
        return;
    }
    // A 64-bit magnitude has at most 16 hex digits, so to_chars() cannot run out of room and its
    // error code is not looked at. It writes lower-case digits, which the loop raises to A-F.
    char buffer[24];
    char *end = std::to_chars(buffer, buffer + sizeof buffer, h.Magnitude, 16).ptr;
    for (char *p = buffer; p != end; ++p)
        if (*p >= 'a' && *p <= 'f')
            *p = static_cast<char>(*p - 'a' + 'A');
    out += "0x";
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void printValue(const Value &v, int depth, std::string &out)
{
    switch (v.type()) {
    case Type::Null: out += "null"; return;
    case Type::Bool: out += v.toBool() ? "true" : "false"; return;
    case Type::Number:
        if (v.isHex()) {
            printHex(v.toHexNumber(), out);
        } else {
            const double d = v.toDouble();
            if (std::isfinite(d))
                numfmt::appendRoundTrip(out, d);
            else
                out += "null";
        }
        return;
    case Type::String: printString(v.toStdString(), out); return;
    case Type::Array: {
        out += '[';
        bool first = true;
        for (const Value &e : v.elements()) {
            if (!first)
                out += ", ";
            first = false;
            if (e.isObject()) {
                // The separator comes before the line feed, so a second object element follows ",
                // " and a new line. Scalars and nested arrays stay on the current line.
                out += '\n';
                out.append(static_cast<std::size_t>(depth + 1), '\t');
            }
            printValue(e, depth + 1, out);
        }
        out += ']';
        return;
    }
    case Type::Object: {
        // An object without members still takes two lines: the brace, then the closing brace at
        // this depth.
        out += "{\n";
        const std::vector<Member> &members = v.members();
        for (std::size_t i = 0; i < members.size(); ++i) {
            out.append(static_cast<std::size_t>(depth + 1), '\t');
            printString(members[i].Key, out);
            out += ": ";
            printValue(members[i].Val, depth + 1, out);
            if (i + 1 < members.size())
                out += ',';
            out += '\n';
        }
        out.append(static_cast<std::size_t>(depth), '\t');
        out += '}';
        return;
    }
    }
}

}  // namespace

void print(const Value &value, std::string &out) { printValue(value, 0, out); }

QByteArray print(const Value &value)
{
    std::string out;
    print(value, out);
    return QByteArray(out.data(), static_cast<int>(out.size()));
}

}  // namespace json
