// The export formats: which scene sink writes a file, chosen by name or by
// the file's extension, and the export of a checked list in any of them.
//
//   fbx          FBX 7.1 text (CAsciiFbxBuilder)
//   fbx-binary   FBX 7.4 binary (CBinaryFbxBuilder)
//   glb          glTF 2.0, one binary file
//   gltf         glTF 2.0, JSON with one .bin buffer beside it
//   obj          Wavefront OBJ with its .mtl material library beside it
#pragma once

#include "extract/checked_list.h"
#include "scene/decode_scene.h"
#include "scene/decoded_scene.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

enum class SceneFormat { FbxText, FbxBinary, Glb, Gltf, Obj };

// "fbx", "fbx-binary", "glb", "gltf" or "obj".
QString sceneFormatName(SceneFormat format);
QStringList sceneFormatNames();
// The extension a file of the format takes, with its dot: ".fbx" for both
// FBX forms.
QString sceneFormatExtension(SceneFormat format);
std::optional<SceneFormat> sceneFormatByName(const QString &name);
// .glb, .gltf and .obj (any case) by their extension; every other name FBX text.
SceneFormat sceneFormatForPath(const QString &path);

// The sink that writes `format` to `path`; no file it writes may be one of
// `inputs`.
std::unique_ptr<SceneSink> makeSceneSink(SceneFormat format, const QString &path, const QStringList &inputs = {});

// The format has no unit setting of its own and holds metres: a list's
// stated unit is converted (FBX states the list's unit instead).
bool lengthsInMetres(SceneFormat format);

// The files an export of the checked list reads: its sources and its
// textures (resolved against the list's folder).
QStringList exportInputFiles(const CheckedList &checked);

// Decodes the checked list into one file of `format`. False when the file
// could not be written; `error` then says why and an old file stays. No
// file the export writes (a .gltf's buffer file, an OBJ's material library
// too) may be one of the
// list's sources or textures or of `inputs` (the list file itself).
bool exportSceneFile(const CheckedList &checked, const QString &path, SceneFormat format,
                     const SceneOptions &options, QString *error = nullptr, const QStringList &inputs = {});
