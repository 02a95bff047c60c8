// The Wavefront OBJ writer: a scene sink that writes one .obj file and its
// material library, a .mtl file beside it named for its content
// ("scene.1f2e3d4c5b6a7988.mtl" for scene.obj) and named by the .obj's
// mtllib.
//
// What the files hold:
// - per mesh an object ("o" with the mesh's name: a "g" beside it would make
//   two nodes of one mesh in several readers), its
//   vertices ("v", with the vertex colour's r g b after the position when
//   the mesh has colours), normals ("vn"), the texture coordinates of its
//   first UV set ("vt", V as decoded: OBJ's origin is the lower left corner,
//   as FBX's), and its faces ("f v/vt/vn", indices counted from 1 over the
//   whole file) in decoded order, each run of faces of one material after
//   its "usemtl"; faces with fewer than three corners are left out. UVs and
//   normals stored per corner or indexed keep OBJ's separate indices: their
//   values are written once each and every corner names its own (an
//   attribute whose values do not fit its mapping is left out); colours
//   stored per corner have no place on a "v" line and are left out;
// - the mesh's translation, rotation and scaling applied to its positions
//   and normals (OBJ has no placement of its own), normals of unit length;
//   a placement that mirrors reverses the corner order, so faces keep
//   facing out;
// - per material of the scene "newmtl", Kd (its colour), Ka, Ks, d and
//   illum, "map_Kd" for the diffuse map and "norm" for the normal map, the
//   texture paths relative to the folder the .obj is written to.
// Skin influences, bones, tangents, binormals, UV sets after the first and
// the alpha of colours have no place in OBJ and are left out.
//
// Names ("o", "usemtl", "newmtl") are one word: white space, control
// characters and "#" become "_", names are cut to kMaxNameBytes bytes (at a
// character boundary), an empty name becomes mesh_N or material_N, and a
// name an earlier mesh or material of the file already has gets the first
// free suffix _2, _3, ...
//
// Numbers are the shortest text that reads back as the same 32-bit float
// (what every OBJ reader holds), in any locale; non-finite values are
// written as 0. The arrays are formatted in chunks on every core and written
// in order as they are made, one array at a time, so the export holds the
// arrays it writes (positions and colours together) plus a few chunks.
//
// Polygon vertex indices outside the mesh's vertices are refused: the export
// fails with a message naming the mesh and neither file is written. Both
// files go through the safe output layer; neither may be one of the inputs
// (setInputs, and every texture). At the end the library is committed
// first, then the .obj, then the library the old .obj named is removed: a
// new library never replaces the one an old .obj names, so whenever the
// process ends the .obj on disk and the library it names belong together.
// An .obj written to a device or pipe has no library (and no mtllib).
#pragma once

#include "scene/decoded_scene.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace Obj {

constexpr int kMaxNameBytes = 255;

class ObjSceneSink : public SceneSink {
public:
    explicit ObjSceneSink(const QString &path);
    ~ObjSceneSink() override;
    ObjSceneSink(const ObjSceneSink &) = delete;
    ObjSceneSink &operator=(const ObjSceneSink &) = delete;

    // Files neither output may be (the sources and the list); the textures
    // the scene names are added at begin().
    void setInputs(const QStringList &inputs);
    // Chunks are formatted on `threads` threads (0: one per core).
    void setThreads(unsigned threads);

    bool begin(const Scene::SceneInfo &info) override;
    bool mesh(Scene::Mesh &mesh) override;
    bool streamMesh(Scene::Mesh &mesh, Scene::MeshArrays &arrays) override;
    bool finish() override;
    QString errorString() const override;

    // For a written .obj: the path of the material library it names, or empty.
    static QString libraryPathOf(const QString &objPath);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace Obj
