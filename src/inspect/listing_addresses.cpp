/*
 * Puts an address column in front of finished listing text by mapping each line to an element
 * number and that number to a place in the spans the reader reported. runElementCount and
 * elementAddress number the elements across the spans in order, and both treat a negative count as
 * empty so that their numbering agrees.
 */
#include "inspect/listing_addresses.h"

#include "common/listing_format.h"

#include <algorithm>

qint64 runElementCount(const std::vector<ReadSpan> &runs)
{
    qint64 total = 0;
    for (const ReadSpan &run : runs)
        total += std::max<qint64>(run.Count, 0);
    return total;
}

// Each span that is passed takes its count off the element number. With 3 elements from 100 and 2
// from 500, stride 12, element 4 becomes element 1 of the second span: 512.
qint64 elementAddress(const std::vector<ReadSpan> &runs, qint64 element)
{
    if (element < 0)
        return -1;
    for (const ReadSpan &run : runs) {
        const qint64 count = std::max<qint64>(run.Count, 0);
        if (element < count)
            return run.Start + element * run.Stride;
        element -= count;
    }
    return -1;
}

QString withByteAddresses(const QString &listing, const std::vector<ReadSpan> &runs,
                          const std::vector<qint64> &firstElements)
{
    qint64 highest = 0;
    for (const ReadSpan &run : runs)
        highest = std::max(highest, run.end());
    const int width = std::max<int>(8, listfmt::hexDigits(static_cast<std::uint64_t>(highest)).size());
    QString out;
    out.reserve(listing.size() + static_cast<int>(firstElements.size()) * (width + 2));
    int from = 0;
    for (std::size_t line = 0; from < listing.size(); ++line) {
        int end = listing.indexOf(QLatin1Char('\n'), from);
        end = end < 0 ? listing.size() : end + 1;
        if (line < firstElements.size()) {
            const qint64 address = elementAddress(runs, firstElements[line]);
            QString text = address < 0 ? QString(width, QLatin1Char('-'))
                                       : listfmt::hexDigits(static_cast<std::uint64_t>(address));
            out += text.rightJustified(width, QLatin1Char('0'));
            out += QLatin1String("  ");
        }
        out += QStringView(listing).mid(from, end - from);
        from = end;
    }
    return out;
}
