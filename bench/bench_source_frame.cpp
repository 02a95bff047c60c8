// What the source frame and the winding options cost an export, and what
// the check's winding survey costs beside the check, in one run on one
// mesh of S x S vertices (positions, normals, one UV set) and
// 2 x (S - 1)^2 triangles:
//
//   bench_source_frame [--side S] [--repeat R]     S 1000 by default, best of R (3)
//
// Rows (each the best of R, against its baseline in the same run):
//   check + winding survey   against the check alone
//   export .glb, Z up, in    against the export as stored (Y up, no unit)
//   export .glb, reversed    against the export as stored
//   export FBX binary, Z up, in, reversed against the FBX binary export as stored
#include "extract/check_param_list.h"
#include "extract/mesh_extractor.h"
#include "extract/scene_export.h"
#include "scene/winding_survey.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Carries what writeSource learns about the file over to makeList. The side must be set before
// writeSource runs, which fills in the rest.
struct Grid {
    int side = 1000;
    // Byte offsets of the four blocks in the source file. With a side of 1000 they are 0,
    // 12,000,000, 24,000,000 and 32,000,000.
    qint64 positions = 0, normals = 0, texcoords = 0, indices = 0;
    int vertices = 0, triangles = 0;
};

// Copies the elements as they lie in memory, so T must be a plain number type, and the file has
// the byte order of the machine running the benchmark.
template <typename T>
void append(QByteArray &bytes, const std::vector<T> &values)
{
    bytes.append(reinterpret_cast<const char *>(values.data()), static_cast<int>(values.size() * sizeof(T)));
}

// A gently waved sheet, wound counter-clockwise around its normals.
bool writeSource(const QString &path, Grid &g)
{
    const int s = g.side;
    g.vertices = s * s;
    g.triangles = 2 * (s - 1) * (s - 1);
    std::vector<float> p, n, uv;
    p.reserve(std::size_t(g.vertices) * 3);
    // Vertices go row by row, so vertex (x, y) has index y * s + x. The triangle loop below relies
    // on that order.
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            // The height takes one of five steps from 0 to 1: at x = 1, y = 0 it is 0.25 * (7 % 5)
            // = 0.5.
            p.insert(p.end(), {float(x), float(y), 0.25f * float((x * 7 + y * 3) % 5)});
            n.insert(n.end(), {0.f, 0.f, 1.f});
            uv.insert(uv.end(), {float(x) / float(s), float(y) / float(s)});
        }
    std::vector<std::int32_t> t;
    t.reserve(std::size_t(g.triangles) * 3);
    for (int y = 0; y + 1 < s; ++y)
        for (int x = 0; x + 1 < s; ++x) {
            const int a = y * s + x;
            // With s = 1000 the first cell gives (0, 1, 1000) and (1, 1001, 1000). Both run
            // counter-clockwise seen from +Z, the side the normals point to, whatever the heights
            // are.
            t.insert(t.end(), {a, a + 1, a + s, a + 1, a + s + 1, a + s});
        }
    QByteArray bytes;
    // Each offset is the buffer's size just before its block is appended, so an offset and its
    // append have to stay in this order.
    g.positions = 0;
    append(bytes, p);
    g.normals = bytes.size();
    append(bytes, n);
    g.texcoords = bytes.size();
    append(bytes, uv);
    g.indices = bytes.size();
    append(bytes, t);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Describes the file by the offsets and counts in the grid without opening it, so writeSource has
// to come first.
ParameterList makeList(const QString &source, const Grid &g)
{
    ParameterList list;
    list.SharedSource = source;
    MeshParamSet mesh;
    mesh.MeshName = QStringLiteral("Sheet");
    mesh.HasNormal = true;
    mesh.HasTexcoord = true;
    mesh.UVSetCount = 1;
    mesh.UVSetLabels = QStringList{QStringLiteral("UVMap")};
    VertexParamSet set;
    set.VertexCount = g.vertices;
    // The 12 is the size of three floats, and the 8 of the UV record that of two. The blocks are
    // packed without gaps.
    set.PositionRec = AttributeRecord{int(g.positions), 12, 1};
    set.NormalRec = AttributeRecord{int(g.normals), 12, 1};
    set.TexcoordRecs = {AttributeRecord{int(g.texcoords), 8, 1}};
    mesh.VertexParamSets = {set};
    PolygonParamSet polygons;
    polygons.PolygonVertexIndexCount = g.triangles * 3;
    polygons.DataType = IndexType::INT32;
    polygons.Address = int(g.indices);
    mesh.PolygonParamSets = {polygons};
    // Comes after the vertex and polygon sets are filled in and before the mesh is copied into the
    // list, so that the copy carries the counts.
    computeDerivedCounts(mesh);
    list.MeshParamSets = {mesh};
    return list;
}

// Returns the shortest time in seconds. The first run that reports false ends the series with -1,
// and its time is not used.
double bestOf(int repeat, const std::function<bool()> &run)
{
    double best = std::numeric_limits<double>::infinity();
    for (int r = 0; r < repeat; ++r) {
        const Clock::time_point start = Clock::now();
        if (!run())
            return -1;
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// The last column is time over baseline: 0.300 s against 0.200 s prints 1.50x.
void row(const char *name, double seconds, double baseline)
{
    std::printf("%-48s %9.3f s %9.3f s %7.2fx\n", name, seconds, baseline, seconds / baseline);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Grid grid;
    int repeat = 3;
    // Arguments are read in pairs of name and value, so a name at the end without its value is
    // ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--side") == 0)
            grid.side = std::max(2, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--repeat") == 0)
            repeat = std::max(1, std::atoi(argv[i + 1]));
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("sheet.bin"));
    if (!writeSource(source, grid)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
        return 1;
    }
    std::printf("%d vertices, %d triangles\n", grid.vertices, grid.triangles);
    std::printf("%-48s %11s %11s %8s\n", "row", "time", "baseline", "ratio");

    CMeshExtractor engine;
    const ParameterList stored = makeList(source, grid);
    const auto checked = [&](const ParameterList &list) { return checkListForExport(engine, list); };

    // This untimed check gives the message on failure and keeps the checked list that both
    // baseline exports use.
    CheckResult plain = checked(stored);
    if (!plain) {
        std::fprintf(stderr, "check failed: %s\n", qPrintable(plain.message()));
        return 1;
    }
    const double check = bestOf(repeat, [&] { return bool(checked(stored)); });
    // Each run repeats the full check and adds the survey, so the gap to the baseline is the
    // survey's cost. The sheet's winding agrees with its normals; a warning would count as a
    // failed run.
    const double survey = bestOf(repeat, [&] {
        CheckResult c = checked(stored);
        return c && windingWarnings(surveyWinding(c.value())).isEmpty();
    });
    row("check + winding survey", survey, check);

    // The variants are copies of the stored list over the same source file, so a difference in
    // time comes from the frame or the winding option alone.
    ParameterList framed = stored;
    framed.UpAxis = SourceUpAxis::Z;
    framed.Unit = SourceUnit::Inch;
    ParameterList reversed = stored;
    reversed.MeshParamSets[0].PolygonParamSets[0].ReverseWinding = true;
    ParameterList both = framed;
    both.MeshParamSets[0].PolygonParamSets[0].ReverseWinding = true;
    // Checked ahead of the exports, so that the check's time stays out of the export rows.
    CheckResult framedChecked = checked(framed), reversedChecked = checked(reversed), bothChecked = checked(both);
    if (!framedChecked || !reversedChecked || !bothChecked)
        return 1;

    // Runs the export `repeat` times, in spite of its name, writing to the same file name each
    // time.
    const auto exportOnce = [&](const CheckedList &list, SceneFormat format, const char *name) {
        return bestOf(repeat, [&] {
            return exportSceneFile(list, dir.filePath(QString::fromLatin1(name)), format, SceneOptions());
        });
    };
    const double glb = exportOnce(plain.value(), SceneFormat::Glb, "stored.glb");
    row("export .glb, Z up, in", exportOnce(framedChecked.value(), SceneFormat::Glb, "framed.glb"), glb);
    row("export .glb, reversed", exportOnce(reversedChecked.value(), SceneFormat::Glb, "reversed.glb"), glb);
    // FBX gets a baseline of its own, since a ratio against the .glb time would compare formats
    // and not options.
    const double fbx = exportOnce(plain.value(), SceneFormat::FbxBinary, "stored.fbx");
    row("export FBX binary, Z up, in, reversed", exportOnce(bothChecked.value(), SceneFormat::FbxBinary, "both.fbx"),
        fbx);
    return 0;
}
