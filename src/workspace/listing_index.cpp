/*
 * Splits a listing into lines and keeps the element index and address read from the start of each,
 * so that a later lookup by line number is plain vector access. build walks the text once and
 * parseLine takes both numbers through readNumber. The address vector stays empty until a line
 * with an address turns up.
 */
#include "workspace/listing_index.h"

#include <QChar>

#include <climits>

namespace {

bool isLineEnd(QChar c) { return c == QLatin1Char('\n') || c == QChar::LineSeparator; }
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Reads a run of digits of `base` from `at`; false when there is none or it
// does not fit `limit`.
bool readNumber(const QChar *&at, const QChar *end, int base, qint64 limit, qint64 &value)
{
    const QChar *start = at;
    value = 0;
    for (; at != end; ++at) {
        const int digit = hexValue(*at);
        if (digit < 0 || digit >= base)
            break;
        // Tested before multiplying, so the arithmetic cannot overflow. With base 10 and limit
        // 2147483647, 214748364 followed by 7 is accepted, followed by 8 refused.
        if (value > (limit - digit) / base)
            return false;
        value = value * base + digit;
    }
    return at != start;
}

// One line, as the prints write them: an optional address column (hex
// digits, two spaces), then the element index and a colon.
ListingLine parseLine(const QChar *at, const QChar *end)
{
    ListingLine line;
    while (at != end && isBlank(*at))
        ++at;
    const QChar *first = at;
    qint64 value = 0;
    // "<index>:" alone.
    if (readNumber(at, end, 10, INT_MAX, value) && at != end && *at == QLatin1Char(':')) {
        line.index = int(value);
        return line;
    }
    // "<address>  <index>:".
    at = first;
    qint64 address = 0;
    // The digits are reread as hex from the line's start: "0010  5:" gives address 16 and index 5.
    // The address is kept only if an index and colon follow, so a note that begins with hex
    // letters names nothing.
    if (!readNumber(at, end, 16, LLONG_MAX, address) || end - at < 2 || at[0] != QLatin1Char(' ') ||
        at[1] != QLatin1Char(' '))
        return line;
    at += 2;
    while (at != end && isBlank(*at))
        ++at;
    if (readNumber(at, end, 10, INT_MAX, value) && at != end && *at == QLatin1Char(':')) {
        line.address = address;
        line.index = int(value);
    }
    return line;
}

}  // namespace

ListingIndex ListingIndex::build(QStringView listing)
{
    ListingIndex index;
    const QChar *at = listing.data();
    const QChar *const end = at + listing.size();
    bool addresses = false;
    while (at != end) {
        const QChar *lineEnd = at;
        while (lineEnd != end && !isLineEnd(*lineEnd))
            ++lineEnd;
        const ListingLine line = parseLine(at, lineEnd);
        // Earlier lines get -1 before this one is appended, which keeps both vectors the same
        // length.
        if (line.address >= 0 && !addresses) {
            index.m_addresses.assign(index.m_indices.size(), -1);
            addresses = true;
        }
        index.m_indices.push_back(line.index);
        if (addresses)
            index.m_addresses.push_back(line.address);
        // A line end closes its line, so a final one adds no empty line after it.
        at = lineEnd == end ? end : lineEnd + 1;
    }
    return index;
}

ListingLine ListingIndex::line(qint64 line) const
{
    if (line < 0 || line >= lineCount())
        return {};
    const auto at = std::size_t(line);
    return {m_addresses.empty() ? -1 : m_addresses[at], m_indices[at]};
}
