// Adjustments of an FBX text file before assimp reads it.
//
// Two kinds of preview files hold data that assimp's FBX reader leaves out:
// - A point-cloud preview has geometries with vertices but no polygon vertex
//   index array; assimp drops such a geometry, and with it the model. The
//   patch gives each vertex of such a geometry its own one-vertex polygon,
//   which assimp reads as a point primitive.
// - A binormal preview has a binormal layer but no tangent layer; assimp keeps
//   binormals only together with tangents. The patch renames such a binormal
//   layer to a tangent layer and marks the geometry's name with
//   kBinormalsAsTangentsMarker, so the loader takes that mesh's tangents as
//   its binormals.
// Before either, every "*N { a: ... }" array is checked to hold no more than
// the N values it declares room for: assimp reserves memory for N first, so a
// damaged count could ask for more memory than the machine has.
// Binary FBX files and text the scanner cannot follow are left alone; assimp
// then reads (or rejects) the file as it is.
#pragma once

#include <QByteArray>
#include <QString>

namespace viewer {

// Put in front of the name of a geometry whose tangent layer holds binormals.
inline constexpr char kBinormalsAsTangentsMarker[] = "QuarrionBinormalsAsTangents|";

struct FbxTextPatch {
    QByteArray Text;  // the adjusted file; empty: give assimp the file as it is
    int PointGeometries = 0;  // geometries given one-vertex polygons
    int BinormalGeometries = 0;  // geometries whose binormals moved to the tangent layer
    QString Error;  // not empty: the text is broken and must not reach assimp

    bool changed() const { return !Text.isEmpty(); }
};

FbxTextPatch patchFbxTextForAssimp(const char *data, qint64 size);

}  // namespace viewer
