// Decoding a checked parameter list into the neutral scene of
// scene/decoded_scene.h, one mesh at a time.
#pragma once

#include "common/progress.h"
#include "scene/decoded_scene.h"
#include "scene/source_frame.h"

#include <optional>

class CheckedList;

struct SceneOptions {
    // Every mesh carries UV set 0 as its positions (u, v, 0), placed and
    // scaled to fill a front view, instead of its positions.
    bool UVLayout = false;
    // Skin influences are decoded (when the list has a skeleton and skinned meshes).
    bool WithSkin = true;
    // Lengths are converted from the list's unit to metres, for the formats
    // whose unit is the metre (glTF, OBJ). A list that states no unit is
    // written as it is stored either way.
    bool LengthsInMetres = false;
    // Only this mesh (a position in the list) is decoded; the scene-wide part
    // is the same as for the whole list.
    std::optional<int> Mesh;
    // Sees two steps per mesh (begun, handed to the sink) and the finish,
    // and may cancel: decodeScene then returns false before the sink's
    // finish, so a file sink drops what it wrote. May be null.
    Progress *ProgressReport = nullptr;
};

// The scene-wide part of the decoded scene: the bones, the material table and
// the flags, without reading any source file.
Scene::SceneInfo decodeSceneInfo(const CheckedList &checked, const SceneOptions &options);

// The up-axis turn and length factor decodeScene applies for `options`.
Scene::SourceFrame sourceFrameOf(const ParameterList &list, const SceneOptions &options);

// Decodes every mesh (or the one of options.Mesh) and hands the scene to
// `sink`: begin, then streamMesh in list order, then finish. Each array is
// decoded when the sink asks for it, so a sink that writes and frees them one
// by one holds one at a time; the default streamMesh holds one mesh's arrays.
// A vertex attribute reader that gives nothing leaves its attribute out; the
// polygons the check decoded must decode again to the same count, or the
// export fails (`error`, when given, says which mesh). False when the sink
// refused (sink.errorString() says why), a mesh's polygons failed, or
// options.ProgressReport was cancelled.
bool decodeScene(const CheckedList &checked, const SceneOptions &options, SceneSink &sink, QString *error = nullptr);
