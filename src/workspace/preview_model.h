// What the live preview draws: the decoded panel mesh turned into the
// renderer's scene, with the faults the preview marks instead of dropping.
//
// Faces are fanned into triangles. A triangle that names a vertex at or above
// the vertex count (or below 0) cannot be drawn: each such index is counted
// and the triangle's valid corners are drawn as red points. A degenerate
// triangle (a vertex named twice, or no area) is counted and its corners
// drawn as orange points. Without faces the vertices are drawn as points.
// buildPreviewModel runs on the decode thread; the widget only uploads.
#pragma once

#include "model/parameter_list.h"
#include "render/render_scene.h"
#include "render/scene_renderer.h"
#include "render/view_options.h"
#include "scene/decoded_scene.h"

#include <QString>

#include <memory>
#include <vector>

enum class PreviewMode { Points, Shaded, Wireframe };

struct PreviewToggles {
    PreviewMode Mode = PreviewMode::Shaded;
    bool Normals = false;      // normals as lines
    bool UVLayout = false;     // the current UV set in the unit square
    bool VertexColors = false;
    bool Bones = false;
    bool ShowList = false;     // the stored meshes of the list, dimmed
    bool Texture = false;      // the diffuse texture of the mesh's first material
    int UVSet = 0;
};

struct PreviewModel {
    viewer::ViewerScene Scene;  // the first mesh with triangles has given them to Geometry
    viewer::ViewOptions View;
    viewer::RenderGeometry Geometry;
    bool Wireframe = false;
    bool HasMesh = false;
    int PanelMesh = -1;         // the panel mesh's entry in Scene.Meshes (-1: none)
    qint64 DrawnVertices = 0;   // vertices of the panel mesh drawn (as points or triangle corners)
    qint64 DrawnTriangles = 0;  // triangles of the panel mesh drawn shaded
    qint64 OutOfRange = 0;      // polygon vertex indices at or above the vertex count
    qint64 Degenerate = 0;      // degenerate triangles
    QString Message;            // the failing check's message, shown over the view
    QString Hint;               // what to do first, shown instead while there is nothing to decode
    QString TextureNote;        // why the diffuse texture is not drawn (Texture on)
};

namespace previewcolors {
constexpr float kMesh[4] = {0.62f, 0.66f, 0.72f, 1.0f};
constexpr float kListMesh[4] = {0.32f, 0.33f, 0.36f, 1.0f};
constexpr float kOutOfRange[4] = {1.0f, 0.15f, 0.15f, 1.0f};
constexpr float kDegenerate[4] = {1.0f, 0.6f, 0.1f, 1.0f};
constexpr float kHighlight[4] = {0.2f, 1.0f, 0.9f, 1.0f};
}  // namespace previewcolors

// `listMeshes`: the stored meshes drawn dimmed with ShowList; `bones` the
// list's skeleton, drawn with Bones.
// `texture` / `textureUVSet`: the diffuse map's file and the UV set it uses;
// the file is drawn only when its bytes are an image of a known format.
std::shared_ptr<PreviewModel> buildPreviewModel(const Scene::Mesh &mesh, bool decoded, const QString &message,
                                                const PreviewToggles &toggles,
                                                const std::vector<Scene::Mesh> &listMeshes,
                                                const std::vector<std::optional<BoneNode>> &bones,
                                                const QString &texture = QString(), int textureUVSet = 0);
