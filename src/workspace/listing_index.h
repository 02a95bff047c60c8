// What each line of a listing names, taken once when the listing is shown:
// the byte address its values start at (when the listing carries the
// address column) and the vertex (or polygon) index before the colon. A
// click on a line then only looks it up.
#pragma once

#include <QStringView>
#include <QtGlobal>

#include <vector>

struct ListingLine {
    qint64 address = -1;  // -1: the line has no address
    int index = -1;       // -1: the line names no element
};

class ListingIndex {
public:
    // Reads every line of `listing` ("<hex address>  <index>:  values" or
    // "<index>:  values"; lines end with '\n' or a line separator). Other
    // lines (headers, notes) name nothing.
    static ListingIndex build(QStringView listing);

    // Line `line` (0 = the first); nothing for a line out of range.
    ListingLine line(qint64 line) const;
    qint64 lineCount() const { return qint64(m_indices.size()); }
    bool isEmpty() const { return m_indices.empty(); }

private:
    std::vector<qint64> m_addresses;  // only when some line has an address
    std::vector<int> m_indices;
};
