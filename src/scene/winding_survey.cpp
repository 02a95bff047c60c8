/*
 * Decodes a checked list one mesh at a time, compares the winding of its faces with their stored
 * normals, and turns the counts into warning texts. surveyWinding runs decodeScene into a
 * SurveySink, whose two mesh entry points both end in countWinding, which adds up the verdicts of
 * faceWindingVerdict. Only the counts outlive the decode, so windingWarnings needs no mesh data.
 */
#include "scene/winding_survey.h"

#include "scene/decode_scene.h"

#include <QCoreApplication>

#include <array>

namespace {

using Vector = std::array<double, 3>;

// Collects the counts mesh by mesh, holding one mesh's arrays at a time.
class SurveySink final : public SceneSink {
public:
    bool begin(const Scene::SceneInfo &) override { return true; }
    bool mesh(Scene::Mesh &mesh) override
    {
        Counts.push_back(countWinding(mesh));
        return true;
    }
    bool streamMesh(Scene::Mesh &mesh, Scene::MeshArrays &arrays) override
    {
        // Normals are loaded first because nothing can be judged without them: such a mesh ends
        // here, before its positions and faces are loaded, and gets no entry in Counts. That is no
        // failure, hence true.
        arrays.load(mesh, Scene::MeshPart::Normals);
        if (mesh.Normals.empty())
            return true;
        arrays.load(mesh, Scene::MeshPart::Positions);
        arrays.load(mesh, Scene::MeshPart::Faces);
        return this->mesh(mesh);
    }
    bool finish() override { return true; }
    QString errorString() const override { return QString(); }

    std::vector<WindingCount> Counts;
};

}  // namespace

int faceWindingVerdict(const Scene::Mesh &mesh, std::size_t face)
{
    const std::int64_t start = mesh.faceStart(face);
    const std::int64_t end = mesh.faceEnd(face);
    const auto corners = static_cast<std::int64_t>(mesh.FaceVertices.size());
    // Past this test, each c in the loop is a valid index into FaceVertices. Fewer than three
    // corners enclose no area.
    if (start < 0 || end > corners || end - start < 3)
        return 0;
    const std::size_t vertices = mesh.vertexCount();
    const std::size_t normals = mesh.Normals.size() / 3;
    // The face's normal by Newell's rule (any polygon, any size), and the sum
    // of its corners' stored normals.
    Vector area{0, 0, 0};
    Vector stored{0, 0, 0};
    for (std::int64_t c = start; c < end; ++c) {
        // The last corner pairs with the first, which closes the polygon; Newell's sum needs that
        // edge too.
        const std::int64_t n = c + 1 < end ? c + 1 : start;
        const std::int32_t a = mesh.FaceVertices[static_cast<std::size_t>(c)];
        const std::int32_t b = mesh.FaceVertices[static_cast<std::size_t>(n)];
        if (a < 0 || b < 0 || static_cast<std::size_t>(a) >= vertices || static_cast<std::size_t>(b) >= vertices)
            return 0;
        const double *p = &mesh.Positions[3 * static_cast<std::size_t>(a)];
        const double *q = &mesh.Positions[3 * static_cast<std::size_t>(b)];
        // For (0,0,0), (1,0,0), (0,1,0) the z terms are 0, 1 and 0: the sum points to +Z, from
        // where the corners run counterclockwise, and its length is twice the area.
        area[0] += (p[1] - q[1]) * (p[2] + q[2]);
        area[1] += (p[2] - q[2]) * (p[0] + q[0]);
        area[2] += (p[0] - q[0]) * (p[1] + q[1]);
        // c counts corners through the whole mesh, not within the face. One corner without a
        // stored normal leaves the entire face without a verdict.
        const std::size_t value = mesh.NormalsMap.valueOf(static_cast<std::size_t>(c), a);
        if (value >= normals)
            return 0;
        for (int k = 0; k < 3; ++k)
            stored[static_cast<std::size_t>(k)] += mesh.Normals[3 * value + static_cast<std::size_t>(k)];
    }
    const double dot = area[0] * stored[0] + area[1] * stored[1] + area[2] * stored[2];
    // NaN fails dot == dot. Without that test it would fall through to -1 below and count as
    // opposed.
    if (!(dot == dot) || dot == 0.0)
        return 0;
    return dot > 0 ? 1 : -1;
}

WindingCount countWinding(const Scene::Mesh &mesh)
{
    WindingCount count;
    count.Mesh = mesh.Index;
    count.MeshName = mesh.Name;
    if (mesh.Normals.empty())
        return count;
    const std::size_t faces = mesh.polygonCount();
    for (std::size_t f = 0; f < faces; ++f) {
        const int verdict = faceWindingVerdict(mesh, f);
        // Faces without a verdict enter neither count, so degenerate ones do not dilute the share
        // of opposed faces.
        if (verdict == 0)
            continue;
        ++count.Faces;
        if (verdict < 0)
            ++count.Opposed;
    }
    return count;
}

std::vector<WindingCount> surveyWinding(const CheckedList &checked, Progress *progress)
{
    SceneOptions options;
    options.WithSkin = false;
    options.ProgressReport = progress;
    SurveySink sink;
    // Counts gathered before a failure or a cancel are dropped, so a partial survey is not
    // mistaken for a full one.
    if (!decodeScene(checked, options, sink))
        return {};
    return std::move(sink.Counts);
}

QStringList windingWarnings(const std::vector<WindingCount> &counts)
{
    QStringList warnings;
    for (const WindingCount &count : counts)
        if (count.mostOpposed())
            warnings << QCoreApplication::translate("SceneExport",
                                                    "Mesh \"%1\": most stored normals oppose the winding (%2 of %3 "
                                                    "faces). Tick Reverse Winding for its polygon sets "
                                                    "(\"ReverseWinding\" in the list).")
                            .arg(count.MeshName)
                            .arg(count.Opposed)
                            .arg(count.Faces);
    return warnings;
}
