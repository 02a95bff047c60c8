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
std::optional<SceneFormat> sceneFormatByName(const QString &name);
// .glb, .gltf and .obj (any case) by their extension; every other name FBX text.
SceneFormat sceneFormatForPath(const QString &path);

// The sink that writes `format` to `path`; a side file it writes beside
// `path` (an OBJ's material library) may be none of `inputs`.
std::unique_ptr<SceneSink> makeSceneSink(SceneFormat format, const QString &path, const QStringList &inputs = {});

// Decodes the checked list into one file of `format`. False when the file
// could not be written; `error` then says why and an old file stays.
bool exportSceneFile(const CheckedList &checked, const QString &path, SceneFormat format,
                     const SceneOptions &options, QString *error = nullptr);
