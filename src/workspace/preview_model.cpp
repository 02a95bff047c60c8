/*
 * Builds what the preview draws from a decoded mesh, the stored list meshes and the bones, along
 * with the counts and notes shown beside it. Vertices are placed first (or laid out by their UVs),
 * then faces are fanned into triangles that refer to those positions by index. Bad corners go into
 * separate point meshes, so the drawn mesh keeps its own vertex numbering. The camera frame is
 * computed once the meshes and joints are in the scene, and the render geometry is taken last.
 */
#include "workspace/preview_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMatrix4x4>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The mesh's own placement (scaling, then rotation X, Y, Z, then translation).
QMatrix4x4 placement(const Scene::Mesh &mesh)
{
    // Each QMatrix4x4 call multiplies on the right, so the last one written acts on a point first.
    // With scaling 2, a Z rotation of 90 degrees and translation (5, 0, 0), the point (1, 0, 0)
    // becomes (2, 0, 0), then (0, 2, 0), then (5, 2, 0).
    QMatrix4x4 m;
    m.translate(float(mesh.Translation[0]), float(mesh.Translation[1]), float(mesh.Translation[2]));
    m.rotate(float(mesh.Rotation[2]), 0, 0, 1);
    m.rotate(float(mesh.Rotation[1]), 0, 1, 0);
    m.rotate(float(mesh.Rotation[0]), 1, 0, 0);
    m.scale(float(mesh.Scaling[0]), float(mesh.Scaling[1]), float(mesh.Scaling[2]));
    return m;
}

bool finite(const QVector3D &v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

// Whether the triangle has no area: its edge vectors' cross product is zero.
// Written out (the same arithmetic as QVector3D's, which is not inline),
// since it runs once per triangle of the mesh.
bool noArea(const QVector3D &a, const QVector3D &b, const QVector3D &c)
{
    const float ux = b.x() - a.x(), uy = b.y() - a.y(), uz = b.z() - a.z();
    const float vx = c.x() - a.x(), vy = c.y() - a.y(), vz = c.z() - a.z();
    const float x = uy * vz - uz * vy, y = uz * vx - ux * vz, z = ux * vy - uy * vx;
    // Zero for corners on one line as well as for coinciding ones. A NaN coordinate makes the
    // comparison false, so such a triangle does not count as having no area.
    return x * x + y * y + z * z == 0.0f;
}

// The diffuse map, only when its bytes are an image of a known format; the
// note says why not.
QString loadTexture(const QString &path, QImage &image)
{
    // An empty return means the image was loaded; otherwise the text is the reason and the image
    // stays null.
    if (path.isEmpty())
        return QCoreApplication::translate("CPreviewWidget", "no diffuse texture");
    if (!QFileInfo(path).isFile())
        return QCoreApplication::translate("CPreviewWidget", "%1 cannot be found").arg(QDir::toNativeSeparators(path));
    QImageReader reader(path);
    // Goes by the bytes and ignores the file's extension, so a PNG named .jpg still loads.
    reader.setDecideFormatFromContent(true);
    if (reader.format().isEmpty())
        return QCoreApplication::translate("CPreviewWidget", "%1 is not an image of a known format")
            .arg(QFileInfo(path).fileName());
    // A texture larger than this is not worth the memory of a preview.
    const QSize size = reader.size();
    // The limit is 67108864 pixels, so 8192 x 8192 still passes. The product is taken in 64 bits
    // because two large int sides could overflow. A format that does not report its size goes on
    // to the read.
    if (size.isValid() && qint64(size.width()) * size.height() > (qint64(1) << 26))
        return QCoreApplication::translate("CPreviewWidget", "%1 is too large to show").arg(QFileInfo(path).fileName());
    if (!reader.read(&image)) {
        // The caller takes a non-null image as a loaded texture, so anything a failed read left
        // behind is dropped.
        image = QImage();
        return QCoreApplication::translate("CPreviewWidget", "%1 cannot be read: %2")
            .arg(QFileInfo(path).fileName(), reader.errorString());
    }
    return QString();
}

QVector4D color(const float *c) { return QVector4D(c[0], c[1], c[2], c[3]); }

// The box the camera frames: every finite position and joint, except the
// few far outliers a wrong guess of the layout produces (a float read from
// the middle of an index table, 1e30 beside values of 1). The window per axis
// is the range of the middle 98 % of a sample, widened by that range on both
// sides; points outside it (and any coordinate beyond 1e18) are left out of
// the frame, not out of the drawing.
viewer::Bounds framingExtent(const viewer::ViewerScene &scene)
{
    constexpr float kAbsurd = 1e18f;
    const auto usable = [](const QVector3D &p) {
        return finite(p) && std::abs(p.x()) < kAbsurd && std::abs(p.y()) < kAbsurd && std::abs(p.z()) < kAbsurd;
    };
    std::size_t total = 0;
    for (const viewer::MeshDraw &draw : scene.Meshes)
        total += draw.Positions.size();
    constexpr std::size_t kSample = 4096;
    // Whole division, so the sample can reach nearly twice kSample: 10000 positions give step 2
    // and 5000 samples, 8191 give step 1 and are all looked at. The counter runs on across the
    // meshes, so each contributes by its size.
    const std::size_t step = std::max<std::size_t>(1, total / kSample);
    std::array<std::vector<float>, 3> axes;
    std::size_t at = 0;
    for (const viewer::MeshDraw &draw : scene.Meshes)
        for (const QVector3D &p : draw.Positions)
            if (at++ % step == 0 && usable(p))
                for (int a = 0; a < 3; ++a)
                    axes[std::size_t(a)].push_back(p[a]);
    // With fewer than 50 usable samples these wide limits stay, and no usable point is taken for
    // an outlier.
    std::array<float, 3> low{-kAbsurd, -kAbsurd, -kAbsurd}, high{kAbsurd, kAbsurd, kAbsurd};
    if (axes[0].size() >= 50) {
        for (std::size_t a = 0; a < 3; ++a) {
            std::vector<float> &v = axes[a];
            // One percent is cut at each end: 5000 samples give the values at ranks 50 and 4949.
            // Below 100 samples the cut is 0 and the plain minimum and maximum are used.
            const std::size_t cut = v.size() / 100;
            std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(cut), v.end());
            // Copied out, because the second nth_element reorders the vector.
            const float lo = v[cut];
            std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() - 1 - cut), v.end());
            const float hi = v[v.size() - 1 - cut];
            // A range of 0 to 10 gives a window of -10 to 20. The second term keeps a flat axis
            // from getting a window of no width: if the values are all 5, the spread is 0.005. If
            // they are all 0, as z is in the UV layout, the window is just 0, and the strict
            // comparisons below still let 0 through.
            const float spread = std::max(hi - lo, std::max(std::abs(lo), std::abs(hi)) * 1e-3f);
            low[a] = lo - spread;
            high[a] = hi + spread;
        }
    }
    const auto inside = [&](const QVector3D &p) {
        for (int a = 0; a < 3; ++a)
            if (p[a] < low[std::size_t(a)] || p[a] > high[std::size_t(a)])
                return false;
        return true;
    };
    viewer::Bounds extent;
    for (const viewer::MeshDraw &draw : scene.Meshes)
        for (const QVector3D &p : draw.Positions)
            if (usable(p) && inside(p))
                extent.include(p);
    // Joints skip the window test, so one far from the mesh widens the frame. They also give a
    // frame when there is no mesh at all.
    for (const viewer::Joint &joint : scene.Joints)
        if (usable(joint.Position))
            extent.include(joint.Position);
    return extent;
}

// The units differ: outOfRange counts face corners, the other two count triangles.
struct Counts {
    qint64 triangles = 0;
    qint64 outOfRange = 0;
    qint64 degenerate = 0;
};

// Positions (placed, or the UV layout) of one decoded mesh.
std::vector<QVector3D> positionsOf(const Scene::Mesh &mesh, bool layout, int uvSet)
{
    const std::size_t n = mesh.vertexCount();
    std::vector<QVector3D> out;
    out.reserve(n);
    if (layout) {
        const std::vector<double> *uv = nullptr;
        if (uvSet >= 0 && static_cast<std::size_t>(uvSet) < mesh.UVSets.size())
            uv = &mesh.UVSets[static_cast<std::size_t>(uvSet)].Values;
        for (std::size_t v = 0; v < n; ++v) {
            // A vertex without a UV pair, or a missing set, lands on the layout's origin rather
            // than being skipped, since the face indices rely on one position per vertex.
            const bool has = uv && 2 * v + 1 < uv->size();
            const float u = has ? float((*uv)[2 * v]) : 0.0f;
            const float w = has ? float((*uv)[2 * v + 1]) : 0.0f;
            out.emplace_back(viewer::kLayoutOrigin + viewer::kLayoutScale * u,
                             viewer::kLayoutOrigin + viewer::kLayoutScale * w, 0.0f);
        }
        return out;
    }
    const QMatrix4x4 m = placement(mesh);
    for (std::size_t v = 0; v < n; ++v)
        out.push_back(m.map(QVector3D(float(mesh.Positions[3 * v]), float(mesh.Positions[3 * v + 1]),
                                      float(mesh.Positions[3 * v + 2]))));
    return out;
}

// Fans every face into triangles; the drawable ones go to `draw`, the marked
// corners to `outMarks` and `degenerateMarks`.
Counts triangulate(const Scene::Mesh &mesh, const std::vector<QVector3D> &positions, viewer::MeshDraw &draw,
                   viewer::MeshDraw *outMarks, viewer::MeshDraw *degenerateMarks)
{
    Counts counts;
    const auto n = static_cast<std::int64_t>(positions.size());
    const std::size_t faces = mesh.polygonCount();
    // A face of k corners gives k - 2 triangles: a cube of 6 quads has 24 corners, so 3 * (24 -
    // 12) = 36 indices. The condition keeps the unsigned subtraction from wrapping when faces have
    // fewer than two corners on average.
    draw.Triangles.reserve(draw.Triangles.size() + 3 * (mesh.FaceVertices.size() >= 2 * faces
                                                            ? mesh.FaceVertices.size() - 2 * faces
                                                            : 0));
    // Copies the position into the marks' own mesh and adds a point for it. An index out of range
    // has no position to show, so for a bad triangle it is the remaining valid corners that get
    // marked. A corner shared by several bad triangles is added again for each.
    const auto mark = [&](viewer::MeshDraw *marks, std::int32_t v) {
        if (marks && v >= 0 && v < n) {
            marks->Points.push_back(static_cast<quint32>(marks->Positions.size()));
            marks->Positions.push_back(positions[static_cast<std::size_t>(v)]);
        }
    };
    for (std::size_t f = 0; f < faces; ++f) {
        const std::int64_t begin = mesh.faceStart(f);
        const std::int64_t end = mesh.faceEnd(f);
        // A face whose range does not lie inside FaceVertices is skipped whole and adds to none of
        // the counts.
        if (begin < 0 || end > static_cast<std::int64_t>(mesh.FaceVertices.size()) || end < begin)
            continue;
        // Counted apart from the fan, which visits the first and the inner corners more than once.
        // With 10 vertices, the face 0, 1, 2, 99 counts one corner here; the fan then draws 0, 1,
        // 2 and marks 0 and 2 for the triangle it cannot draw.
        for (std::int64_t k = begin; k < end; ++k) {
            const std::int32_t v = mesh.FaceVertices[static_cast<std::size_t>(k)];
            if (v < 0 || v >= n)
                ++counts.outOfRange;
        }
        // A quad with begin 0 and end 4 gives k = 1 and 2, hence corners 0, 1, 2 and 0, 2, 3.
        // Faces of fewer than three corners give nothing.
        for (std::int64_t k = begin + 1; k + 1 < end; ++k) {
            const std::int32_t a = mesh.FaceVertices[static_cast<std::size_t>(begin)];
            const std::int32_t b = mesh.FaceVertices[static_cast<std::size_t>(k)];
            const std::int32_t c = mesh.FaceVertices[static_cast<std::size_t>(k + 1)];
            const bool valid = a >= 0 && a < n && b >= 0 && b < n && c >= 0 && c < n;
            if (!valid) {
                for (std::int32_t v : {a, b, c})
                    mark(outMarks, v);
                continue;
            }
            const QVector3D &pa = positions[static_cast<std::size_t>(a)];
            const QVector3D &pb = positions[static_cast<std::size_t>(b)];
            const QVector3D &pc = positions[static_cast<std::size_t>(c)];
            // Repeated indices are caught without arithmetic; noArea finds different vertices at
            // the same place or in one line. In the UV layout the area is that of the UVs, so
            // without a UV set every valid triangle ends up here.
            if (a == b || b == c || a == c || noArea(pa, pb, pc)) {
                ++counts.degenerate;
                for (std::int32_t v : {a, b, c})
                    mark(degenerateMarks, v);
                continue;
            }
            draw.Triangles.push_back(static_cast<quint32>(a));
            draw.Triangles.push_back(static_cast<quint32>(b));
            draw.Triangles.push_back(static_cast<quint32>(c));
            ++counts.triangles;
        }
    }
    return counts;
}

// Turns normals the way the placement turns the surface. The normal matrix is the inverse
// transpose, which keeps them perpendicular under uneven scaling: with scaling (2, 1, 1), the
// direction (1, 1, 0) becomes (0.5, 1, 0) before it is normalized. Fewer than three values per
// vertex gives an empty result, meaning no normals.
std::vector<QVector3D> vectorsOf(const std::vector<double> &values, std::size_t n, const QMatrix4x4 &m)
{
    std::vector<QVector3D> out;
    if (values.size() < 3 * n)
        return out;
    const QMatrix3x3 normalMatrix = m.normalMatrix();
    out.reserve(n);
    for (std::size_t v = 0; v < n; ++v) {
        const float x = float(values[3 * v]), y = float(values[3 * v + 1]), z = float(values[3 * v + 2]);
        const QVector3D mapped(normalMatrix(0, 0) * x + normalMatrix(0, 1) * y + normalMatrix(0, 2) * z,
                               normalMatrix(1, 0) * x + normalMatrix(1, 1) * y + normalMatrix(1, 2) * z,
                               normalMatrix(2, 0) * x + normalMatrix(2, 1) * y + normalMatrix(2, 2) * z);
        out.push_back(mapped.normalized());
    }
    return out;
}

}  // namespace

// Scene order matters here: list meshes first, then the decoded mesh, whose position is kept in
// PanelMesh, then the marks. The mesh argument is read only when decoded is true. The UV layout
// leaves out list meshes, bones and normals, since these belong to the space of the placed mesh.
std::shared_ptr<PreviewModel> buildPreviewModel(const Scene::Mesh &mesh, bool decoded, const QString &message,
                                                const PreviewToggles &toggles,
                                                const std::vector<Scene::Mesh> &listMeshes,
                                                const std::vector<std::optional<BoneNode>> &bones,
                                                const QString &texture, int textureUVSet)
{
    auto model = std::make_shared<PreviewModel>();
    model->Message = message;
    model->HasMesh = decoded;
    viewer::ViewerScene &scene = model->Scene;
    const bool layout = toggles.UVLayout;

    if (toggles.ShowList && !layout) {
        for (const Scene::Mesh &stored : listMeshes) {
            viewer::MeshDraw draw;
            draw.Name = stored.Name;
            draw.Positions = positionsOf(stored, false, 0);
            draw.DiffuseColor = color(previewcolors::kListMesh);
            triangulate(stored, draw.Positions, draw, nullptr, nullptr);
            // A stored mesh with no drawable triangle is shown by its vertices, so it does not
            // vanish from the preview.
            if (draw.Triangles.empty())
                for (quint32 v = 0; v < draw.Positions.size(); ++v)
                    draw.Points.push_back(v);
            scene.Meshes.push_back(std::move(draw));
        }
    }

    viewer::MeshDraw outMarks;
    viewer::MeshDraw degenerateMarks;
    outMarks.DiffuseColor = color(previewcolors::kOutOfRange);
    degenerateMarks.DiffuseColor = color(previewcolors::kDegenerate);
    // Applies to the whole view through PointCloud, and can still turn true below if the decoded
    // mesh has no drawable triangle.
    bool points = toggles.Mode == PreviewMode::Points;
    if (decoded) {
        viewer::MeshDraw draw;
        draw.Name = mesh.Name;
        draw.Positions = positionsOf(mesh, layout, toggles.UVSet);
        draw.DiffuseColor = color(previewcolors::kMesh);
        const std::size_t n = draw.Positions.size();
        if (!layout) {
            const QMatrix4x4 m = placement(mesh);
            draw.Normals = vectorsOf(mesh.Normals, n, m);
        }
        // Takes four values per vertex; a shorter array leaves the mesh without vertex colours.
        // Zero vertices would pass the size test even with no values.
        if (mesh.Colors.size() >= 4 * n && n > 0) {
            draw.Colors.reserve(n);
            for (std::size_t v = 0; v < n; ++v)
                draw.Colors.emplace_back(float(mesh.Colors[4 * v]), float(mesh.Colors[4 * v + 1]),
                                         float(mesh.Colors[4 * v + 2]), float(mesh.Colors[4 * v + 3]));
        }
        if (toggles.Texture) {
            model->TextureNote = loadTexture(texture, scene.Texture);
            const auto uv = static_cast<std::size_t>(textureUVSet);
            // The order of the tests guards the indexing: a negative textureUVSet becomes a huge
            // unsigned number and fails the range test before UVSets[uv] is read. A reason already
            // given by loadTexture is kept over the one about coordinates.
            if (scene.Texture.isNull() || uv >= mesh.UVSets.size() || mesh.UVSets[uv].Values.size() < 2 * n) {
                if (model->TextureNote.isEmpty())
                    model->TextureNote = QCoreApplication::translate("CPreviewWidget", "no texture coordinates");
            } else {
                const std::vector<double> &values = mesh.UVSets[uv].Values;
                draw.Texcoords.reserve(n);
                for (std::size_t v = 0; v < n; ++v)
                    draw.Texcoords.emplace_back(float(values[2 * v]), float(values[2 * v + 1]));
            }
        }
        // Passing draw twice works because triangulate appends only to draw.Triangles, so the
        // reference to its positions stays valid.
        const Counts counts = triangulate(mesh, draw.Positions, draw, &outMarks, &degenerateMarks);
        model->OutOfRange = counts.outOfRange;
        model->Degenerate = counts.degenerate;
        // Positions alone, or no face that can be drawn: points.
        if (mesh.polygonCount() == 0 || counts.triangles == 0)
            points = true;
        if (points) {
            draw.Triangles.clear();
            model->DrawnVertices = static_cast<qint64>(n);
        } else {
            model->DrawnTriangles = counts.triangles;
            // Counts a shared vertex once: the triangles 0, 1, 2 and 0, 2, 3 make 4 drawn
            // vertices, not 6.
            std::vector<char> used(n, 0);
            for (quint32 v : draw.Triangles) {
                model->DrawnVertices += used[v] ? 0 : 1;
                used[v] = 1;
            }
        }
        // Read before the push, so it is the index the mesh is about to get: 2 after two list
        // meshes. The marks go behind it and leave it valid.
        model->PanelMesh = static_cast<int>(scene.Meshes.size());
        scene.Meshes.push_back(std::move(draw));
        for (viewer::MeshDraw *marks : {&outMarks, &degenerateMarks})
            if (!marks->Points.empty())
                scene.Meshes.push_back(std::move(*marks));
    }

    if (toggles.Bones && !layout) {
        // Holds the NodeIndex of the joint at the same position in scene.Joints. Empty bones are
        // skipped, so a joint's position can differ from its place in the bone list.
        std::vector<int> jointOf;
        for (const std::optional<BoneNode> &bone : bones) {
            if (!bone)
                continue;
            viewer::Joint joint;
            joint.Name = bone->NodeName;
            joint.Position = QVector3D(float(bone->Translation[0]), float(bone->Translation[1]),
                                       float(bone->Translation[2]));
            scene.Joints.push_back(joint);
            jointOf.push_back(bone->NodeIndex);
        }
        // A second pass, since a parent may come later in the list than its child. Parent is a
        // position in scene.Joints, not a node index: nodes 7 and 9, with 7 the parent of 9,
        // become joints 0 and 1, and joint 1 gets Parent 0. If the parent is not among the joints,
        // Parent keeps its default.
        for (std::size_t j = 0; j < scene.Joints.size(); ++j) {
            const std::optional<BoneNode> *self = nullptr;
            for (const std::optional<BoneNode> &bone : bones)
                if (bone && bone->NodeIndex == jointOf[j]) {
                    self = &bone;
                    break;
                }
            if (!self)
                continue;
            // The p != j test keeps a joint from becoming its own parent.
            for (std::size_t p = 0; p < jointOf.size(); ++p)
                if (jointOf[p] == (*self)->ParentIndex && p != j)
                    scene.Joints[j].Parent = static_cast<int>(p);
        }
    }

    // Must follow the pushes above, as it reads the positions of the meshes, the marks and the
    // joints.
    scene.Extent = framingExtent(scene);

    model->View.PointCloud = points;
    model->View.FrontGrid = layout;
    model->View.DrawNormals = toggles.Normals && !layout;
    model->View.VertexColors = toggles.VertexColors;
    model->View.Normals = viewer::NormalSource::Automatic;
    model->Wireframe = toggles.Mode == PreviewMode::Wireframe;
    model->View.WireframeLines = model->Wireframe;
    // Depends on the loaded image as well as the toggle, so a texture that failed to load leaves
    // texturing off.
    model->View.DiffuseTexture = toggles.Texture && !scene.Texture.isNull();
    // The panel mesh's triangle list moves into the drawing lists.
    model->Geometry = viewer::takeRenderGeometry(scene, model->View);
    return model;
}
