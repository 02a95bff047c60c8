// The integer fields of a mesh parameter set by their paths: the list's own
// key names, "[k]" for an array element and "." between levels
// ("VertexCount", "VertexParamSets[0].PositionRec.Address",
// "PolygonParamSets[0].PolygonRange[1]"). These are the fields an
// expression may compute and the names an expression may read.
//
// Arrays count as in the file: "PolygonRange[0]" is the range list's leading
// 0, which is not stored and has no field; "PolygonRange[1]" is the first
// group's end.
//
// Each field belongs to one source: the file its record is read from (a
// normal record's fields to the normal source, a polygon set's to the polygon
// index source; a vertex set's own counts, relative and bounding box
// addresses to the position source). An expression computing a field reads
// that field's source.
#pragma once

#include "model/parameter_list.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace resolve {

// One integer field: 32 bits wide (counts, strides, steps) or 64 bits wide
// (addresses, polygon range ends).
class FieldRef {
public:
    FieldRef() = default;
    explicit FieldRef(int &field) : m_narrow(&field) {}
    explicit FieldRef(std::int64_t &field) : m_wide(&field) {}

    bool isNull() const { return !m_narrow && !m_wide; }
    bool isWide() const { return m_wide != nullptr; }
    std::int64_t value() const { return m_wide ? *m_wide : m_narrow ? *m_narrow : 0; }
    // Whether `v` fits the field (every value fits a wide one).
    bool holds(std::int64_t v) const;
    // Stores `v`; false (nothing stored) when it does not fit.
    bool assign(std::int64_t v);
    const void *address() const { return m_wide ? static_cast<const void *>(m_wide) : m_narrow; }

private:
    int *m_narrow = nullptr;
    std::int64_t *m_wide = nullptr;
};

struct IntegerField {
    QString Path;
    FieldRef Ref;
    SourceSlot Source = SourceSlot::Position;
};

// Calls `visit` for every integer field the mesh holds, in the file's member
// order.
void forEachIntegerField(MeshParamSet &mesh, const std::function<void(const IntegerField &field)> &visit);

// The field at `path` (exact spelling), or a null reference when the mesh
// has none there.
FieldRef integerField(MeshParamSet &mesh, const QString &path);

}  // namespace resolve
