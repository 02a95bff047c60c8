// Drawing a ViewerScene with OpenGL (2.0 / ES 2.0 level: vertex buffers and
// three small shader programs), into whatever context is current: the window's
// or an offscreen frame buffer. Indices are 32-bit (GL_UNSIGNED_INT; on ES 2.0
// the context needs GL_OES_element_index_uint).
//
// buildRenderGeometry turns the scene and the view options into one vertex
// list (each mesh vertex once) with index lists for the triangles, the
// wireframe edges, the points and the file's lines; SceneRenderer uploads
// them once and draws them every frame with indexed draws:
// the layout grid (-gf), the shaded faces or the points (-pc), the wireframe,
// the file's line primitives, the normal / tangent / binormal lines and,
// always on top, the bones and their joints. Bone names (-nn) are painted
// over the frame with QPainter.
#pragma once

#include "render/orbit_camera.h"
#include "render/view_options.h"
#include "render/render_scene.h"

#include <QOpenGLFunctions>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <vector>

class QOpenGLBuffer;
class QOpenGLShaderProgram;
class QOpenGLTexture;
class QPainter;

namespace viewer {

// The texture layout export writes UV (u, v) at (kLayoutOrigin + kLayoutScale * u,
// kLayoutOrigin + kLayoutScale * v, 0); the -gf grid draws UV units in that frame.
constexpr float kLayoutOrigin = -100.0f;
constexpr float kLayoutScale = 200.0f;
// The grid reaches at most this many UV units beyond the unit square.
constexpr int kGridReach = 64;

struct LitVertex {
    float Position[3];
    float Normal[3];
    float Color[4];
    float Texcoord[3];  // u, v, and 1 where the texture is drawn (0: the colour)
};

struct ColorVertex {
    float Position[3];
    float Color[4];
};

// A run of RenderGeometry::Triangles of one mesh. Without file normals (or
// with -fn) a mesh is shaded flat: its fragments take the normal of their
// triangle's plane, so the vertices need no copy per face.
struct FaceRange {
    std::size_t First = 0;  // index into Triangles
    std::size_t Count = 0;  // indices, 3 per triangle
    bool FaceNormals = false;
};

struct RenderGeometry {
    std::vector<LitVertex> Vertices;  // every vertex of the drawn meshes, once
    std::vector<quint32> Triangles;  // 3 indices into Vertices per triangle
    std::vector<FaceRange> FaceRanges;  // one per mesh with triangles
    std::vector<quint32> Edges;  // wireframe: 2 indices into Vertices per triangle edge
    std::vector<quint32> Points;  // into Vertices; -pc: every vertex; else the file's point primitives
    std::vector<quint32> Lines;  // into Vertices: the file's line primitives, 2 each
    std::vector<ColorVertex> Vectors;  // normal, tangent and binormal lines
    std::vector<ColorVertex> Bones;  // 2 per parent-child link
    std::vector<ColorVertex> Joints;  // 1 per joint
    std::vector<ColorVertex> Grid;  // -gf: lines every tenth of a UV unit, under the faces
    std::vector<ColorVertex> GridMajor;  // -gf: lines at whole UV units, over the faces
    QStringList Warnings;
};

namespace colors {
constexpr float kBackground[4] = {0.16f, 0.17f, 0.19f, 1.0f};
constexpr float kGridMinor[4] = {0.24f, 0.25f, 0.28f, 1.0f};
constexpr float kGridMajor[4] = {0.46f, 0.48f, 0.53f, 1.0f};
constexpr float kWireframe[4] = {0.05f, 0.05f, 0.06f, 1.0f};
constexpr float kNormal[4] = {0.25f, 0.55f, 1.0f, 1.0f};
constexpr float kTangent[4] = {1.0f, 0.3f, 0.25f, 1.0f};
constexpr float kBinormal[4] = {0.3f, 0.9f, 0.3f, 1.0f};
constexpr float kBone[4] = {1.0f, 0.8f, 0.2f, 1.0f};
}  // namespace colors

// The length of the normal, tangent and binormal lines: a fortieth of the
// bounds' diagonal.
float vectorLineLength(const Bounds &extent);

// What frame() fits: the scene's extent, and with the layout grid the whole
// UV unit square as well.
Bounds frameBounds(const ViewerScene &scene, const ViewOptions &options);

RenderGeometry buildRenderGeometry(const ViewerScene &scene, const ViewOptions &options);
// The same lists, but the largest copy is saved: the first mesh with
// triangles gives its Triangles to the result (left empty in the scene).
RenderGeometry takeRenderGeometry(ViewerScene &scene, const ViewOptions &options);

// The start view for a viewport of `viewport` logical pixels: framed, from
// the default direction, or from the front with the layout grid.
OrbitCamera initialCamera(const ViewerScene &scene, const ViewOptions &options, const QSize &viewport);
// The wireframe starts on in the layout view, where the faces of a flat
// layout would otherwise merge.
inline bool wireframeAtStart(const ViewOptions &options) { return options.FrontGrid && !options.PointCloud; }

class SceneRenderer : protected QOpenGLFunctions {
public:
    SceneRenderer(const ViewerScene &scene, const ViewOptions &options);
    // With the lists already built (buildRenderGeometry, on any thread); like
    // the scene they are not copied and must outlive the renderer.
    SceneRenderer(const ViewerScene &scene, const ViewOptions &options, const RenderGeometry &geometry);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer &) = delete;
    SceneRenderer &operator=(const SceneRenderer &) = delete;

    // In the current context: compiles the programs and uploads the vertex
    // lists. False with error() when the context cannot do it.
    bool initialize();
    // Frees the GL objects; the context they were made in must be current.
    void release();
    // Clears and draws one frame into the bound frame buffer of `pixels` size.
    void render(const OrbitCamera &camera, const QSize &pixels, bool wireframe);
    // Bone names next to their joints (-nn), for a paint device of `logical` size.
    void paintLabels(QPainter &painter, const OrbitCamera &camera, const QSize &logical) const;

    QString error() const { return m_error; }
    const QStringList &warnings() const { return m_geometry.Warnings; }
    const RenderGeometry &geometry() const { return m_geometry; }

private:
    struct Batch;
    void drawColored(Batch &batch, unsigned mode, const QMatrix4x4 &mvp, float pointSize);
    // Indices into the vertex buffer, drawn with the colour program: the
    // vertices' own colours, or `color` for every one.
    void drawIndexed(Batch &indices, unsigned mode, const QMatrix4x4 &mvp, float pointSize,
                     const float *color = nullptr);

    const ViewerScene &m_scene;
    ViewOptions m_options;
    RenderGeometry m_ownGeometry;  // built by the first constructor
    const RenderGeometry &m_geometry;  // m_ownGeometry or the caller's
    QString m_error;
    bool m_initialized = false;
    std::unique_ptr<QOpenGLShaderProgram> m_litProgram;  // shaded from the vertices' normals
    std::unique_ptr<QOpenGLShaderProgram> m_flatProgram;  // from the triangles' planes
    std::unique_ptr<QOpenGLShaderProgram> m_colorProgram;
    std::unique_ptr<QOpenGLTexture> m_texture;
    std::unique_ptr<Batch> m_vertices;
    std::vector<std::unique_ptr<Batch>> m_batches;  // owner of every batch but the vertices
    Batch *m_triangles = nullptr;
    Batch *m_edges = nullptr;
    Batch *m_points = nullptr;
    bool m_everyVertexAPoint = false;  // Points is 0, 1, 2, ...: drawn without m_points
    Batch *m_lines = nullptr;
    Batch *m_vectors = nullptr;
    Batch *m_bones = nullptr;
    Batch *m_joints = nullptr;
    Batch *m_grid = nullptr;
    Batch *m_gridMajor = nullptr;
};

}  // namespace viewer
