// The byte address column of a print listing: each line starts with the
// address of its first value, as the reader read it (CMeshExtractor::
// readSpans), in hexadecimal, followed by two spaces. The listing itself is
// not touched otherwise, so without the column it stays byte for byte the same.
#pragma once

#include "extract/mesh_extractor.h"

#include <QString>

#include <vector>

// Elements of all runs together.
qint64 runElementCount(const std::vector<ReadSpan> &runs);
// Start of element `element` counted across the runs in order; -1 past the end.
qint64 elementAddress(const std::vector<ReadSpan> &runs, qint64 element);

// Line i (for i below firstElements.size()) gets the address of element
// firstElements[i]; later lines (the cut-off note) stay as they are. The
// addresses are padded to one width (at least 8 digits).
QString withByteAddresses(const QString &listing, const std::vector<ReadSpan> &runs,
                          const std::vector<qint64> &firstElements);
