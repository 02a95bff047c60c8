/*
 * Flattens a scene into vertex and index lists on the CPU, then uploads and draws them with
 * OpenGL. build() does the flattening without touching GL, so it needs no context. SceneRenderer
 * keeps the scene and the lists by reference: initialize() checks the lists and fills the buffers,
 * render() draws them in an order that decides what covers what, and release() drops the GL
 * objects. Indices count from the start of their mesh until build() adds that mesh's base; the
 * draws rely on them lying inside the one shared vertex buffer. paintLabels() works from the
 * scene's joints and needs no buffers.
 */
#include "render/scene_renderer.h"

#include <QCoreApplication>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QPainter>
#include <QVector4D>

#include <algorithm>
#include <climits>
#include <cmath>

namespace viewer {

namespace {

// Names the translation context by hand, so the free functions and the class share one set of
// messages.
QString tr(const char *text) { return QCoreApplication::translate("SceneRenderer", text); }

// A vertex list must fit the int byte count of a GL buffer.
template <typename Vertex>
bool hasRoom(const std::vector<Vertex> &list, std::size_t more)
{
    // Dividing the limit, rather than multiplying the count, keeps the test free of overflow. A
    // LitVertex is 13 floats or 52 bytes, which allows 41297762 entries; a 4-byte index allows
    // 536870911.
    return list.size() + more <= static_cast<std::size_t>(INT_MAX) / sizeof(Vertex);
}

void put(float *target, const QVector3D &v)
{
    target[0] = v.x();
    target[1] = v.y();
    target[2] = v.z();
}

void put4(float *target, const float *color)
{
    std::copy(color, color + 4, target);
}

ColorVertex colorVertex(const QVector3D &position, const float *color)
{
    ColorVertex vertex;
    put(vertex.Position, position);
    put4(vertex.Color, color);
    return vertex;
}

// An unnamed mesh is reported by its place in the scene, as in 3; a named one is put in quotes.
QString meshLabel(const MeshDraw &mesh, std::size_t index)
{
    return mesh.Name.isEmpty() ? QString::number(index) : QStringLiteral("'%1'").arg(mesh.Name);
}

// Adds one line per vertex, from its position along its direction. Directions are not normalised
// here, so a line is `length` long only for a unit vector. Either all of the mesh's lines fit or
// none is added.
void addVectorLines(RenderGeometry &out, const MeshDraw &mesh, const std::vector<QVector3D> &directions,
                    const float *color, float length)
{
    const std::size_t n = std::min(mesh.Positions.size(), directions.size());
    if (!hasRoom(out.Vectors, 2 * n))
        return;
    for (std::size_t v = 0; v < n; ++v) {
        out.Vectors.push_back(colorVertex(mesh.Positions[v], color));
        out.Vectors.push_back(colorVertex(mesh.Positions[v] + directions[v] * length, color));
    }
}

// Works in UV units and converts to world space only when a line is emitted. For a layout filling
// x and y from -100 to 100 the bounds are 0 to 1, widened to -1 to 2; at ten divisions that is 31
// lines each way, 4 of them major.
void addGrid(RenderGeometry &out, const Bounds &extent)
{
    // The bounds in UV units, widened to whole units around the unit square.
    float uMin = 0, uMax = 1, vMin = 0, vMax = 1;
    if (!extent.Empty) {
        uMin = std::min(uMin, (extent.Min.x() - kLayoutOrigin) / kLayoutScale);
        uMax = std::max(uMax, (extent.Max.x() - kLayoutOrigin) / kLayoutScale);
        vMin = std::min(vMin, (extent.Min.y() - kLayoutOrigin) / kLayoutScale);
        vMax = std::max(vMax, (extent.Max.y() - kLayoutOrigin) / kLayoutScale);
    }
    // One unit more on every side, so the grid shows around a layout that
    // fills its square.
    const auto whole = [](float value, bool up) {
        // The clamp keeps the result between -64 and 65, so the casts to int stay in range and a
        // far-flung extent cannot blow up the number of lines.
        const float reach = float(kGridReach);
        return std::clamp(up ? std::ceil(value) + 1.0f : std::floor(value) - 1.0f, -reach, 1.0f + reach);
    };
    const int u0 = int(whole(uMin, false)), u1 = int(whole(uMax, true));
    const int v0 = int(whole(vMin, false)), v1 = int(whole(vMax, true));
    // Tenths of a unit while the grid is small enough for them to be seen.
    const int divisions = (u1 - u0 <= 10 && v1 - v0 <= 10) ? 10 : 1;
    // Serves for the y axis too, because both axes share the same origin and scale.
    const auto x = [](float u) { return kLayoutOrigin + kLayoutScale * u; };
    const auto line = [&](const QVector3D &from, const QVector3D &to, bool isMajor) {
        std::vector<ColorVertex> &list = isMajor ? out.GridMajor : out.Grid;
        const float *color = isMajor ? colors::kGridMajor : colors::kGridMinor;
        list.push_back(colorVertex(from, color));
        list.push_back(colorVertex(to, color));
    };
    // Counting in whole steps and dividing each time avoids accumulated rounding, and lets the
    // remainder pick out the unit lines exactly. It works below zero as well: -10 % 10 is 0, so
    // the line at u = -1 is major.
    for (int i = u0 * divisions; i <= u1 * divisions; ++i) {
        const float u = float(i) / float(divisions);
        line(QVector3D(x(u), x(float(v0)), 0), QVector3D(x(u), x(float(v1)), 0), i % divisions == 0);
    }
    for (int i = v0 * divisions; i <= v1 * divisions; ++i) {
        const float v = float(i) / float(divisions);
        line(QVector3D(x(float(u0)), x(v), 0), QVector3D(x(float(u1)), x(v), 0), i % divisions == 0);
    }
}

// The lit program comes in two variants: with FACE_NORMALS defined it
// shades flat, from the plane of the triangle under each fragment, and needs
// neither the vertices' normals nor their interpolation.
const char *const kFaceNormalsDefine = "#define FACE_NORMALS\n";

// The third texture coordinate travels on as the alpha of the colour, so textured and plain meshes
// share a program and a vertex layout. The vertex's own alpha is dropped here.
const char *const kLitVertexShader = R"(
attribute highp vec3 aPosition;
attribute lowp vec4 aColor;
attribute mediump vec3 aTexcoord;
uniform highp mat4 uMvp;
#ifdef FACE_NORMALS
varying highp vec3 vPosition;
#else
attribute mediump vec3 aNormal;
varying mediump vec3 vNormal;
#endif
varying lowp vec4 vColor;  // alpha: 1 where the texture is drawn
varying mediump vec2 vTexcoord;
void main()
{
#ifdef FACE_NORMALS
    vPosition = aPosition;
#else
    vNormal = aNormal;
#endif
    vColor = vec4(aColor.rgb, aTexcoord.z);
    vTexcoord = aTexcoord.xy;
    gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

// The #extension line has to come before any ordinary GLSL code, which is why it precedes the
// precision statement and why the prefix put in front may hold only preprocessor lines. Brightness
// runs from 0.28 for a face edge-on to the light up to 1.0 for one facing it. A normal no longer
// than 1e-6 gives full brightness; so does the flat variant on ES without derivatives, which then
// shows the plain colour.
const char *const kLitFragmentShader = R"(
#ifdef GL_ES
#ifdef FACE_NORMALS
#extension GL_OES_standard_derivatives : enable
#endif
precision mediump float;
#endif
uniform mediump vec3 uLight;
uniform sampler2D uTexture;
#ifdef FACE_NORMALS
varying highp vec3 vPosition;
#else
varying mediump vec3 vNormal;
#endif
varying lowp vec4 vColor;
varying mediump vec2 vTexcoord;
void main()
{
#ifndef FACE_NORMALS
    vec3 normal = vNormal;
#elif !defined(GL_ES) || defined(GL_OES_standard_derivatives)
    // The world position's change across the screen spans the triangle's
    // plane; each step is scaled to its largest component so that tiny
    // meshes keep a usable normal.
    vec3 dx = dFdx(vPosition);
    vec3 dy = dFdy(vPosition);
    float sx = max(max(abs(dx.x), abs(dx.y)), abs(dx.z));
    float sy = max(max(abs(dy.x), abs(dy.y)), abs(dy.z));
    vec3 normal = (sx > 0.0 && sy > 0.0) ? cross(dx / sx, dy / sy) : vec3(0.0);
#else
    vec3 normal = vec3(0.0);
#endif
    float len = length(normal);
    // Lit from either side: a flipped normal must not hide a face.
    float diffuse = len > 1e-6 ? abs(dot(normal / len, uLight)) : 1.0;
    vec3 base = vColor.a > 0.5 ? texture2D(uTexture, vTexcoord).rgb : vColor.rgb;
    gl_FragColor = vec4(base * (0.28 + 0.72 * diffuse), 1.0);
}
)";

// Shared by the line and point passes. gl_PointSize matters to point draws only, so line passes
// can hand in any size.
const char *const kColorVertexShader = R"(
attribute highp vec3 aPosition;
attribute lowp vec4 aColor;
uniform highp mat4 uMvp;
uniform mediump float uPointSize;
varying lowp vec4 vColor;
void main()
{
    vColor = aColor;
    gl_PointSize = uPointSize;
    gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

const char *const kColorFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying lowp vec4 vColor;
void main()
{
    gl_FragColor = vColor;
}
)";

constexpr GLenum kProgramPointSize = 0x8642;  // GL_PROGRAM_POINT_SIZE, desktop GL only

}  // namespace

float vectorLineLength(const Bounds &extent)
{
    // The radius is half the diagonal. A box from (0, 0, 0) to (30, 40, 0) has radius 25 and
    // diagonal 50, which gives lines of 1.25. An empty box, a single point or an overflowing size
    // falls back to 0.05.
    const float diagonal = 2.0f * extent.radius();
    return (std::isfinite(diagonal) && diagonal > 0.0f) ? diagonal / 40.0f : 0.05f;
}

Bounds frameBounds(const ViewerScene &scene, const ViewOptions &options)
{
    // A copy, so that adding the unit square leaves the scene's own extent as it was;
    // vectorLineLength and addGrid still work from that one.
    Bounds bounds = scene.Extent;
    if (options.FrontGrid) {
        // The square's opposite corners, (-100, -100, 0) and (100, 100, 0), are enough to enclose
        // it. They also give an empty scene something to frame.
        bounds.include(QVector3D(kLayoutOrigin, kLayoutOrigin, 0));
        bounds.include(QVector3D(kLayoutOrigin + kLayoutScale, kLayoutOrigin + kLayoutScale, 0));
    }
    return bounds;
}

OrbitCamera initialCamera(const ViewerScene &scene, const ViewOptions &options, const QSize &viewport)
{
    // reset() comes last, once the bounds, the projection and the viewport size are in place.
    OrbitCamera camera;
    camera.setBounds(frameBounds(scene, options));
    camera.setOrthographicFront(options.FrontGrid);
    camera.setViewportSize(viewport);
    camera.reset();
    return camera;
}

namespace {

// `take`: the triangle list of one of the scene's meshes, moved into the
// output and rewritten in place instead of copied; null: copy every list.
RenderGeometry build(const ViewerScene &scene, const ViewOptions &options, std::vector<quint32> *take)
{
    RenderGeometry out;
    const float length = vectorLineLength(scene.Extent);
    bool truncated = false;
    // A mesh without primitives contributes no vertices, except to a point cloud, which shows
    // every position. The reservation and the main loop must use the same test.
    const auto drawsVertices = [&](const MeshDraw &mesh) {
        return options.PointCloud || !mesh.Triangles.empty() || !mesh.Points.empty() || !mesh.Lines.empty();
    };
    {
        // One allocation for each of the largest lists.
        std::size_t vertices = 0, corners = 0;
        // These totals are upper bounds, since meshes or triangles may still be dropped below. A
        // total beyond the limit is simply not reserved, and the lists grow as needed.
        for (const MeshDraw &mesh : scene.Meshes) {
            if (drawsVertices(mesh))
                vertices += mesh.Positions.size();
            if (!options.PointCloud)
                corners += mesh.Triangles.size();
        }
        if (hasRoom(out.Vertices, vertices))
            out.Vertices.reserve(vertices);
        // With `take` the first list arrives with its own storage, and a reservation made here
        // would be swapped away.
        if (!take && hasRoom(out.Triangles, corners))
            out.Triangles.reserve(corners);
        // Each triangle has 3 corners and 3 edges, and each edge takes 2 indices: 3 corners become
        // 6 entries.
        if (options.WireframeLines && hasRoom(out.Edges, 2 * corners))
            out.Edges.reserve(2 * corners);
        if (options.PointCloud && hasRoom(out.Points, vertices))
            out.Points.reserve(vertices);
    }

    for (std::size_t m = 0; m < scene.Meshes.size(); ++m) {
        const MeshDraw &mesh = scene.Meshes[m];
        const std::size_t n = mesh.Positions.size();
        // A per-vertex list is used only when it has exactly one entry per position; any other
        // size counts as missing, which keeps the lookups by v in range. A mesh without positions
        // matches its empty lists and so causes no warning.
        const bool vertexColors = options.VertexColors && mesh.Colors.size() == n;
        const bool fileNormals = options.Normals != NormalSource::FaceNormals && mesh.Normals.size() == n;
        const bool textured = options.DiffuseTexture && !scene.Texture.isNull() && mesh.Texcoords.size() == n;

        if (options.VertexColors && !vertexColors)
            out.Warnings << tr("Mesh %1 has no vertex colours; it shows its material colour.").arg(meshLabel(mesh, m));
        // Only an explicit request for file normals earns this warning; otherwise the switch to
        // face normals is silent.
        if (options.Normals == NormalSource::FileNormals && !fileNormals && !options.PointCloud)
            out.Warnings << tr("Mesh %1 has no normals; it is shaded from its face normals.").arg(meshLabel(mesh, m));

        // Taken before the loop below may swap the mesh's triangle list away, after which its size
        // would read 0.
        const std::size_t corners = options.PointCloud ? 0 : mesh.Triangles.size();
        const std::size_t edges = options.WireframeLines ? 2 * corners : 0;
        const std::size_t points = options.PointCloud ? n : mesh.Points.size();
        if (drawsVertices(mesh)) {
            // The whole mesh or none of it: its indices must all find their vertices.
            if (!hasRoom(out.Vertices, n) || !hasRoom(out.Triangles, corners) || !hasRoom(out.Edges, edges) ||
                !hasRoom(out.Points, points) || !hasRoom(out.Lines, mesh.Lines.size())) {
                truncated = true;
            } else {
                // hasRoom keeps every index of the list far below 2^32.
                const auto base = static_cast<quint32>(out.Vertices.size());
                // One output vertex per position, in the same order, so a mesh index v becomes
                // base + v.
                for (std::size_t v = 0; v < n; ++v) {
                    LitVertex vertex;
                    put(vertex.Position, mesh.Positions[v]);
                    // The zero normal is only a filler: a mesh without usable normals is drawn by
                    // the flat program, which does not read this attribute.
                    put(vertex.Normal, fileNormals ? mesh.Normals[v] : QVector3D());
                    const QVector4D color = vertexColors ? mesh.Colors[v] : mesh.DiffuseColor;
                    // Alpha is forced to 1, so a transparent material colour still draws opaque,
                    // in keeping with blending being off in render().
                    const float rgba[4] = {color.x(), color.y(), color.z(), 1.0f};
                    put4(vertex.Color, rgba);
                    vertex.Texcoord[0] = textured ? mesh.Texcoords[v].x() : 0.0f;
                    vertex.Texcoord[1] = textured ? mesh.Texcoords[v].y() : 0.0f;
                    vertex.Texcoord[2] = textured ? 1.0f : 0.0f;
                    out.Vertices.push_back(vertex);
                }
                FaceRange range;
                // Must be read before the list is adopted. In the in-place case the output is
                // still empty, so First is 0.
                range.First = out.Triangles.size();
                range.FaceNormals = !fileNormals;
                // The taken list becomes the output's: each kept triangle is
                // written at or before the place it is read from.
                const bool inPlace = take == &mesh.Triangles && out.Triangles.empty() && corners > 0;
                // After the swap the mesh's list is empty and its indices sit in the output, still
                // relative to the mesh. That is why `source` is chosen only afterwards.
                if (inPlace)
                    out.Triangles.swap(*take);
                const std::vector<quint32> &source = inPlace ? out.Triangles : mesh.Triangles;
                std::size_t kept = 0;
                // Stops before an incomplete last triangle: 7 indices give two triangles and the
                // seventh is ignored.
                for (std::size_t t = 0; t + 2 < corners; t += 3) {
                    const quint32 a = source[t], b = source[t + 1], c = source[t + 2];
                    // Tested before the base is added; afterwards a bad index could land on a
                    // vertex of another mesh and go unnoticed. One bad corner drops the whole
                    // triangle.
                    if (a >= n || b >= n || c >= n)
                        continue;
                    // The three corners were copied to a, b and c first, so overwriting the list
                    // is harmless. If the second of three triangles is dropped, the third is read
                    // from places 6 to 8 and written to 3 to 5.
                    if (inPlace) {
                        out.Triangles[kept] = base + a;
                        out.Triangles[kept + 1] = base + b;
                        out.Triangles[kept + 2] = base + c;
                        kept += 3;
                    } else {
                        out.Triangles.push_back(base + a);
                        out.Triangles.push_back(base + b);
                        out.Triangles.push_back(base + c);
                    }
                    if (options.WireframeLines) {
                        // Triangle (0, 1, 2) gives the pairs 0-1, 1-2 and 2-0. An edge shared by
                        // two triangles is listed twice.
                        for (quint32 edge : {a, b, b, c, c, a})
                            out.Edges.push_back(base + edge);
                    }
                }
                // Cuts off the stale tail left by dropped triangles. It has to happen before the
                // count is taken, and before the next mesh appends its own.
                if (inPlace)
                    out.Triangles.resize(kept);
                range.Count = out.Triangles.size() - range.First;
                // A mesh whose triangles were all dropped gets no range, so render() issues no
                // empty draw for it.
                if (range.Count > 0)
                    out.FaceRanges.push_back(range);
                // A point cloud lists every vertex in order, which initialize() can recognise and
                // draw without an index buffer.
                if (options.PointCloud) {
                    for (std::size_t v = 0; v < n; ++v)
                        out.Points.push_back(base + static_cast<quint32>(v));
                } else {
                    for (quint32 v : mesh.Points)
                        if (v < n)
                            out.Points.push_back(base + v);
                }
                // Lines are kept or dropped as whole pairs; losing a single end would shift every
                // later pair.
                for (std::size_t k = 0; k + 1 < mesh.Lines.size(); k += 2)
                    if (mesh.Lines[k] < n && mesh.Lines[k + 1] < n)
                        out.Lines.insert(out.Lines.end(), {base + mesh.Lines[k], base + mesh.Lines[k + 1]});
            }
        }

        // The vector lines carry their own positions instead of indices, so they are added even
        // for a mesh that has no primitives or was left out above.
        if (options.DrawNormals) {
            if (mesh.Normals.size() == n)
                addVectorLines(out, mesh, mesh.Normals, colors::kNormal, length);
            else if (options.PointCloud)
                out.Warnings << tr("Mesh %1 has no normals to draw.").arg(meshLabel(mesh, m));
        }
        if (options.DrawTangents) {
            if (mesh.Tangents.size() == n)
                addVectorLines(out, mesh, mesh.Tangents, colors::kTangent, length);
            else
                out.Warnings << tr("Mesh %1 has no tangents to draw.").arg(meshLabel(mesh, m));
        }
        if (options.DrawBinormals) {
            if (mesh.Binormals.size() == n)
                addVectorLines(out, mesh, mesh.Binormals, colors::kBinormal, length);
            else
                out.Warnings << tr("Mesh %1 has no binormals to draw.").arg(meshLabel(mesh, m));
        }
    }
    if (truncated)
        out.Warnings << tr("The scene is too large to draw completely; some meshes are left out.");

    // Joints go in unconditionally, while a bone needs a valid parent. A chain of three joints
    // gives 3 joint points and 2 bones, which is 4 bone vertices.
    for (const Joint &joint : scene.Joints) {
        out.Joints.push_back(colorVertex(joint.Position, colors::kBone));
        // Rejects both the -1 of a root and an index past the end, either of which would read
        // outside the list.
        if (joint.Parent >= 0 && static_cast<std::size_t>(joint.Parent) < scene.Joints.size()) {
            out.Bones.push_back(colorVertex(scene.Joints[static_cast<std::size_t>(joint.Parent)].Position, colors::kBone));
            out.Bones.push_back(colorVertex(joint.Position, colors::kBone));
        }
    }
    // Receives the plain extent, as addGrid starts from the unit square by itself.
    if (options.FrontGrid)
        addGrid(out, scene.Extent);
    // A mesh split by material says the same thing once per part.
    out.Warnings.removeDuplicates();
    return out;
}

}  // namespace

RenderGeometry buildRenderGeometry(const ViewerScene &scene, const ViewOptions &options)
{
    // With no list to take, the scene is only read.
    return build(scene, options, nullptr);
}

RenderGeometry takeRenderGeometry(ViewerScene &scene, const ViewOptions &options)
{
    std::vector<quint32> *take = nullptr;
    // Only one list can be adopted, because build() takes it over only while the output is still
    // empty. Any later list has to be appended behind it. In a point cloud no triangles are
    // wanted, and the list stays in the scene.
    for (MeshDraw &mesh : scene.Meshes)
        if (!mesh.Triangles.empty()) {
            take = &mesh.Triangles;
            break;
        }
    return build(scene, options, take);
}

// ---- SceneRenderer -------------------------------------------------------------------

struct SceneRenderer::Batch {
    explicit Batch(QOpenGLBuffer::Type type) : Buffer(type) {}
    QOpenGLBuffer Buffer;
    int Count = 0;
};

// m_geometry refers to the object's own member here, so all other code reads the lists the same
// way whichever constructor ran. m_ownGeometry is declared before it and is therefore built first.
SceneRenderer::SceneRenderer(const ViewerScene &scene, const ViewOptions &options)
    : m_scene(scene), m_options(options), m_ownGeometry(buildRenderGeometry(scene, options)), m_geometry(m_ownGeometry)
{
}

// m_ownGeometry stays empty, and the caller's lists are read again by every render() call.
SceneRenderer::SceneRenderer(const ViewerScene &scene, const ViewOptions &options, const RenderGeometry &geometry)
    : m_scene(scene), m_options(options), m_geometry(geometry)
{
}

// Defined here because the header only forward-declares Batch and the Qt GL classes, and
// unique_ptr needs the complete types to delete them.
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::initialize()
{
    // Repeated calls cost nothing and upload nothing twice.
    if (m_initialized)
        return true;
    // Comes first because resolving the GL functions below needs a current context.
    if (!QOpenGLContext::currentContext()) {
        m_error = tr("No OpenGL context is current.");
        return false;
    }
    initializeOpenGLFunctions();
    // The index lists are 32-bit: core on desktop GL and ES 3, an extension on ES 2.
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (context->isOpenGLES() && context->format().majorVersion() < 3 &&
        !context->hasExtension(QByteArrayLiteral("GL_OES_element_index_uint"))) {
        m_error = tr("The OpenGL context cannot draw with 32-bit indices.");
        return false;
    }

    // The prefix goes in front of the source so that its #define is seen by the #ifdef lines.
    // Attribute locations take effect at link time and so are bound before it. Both lit variants
    // get the same slots, which lets render() set up the vertex layout once for the two. On
    // failure the result is null and m_error holds the log.
    const auto makeProgram = [this](const char *prefix, const char *vertex, const char *fragment, bool lit) {
        auto program = std::make_unique<QOpenGLShaderProgram>();
        program->addShaderFromSourceCode(QOpenGLShader::Vertex, QByteArray(prefix) + vertex);
        program->addShaderFromSourceCode(QOpenGLShader::Fragment, QByteArray(prefix) + fragment);
        program->bindAttributeLocation("aPosition", 0);
        program->bindAttributeLocation("aColor", 1);
        if (lit) {
            program->bindAttributeLocation("aNormal", 2);
            program->bindAttributeLocation("aTexcoord", 3);
        }
        if (!program->link()) {
            m_error = tr("The OpenGL shaders do not build: %1").arg(program->log().trimmed());
            program.reset();
        }
        return program;
    };
    m_litProgram = makeProgram("", kLitVertexShader, kLitFragmentShader, true);
    if (!m_litProgram)
        return false;
    m_flatProgram = makeProgram(kFaceNormalsDefine, kLitVertexShader, kLitFragmentShader, true);
    if (!m_flatProgram)
        return false;
    m_colorProgram = makeProgram("", kColorVertexShader, kColorFragmentShader, false);
    if (!m_colorProgram)
        return false;

    // The lists come from buildRenderGeometry, which keeps them within the
    // int sizes of GL and every index within the vertex list; a list made
    // elsewhere is checked before the driver reads it.
    const std::size_t vertexCount = m_geometry.Vertices.size();
    // Rejects a list too long for an int byte count, and any index that would make the driver read
    // past the vertex buffer.
    const auto fits = [&](const std::vector<quint32> &indices) {
        return indices.size() <= static_cast<std::size_t>(INT_MAX) / sizeof(quint32) &&
               std::all_of(indices.begin(), indices.end(), [&](quint32 i) { return i < vertexCount; });
    };
    bool rangesFit = true;
    // First is compared before it is subtracted, so the unsigned difference cannot wrap. With 9
    // indices, First 6 and Count 3 pass, while Count 4 fails.
    for (const FaceRange &range : m_geometry.FaceRanges)
        rangesFit = rangesFit && range.First <= m_geometry.Triangles.size() &&
                    range.Count <= m_geometry.Triangles.size() - range.First;
    if (vertexCount > static_cast<std::size_t>(INT_MAX) / sizeof(LitVertex) || !rangesFit ||
        !fits(m_geometry.Triangles) || !fits(m_geometry.Edges) || !fits(m_geometry.Points) ||
        !fits(m_geometry.Lines)) {
        m_error = tr("The scene's drawing lists do not fit together.");
        return false;
    }

    // An empty list gets no GL buffer at all, only a Count of 0, which the draw functions test
    // before they bind anything.
    const auto upload = [](QOpenGLBuffer::Type type, const void *data, std::size_t count, std::size_t vertexSize) {
        auto batch = std::make_unique<Batch>(type);
        batch->Count = static_cast<int>(count);
        if (count > 0) {
            batch->Buffer.create();
            batch->Buffer.bind();
            batch->Buffer.allocate(data, static_cast<int>(count * vertexSize));
            batch->Buffer.release();
        }
        return batch;
    };
    m_vertices = upload(QOpenGLBuffer::VertexBuffer, m_geometry.Vertices.data(), vertexCount, sizeof(LitVertex));
    if (m_options.DiffuseTexture && !m_scene.Texture.isNull()) {
        // Texture coordinates count v upwards from the image's bottom row.
        m_texture = std::make_unique<QOpenGLTexture>(m_scene.Texture.mirrored());
        // Coordinates outside 0 to 1 tile the image: 1.25 samples the same place as 0.25.
        m_texture->setWrapMode(QOpenGLTexture::Repeat);
        m_texture->setMinMagFilters(QOpenGLTexture::LinearMipMapLinear, QOpenGLTexture::Linear);
    }
    // The raw pointer returned stays valid as m_batches grows, because the vector moves its
    // unique_ptrs and not the batches they own.
    const auto colored = [&](const std::vector<ColorVertex> &list) {
        m_batches.push_back(upload(QOpenGLBuffer::VertexBuffer, list.data(), list.size(), sizeof(ColorVertex)));
        return m_batches.back().get();
    };
    const auto indexed = [&](const std::vector<quint32> &list) {
        m_batches.push_back(upload(QOpenGLBuffer::IndexBuffer, list.data(), list.size(), sizeof(quint32)));
        return m_batches.back().get();
    };
    m_triangles = indexed(m_geometry.Triangles);
    m_edges = indexed(m_geometry.Edges);
    // A point cloud names every vertex in order: it is drawn straight from
    // the vertex buffer, without an index list.
    std::size_t next = 0;
    // The size must match and entry k must equal k. With three vertices 0, 1, 2 qualifies, but 0,
    // 2, 1 does not and keeps its index list.
    m_everyVertexAPoint = !m_geometry.Points.empty() && m_geometry.Points.size() == vertexCount &&
                          std::all_of(m_geometry.Points.begin(), m_geometry.Points.end(),
                                      [&](quint32 i) { return i == next++; });
    // The batch is made even when its list is left empty, since drawIndexed recognises the point
    // pass by this pointer.
    m_points = indexed(m_everyVertexAPoint ? std::vector<quint32>() : m_geometry.Points);
    m_lines = indexed(m_geometry.Lines);
    m_vectors = colored(m_geometry.Vectors);
    m_bones = colored(m_geometry.Bones);
    m_joints = colored(m_geometry.Joints);
    m_grid = colored(m_geometry.Grid);
    m_gridMajor = colored(m_geometry.GridMajor);
    // Set only after everything succeeded, so a failed attempt leaves render() clearing the frame
    // and nothing more.
    m_initialized = true;
    return true;
}

void SceneRenderer::release()
{
    m_everyVertexAPoint = false;
    // The raw pointers are cleared along with the batches they point into. The scene and the
    // geometry lists are untouched, so initialize() can upload them again.
    m_triangles = m_edges = m_points = m_lines = m_vectors = m_bones = m_joints = m_grid = m_gridMajor = nullptr;
    m_batches.clear();
    m_vertices.reset();
    m_texture.reset();
    m_litProgram.reset();
    m_flatProgram.reset();
    m_colorProgram.reset();
    m_initialized = false;
}

void SceneRenderer::drawColored(Batch &batch, unsigned mode, const QMatrix4x4 &mvp, float pointSize)
{
    if (batch.Count == 0)
        return;
    m_colorProgram->bind();
    m_colorProgram->setUniformValue("uMvp", mvp);
    m_colorProgram->setUniformValue("uPointSize", pointSize);
    // The buffer has to be bound before setAttributeBuffer, which ties the attribute to whichever
    // vertex buffer is bound at that moment.
    batch.Buffer.bind();
    m_colorProgram->enableAttributeArray(0);
    m_colorProgram->enableAttributeArray(1);
    // Slots 0 and 1 are the locations bound in initialize(). A ColorVertex is 28 bytes, with the
    // colour starting at byte 12.
    m_colorProgram->setAttributeBuffer(0, GL_FLOAT, offsetof(ColorVertex, Position), 3, sizeof(ColorVertex));
    m_colorProgram->setAttributeBuffer(1, GL_FLOAT, offsetof(ColorVertex, Color), 4, sizeof(ColorVertex));
    glDrawArrays(mode, 0, batch.Count);
    m_colorProgram->disableAttributeArray(0);
    m_colorProgram->disableAttributeArray(1);
    batch.Buffer.release();
    m_colorProgram->release();
}

void SceneRenderer::drawIndexed(Batch &indices, unsigned mode, const QMatrix4x4 &mvp, float pointSize,
                                const float *color)
{
    // In the direct case the index batch is empty on purpose, so its zero Count must not end the
    // call.
    const bool direct = &indices == m_points && m_everyVertexAPoint;
    if ((indices.Count == 0 && !direct) || m_vertices->Count == 0)
        return;
    m_colorProgram->bind();
    m_colorProgram->setUniformValue("uMvp", mvp);
    m_colorProgram->setUniformValue("uPointSize", pointSize);
    m_vertices->Buffer.bind();
    m_colorProgram->enableAttributeArray(0);
    m_colorProgram->setAttributeBuffer(0, GL_FLOAT, offsetof(LitVertex, Position), 3, sizeof(LitVertex));
    // With the array for slot 1 left disabled, this constant colour applies to every vertex;
    // otherwise the colours come from the vertex buffer.
    if (color) {
        m_colorProgram->setAttributeValue(1, color[0], color[1], color[2], color[3]);
    } else {
        m_colorProgram->enableAttributeArray(1);
        m_colorProgram->setAttributeBuffer(1, GL_FLOAT, offsetof(LitVertex, Color), 4, sizeof(LitVertex));
    }
    if (direct) {
        glDrawArrays(mode, 0, m_vertices->Count);
    } else {
        indices.Buffer.bind();
        // With an index buffer bound, the last argument is an offset into it, so null means its
        // start.
        glDrawElements(mode, indices.Count, GL_UNSIGNED_INT, nullptr);
        indices.Buffer.release();
    }
    m_colorProgram->disableAttributeArray(0);
    if (!color)
        m_colorProgram->disableAttributeArray(1);
    m_vertices->Buffer.release();
    m_colorProgram->release();
}

void SceneRenderer::render(const OrbitCamera &camera, const QSize &pixels, bool wireframe)
{
    // The size is in device pixels, unlike the logical size that paintLabels() takes.
    glViewport(0, 0, pixels.width(), pixels.height());
    glClearColor(colors::kBackground[0], colors::kBackground[1], colors::kBackground[2], colors::kBackground[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!m_initialized)
        return;
    // Desktop GL ignores gl_PointSize unless this is enabled; ES always honours it and does not
    // know the switch.
    if (!QOpenGLContext::currentContext()->isOpenGLES())
        glEnable(kProgramPointSize);
    // The fixed state is set anew for each frame instead of being assumed. Culling is off because
    // faces are lit and shown from both sides.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal lets a later pass draw over an earlier one at exactly the same depth.
    glDepthFunc(GL_LEQUAL);
    const QMatrix4x4 mvp = camera.viewProjection();

    // The minor grid lies behind everything: it writes no depth.
    glDepthMask(GL_FALSE);
    drawColored(*m_grid, GL_LINES, mvp, 1.0f);
    // Needed by the passes below and by the next frame too, since glClear leaves the depth buffer
    // alone while the mask is off.
    glDepthMask(GL_TRUE);

    if (m_triangles->Count > 0) {
        // A light over the viewer's left shoulder, turned with the camera.
        const QVector3D light =
            camera.viewMatrix().inverted().mapVector(QVector3D(-0.35f, 0.45f, 1.0f)).normalized();
        // Pushes the faces slightly back in depth, so that wireframe, points and lines lying on
        // them win the depth test instead of flickering through.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);
        // Uniforms belong to a program, so both variants need them, even if only one ends up being
        // used.
        for (QOpenGLShaderProgram *program : {m_litProgram.get(), m_flatProgram.get()}) {
            program->bind();
            program->setUniformValue("uMvp", mvp);
            program->setUniformValue("uLight", light);
            program->setUniformValue("uTexture", 0);
        }
        // Unit 0 matches the value given to uTexture. Without a texture the vertices carry 0 as
        // their third texture coordinate and the shader uses the colour instead.
        if (m_texture)
            m_texture->bind(0);
        m_vertices->Buffer.bind();
        // These calls set context state, not state of the program, so the layout also holds for
        // the flat variant, which leaves slot 2 unread.
        for (int a = 0; a < 4; ++a)
            m_litProgram->enableAttributeArray(a);
        m_litProgram->setAttributeBuffer(0, GL_FLOAT, offsetof(LitVertex, Position), 3, sizeof(LitVertex));
        m_litProgram->setAttributeBuffer(1, GL_FLOAT, offsetof(LitVertex, Color), 4, sizeof(LitVertex));
        m_litProgram->setAttributeBuffer(2, GL_FLOAT, offsetof(LitVertex, Normal), 3, sizeof(LitVertex));
        m_litProgram->setAttributeBuffer(3, GL_FLOAT, offsetof(LitVertex, Texcoord), 3, sizeof(LitVertex));
        m_triangles->Buffer.bind();
        // The offset is in bytes: a range starting at index 6 begins at byte 24. Only the program
        // changes between ranges; the buffers stay bound.
        for (const FaceRange &range : m_geometry.FaceRanges) {
            (range.FaceNormals ? m_flatProgram : m_litProgram)->bind();
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.Count), GL_UNSIGNED_INT,
                           reinterpret_cast<const void *>(range.First * sizeof(quint32)));
        }
        m_triangles->Buffer.release();
        for (int a = 0; a < 4; ++a)
            m_litProgram->disableAttributeArray(a);
        if (m_texture)
            m_texture->release(0);
        m_vertices->Buffer.release();
        // Unbinds whichever program is active, including the flat one if it drew the last range.
        m_litProgram->release();
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // Edges exist only when the lists were built with WireframeLines; without them the flag draws
    // nothing.
    if (wireframe)
        drawIndexed(*m_edges, GL_LINES, mvp, 1.0f, colors::kWireframe);
    // The unit lines stay visible over the layout.
    glDisable(GL_DEPTH_TEST);
    drawColored(*m_gridMajor, GL_LINES, mvp, 1.0f);
    // Points, file lines and vector lines are hidden by nearer faces, so the test has to be on
    // again for them.
    glEnable(GL_DEPTH_TEST);
    drawIndexed(*m_points, GL_POINTS, mvp, 4.0f);
    drawIndexed(*m_lines, GL_LINES, mvp, 1.0f);
    drawColored(*m_vectors, GL_LINES, mvp, 1.0f);

    // The skeleton sits inside the meshes: it is drawn over them.
    glDisable(GL_DEPTH_TEST);
    glLineWidth(2.0f);
    drawColored(*m_bones, GL_LINES, mvp, 1.0f);
    // Line width is context state and would otherwise carry over into the next frame's lines.
    glLineWidth(1.0f);
    // Drawn after the bones so that the joints cover the line ends. The depth test stays off on
    // return, and the next frame turns it back on.
    drawColored(*m_joints, GL_POINTS, mvp, 7.0f);
    if (!QOpenGLContext::currentContext()->isOpenGLES())
        glDisable(kProgramPointSize);
}

void SceneRenderer::paintLabels(QPainter &painter, const OrbitCamera &camera, const QSize &logical) const
{
    if (!m_options.BoneNames || m_scene.Joints.empty())
        return;
    const QMatrix4x4 mvp = camera.viewProjection();
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const Joint &joint : m_scene.Joints) {
        const QVector4D clip = mvp * QVector4D(joint.Position, 1.0f);
        // A point with w at or below zero lies level with or behind the eye, and dividing by it
        // would mirror the label into view. The negated form rejects NaN as well.
        if (!(clip.w() > 0.0f))
            continue;
        const float x = clip.x() / clip.w();
        const float y = clip.y() / clip.w();
        // Skips joints outside the frame, where x and y run from -1 to 1; NaN fails here too.
        if (!(std::abs(x) <= 1.0f && std::abs(y) <= 1.0f))
            continue;
        // Maps -1..1 to the paint area and flips y, which grows downwards in QPainter. In an 800
        // by 600 area a joint at the centre puts its text at (406, 296), a little right of and
        // above the dot.
        const QPointF at((x + 1.0f) * 0.5f * logical.width() + 6.0, (1.0f - y) * 0.5f * logical.height() - 4.0);
        painter.setPen(Qt::black);
        // The black copy, one unit down and right, goes first, so the coloured text lies on top
        // and stays readable over bright faces.
        painter.drawText(at + QPointF(1, 1), joint.Name);
        painter.setPen(QColor::fromRgbF(colors::kBone[0], colors::kBone[1], colors::kBone[2]));
        painter.drawText(at, joint.Name);
    }
}

}  // namespace viewer
