// Writes the demo source file, its parameter list and its textures.
//
//   quarrion_make_sample OUTDIR
//
// The demo is a small skinned figure laid out the way game files often are:
// interleaved vertices with a stride (Float positions, Char normals and
// tangents, a Half-float and a Short UV set, Byte RGBA colours, Byte blend
// weights and UINT8 blend indices), a UINT16 triangle strip with restarts, a
// UINT16 triangle list with a per-triangle UINT8 material index stream, and an
// implicit mesh with no index data at all. Everything here is defined in code,
// so the sample is reproducible byte for byte.
#include "model/parameter_list.h"
#include "plc/plc_writer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// 12 bytes of position, 4 each for normal, tangent, both UV sets and colour, then 2 for weights
// and 2 for bone indices: 12 + 5 * 4 + 2 + 2 = 36. putVertex must write the fields in just this
// order and size.
constexpr int kStride = 36;
// Offsets inside one interleaved vertex.
constexpr int kPos = 0, kNormal = 12, kTangent = 16, kUv0 = 20, kUv1 = 24, kColor = 28, kWeights = 32,
              kIndices = 34;

// A vertex before packing. Blob::putVertex turns the floats into their stored types, while rgba
// and bones are already bytes and are copied as they are.
struct Vertex {
    std::array<float, 3> p;
    std::array<float, 3> n;
    std::array<float, 3> t;
    std::array<float, 2> uv0;
    std::array<float, 2> uv1;
    std::array<std::uint8_t, 4> rgba;
    std::array<float, 2> weights;
    std::array<std::uint8_t, 2> bones;
};

// Converts a float to a 16-bit half by moving the exponent from bias 127 to bias 15 and cutting
// the mantissa from 23 to 10 bits. For 0.5 the exponent field 126 becomes 14 and the mantissa is
// 0, which gives 0x3800.
std::uint16_t toHalf(float f)
{
    std::uint32_t x;
    // Copying the bytes reads the bit pattern without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&x, &f, 4);
    const std::uint32_t sign = (x >> 16) & 0x8000;
    const int exponent = static_cast<int>((x >> 23) & 0xFF) - 127 + 15;
    std::uint32_t mantissa = x & 0x7FFFFF;
    // Zero is handled apart and keeps its sign.
    if ((x & 0x7FFFFFFF) == 0)
        return static_cast<std::uint16_t>(sign);
    // Too small for a normal half: the result is a subnormal, which has no implied leading 1, so
    // that bit is added to the mantissa and shifted down with it. 2^-15 has exponent 0 here, so
    // the shift is 14 and the result 0x200. Below 2^-25 nothing is left, even after rounding, and
    // a signed zero is returned.
    if (exponent <= 0) {
        if (exponent < -10)
            return static_cast<std::uint16_t>(sign);
        mantissa |= 0x800000;
        const int shift = 14 - exponent;
        std::uint32_t half = mantissa >> shift;
        // The highest bit shifted out decides the rounding: 2^-25 shifts to 0 but rounds up to 1,
        // the smallest subnormal.
        if ((mantissa >> (shift - 1)) & 1)
            ++half;
        return static_cast<std::uint16_t>(sign | half);
    }
    // Magnitudes from 65536 up do not fit a half and become infinity with the same sign.
    if (exponent >= 31)
        return static_cast<std::uint16_t>(sign | 0x7C00);
    std::uint32_t half = sign | (static_cast<std::uint32_t>(exponent) << 10) | (mantissa >> 13);
    if (mantissa & 0x1000)
        ++half;  // round half up; carries into the exponent correctly
    return static_cast<std::uint16_t>(half);
}

// Clamps to -1..1 and scales by 127, so 1 gives 127, -1 gives -127 and -128 is not produced for
// these inputs. A component of 0.7071 becomes 90.
std::int8_t toChar(float v) { return static_cast<std::int8_t>(std::lround(std::fmax(-1.f, std::fmin(1.f, v)) * 127.f)); }

// Growing byte image of demo.bin. Data is appended and never moved, so an offset taken from size()
// or align() stays valid as the address written into the parameter list.
class Blob {
public:
    // Pads with zeros up to a multiple of `to`, which must not be 0, and returns the address of
    // whatever is put next. A size of 1684 aligned to 16 gives 1696.
    qint64 align(int to)
    {
        while (m_data.size() % to)
            m_data.append('\0');
        return m_data.size();
    }
    qint64 size() const { return m_data.size(); }
    // Appends the raw bytes of v in the byte order of the machine. The width follows from T, so a
    // bare 0 would add four bytes; the callers cast or name the type.
    template <typename T>
    void put(T v) { m_data.append(reinterpret_cast<const char *>(&v), sizeof v); }
    void putBytes(const char *p, int n) { m_data.append(p, n); }
    const QByteArray &data() const { return m_data; }

    void putVertex(const Vertex &v)
    {
        const qint64 start = m_data.size();
        for (float c : v.p)
            put(c);
        for (float c : v.n)
            put(toChar(c));
        // Fourth byte after the three normal components; it keeps the tangent at offset 16. The
        // one after the tangent does the same for the first UV set at 20.
        put<std::uint8_t>(0);
        for (float c : v.t)
            put(toChar(c));
        put<std::uint8_t>(0);
        put(toHalf(v.uv0[0]));
        put(toHalf(v.uv0[1]));
        // Stored as a signed fraction of 32767, so the input must lie within -1..1: 0.25 becomes
        // 8192 and 1 becomes 32767.
        put(static_cast<std::int16_t>(std::lround(v.uv1[0] * 32767.f)));
        put(static_cast<std::int16_t>(std::lround(v.uv1[1] * 32767.f)));
        for (std::uint8_t c : v.rgba)
            put(c);
        // The second weight is the remainder, not rounded by itself, so the pair sums to exactly
        // 255. Two weights of 0.5 give 128 and 127; rounding both would give 256.
        const int w0 = static_cast<int>(std::lround(v.weights[0] * 255.f));
        put(static_cast<std::uint8_t>(w0));
        put(static_cast<std::uint8_t>(255 - w0));
        put(v.bones[0]);
        put(v.bones[1]);
        // Checks in debug builds that the fields written match the stride the list will declare.
        Q_ASSERT(m_data.size() - start == kStride);
    }

private:
    QByteArray m_data;
};

// A cylinder of `rings` rings and `segments` segments (plus a seam column),
// skinned along its height: Root below 1, Spine around 1, Head above.
std::vector<Vertex> bodyVertices(int segments, int rings)
{
    std::vector<Vertex> out;
    const float pi = 3.14159265358979f;
    for (int r = 0; r < rings; ++r) {
        // Heights run evenly from 0 to 2; with 5 rings they are 0, 0.5, 1, 1.5 and 2. Fewer than
        // two rings would divide by zero.
        const float y = 2.0f * static_cast<float>(r) / static_cast<float>(rings - 1);
        // One column more than there are segments: the last repeats the position of the first but
        // has u = 1 instead of 0, so the texture does not run backwards across the seam. 8
        // segments and 5 rings give 9 * 5 = 45 vertices.
        for (int c = 0; c <= segments; ++c) {
            const float a = 2.0f * pi * static_cast<float>(c) / static_cast<float>(segments);
            Vertex v{};
            v.p = {0.5f * std::cos(a), y, 0.5f * std::sin(a)};
            v.n = {std::cos(a), 0.0f, std::sin(a)};
            // The derivative of the position along the angle, which is the direction in which u
            // grows.
            v.t = {-std::sin(a), 0.0f, std::cos(a)};
            v.uv0 = {static_cast<float>(c) / static_cast<float>(segments), y / 2.0f};
            v.uv1 = {v.uv0[0] * 0.5f, v.uv0[1] * 0.5f};
            // Green brightens by 50 per ring and reaches 240 at r = 4; a sixth ring would no
            // longer fit the byte.
            v.rgba = {static_cast<std::uint8_t>(200), static_cast<std::uint8_t>(40 + 50 * r),
                      static_cast<std::uint8_t>(60), 255};
            // Both branches blend linearly and meet at y = 1 with the full weight on Spine. At y =
            // 0.5 Spine and Root have half each, at y = 1.5 Head and Spine.
            if (y <= 1.0f) {
                v.bones = {1, 0};  // Spine, Root
                v.weights = {y, 1.0f - y};
            } else {
                v.bones = {2, 1};  // Head, Spine
                v.weights = {y - 1.0f, 2.0f - y};
            }
            out.push_back(v);
        }
    }
    return out;
}

// One strip per band between two rings, bands separated by the restart value.
std::vector<std::uint16_t> bodyStrip(int segments, int rings)
{
    std::vector<std::uint16_t> out;
    const int columns = segments + 1;
    for (int r = 0; r + 1 < rings; ++r) {
        // A restart goes between bands, not before the first, so 4 bands of 18 indices need 3
        // restarts: 75 values in all. Vertex indices must stay below 0xFFFF.
        if (r > 0)
            out.push_back(0xFFFF);
        // Alternates lower and upper ring, starting 0, 9, 1, 10 for 8 segments. This order makes
        // the first triangle of a band face outward, and 18 indices give 16 triangles.
        for (int c = 0; c < columns; ++c) {
            out.push_back(static_cast<std::uint16_t>(r * columns + c));
            out.push_back(static_cast<std::uint16_t>((r + 1) * columns + c));
        }
    }
    return out;
}

// A cube of 24 vertices (four per face) around the head joint.
void headMesh(std::vector<Vertex> &vertices, std::vector<std::uint16_t> &triangles,
              std::vector<std::uint8_t> &materialPerTriangle)
{
    // A face's outward normal and the two directions that span it. In each row u cross v equals n,
    // which makes the corner order below counter-clockwise seen from outside.
    struct Face {
        std::array<float, 3> n, u, v;
    };
    const Face faces[6] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
                           {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    const float h = 0.4f;
    const std::array<float, 3> centre{0.0f, 2.5f, 0.0f};
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int f = 0; f < 6; ++f) {
        const Face &face = faces[f];
        // Taken before the four corners are added, so the indices also hold when the vector
        // already has vertices.
        const auto base = static_cast<std::uint16_t>(vertices.size());
        for (const auto &k : corners) {
            Vertex v{};
            // Starts at the centre, goes h out along the normal and h along both face directions.
            // The first corner of the first face lands at (-0.4, 2.1, 0.4).
            for (int i = 0; i < 3; ++i)
                v.p[i] = centre[i] + h * (face.n[i] + k[0] * face.u[i] + k[1] * face.v[i]);
            v.n = face.n;
            v.t = face.u;
            v.uv0 = {(k[0] + 1) / 2, (k[1] + 1) / 2};
            // The right half of the second UV set; the body's coordinates stay in 0..0.5, so the
            // two do not overlap.
            v.uv1 = {v.uv0[0] * 0.5f + 0.5f, v.uv0[1] * 0.5f};
            v.rgba = {255, 220, 180, 255};
            // Fully bound to bone 2; the second slot is unused and has weight 0.
            v.weights = {1.0f, 0.0f};
            v.bones = {2, 0};
            vertices.push_back(v);
        }
        // Two triangles, 0 1 2 and 0 2 3, sharing the diagonal of the face.
        const std::uint16_t quad[6] = {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                                       base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)};
        triangles.insert(triangles.end(), std::begin(quad), std::end(quad));
        // The front face is painted, the rest is skin.
        materialPerTriangle.push_back(f == 0 ? 2 : 0);
        // One entry per triangle, so two per face and 12 for the cube; the decoder matches them to
        // the triangles by position.
        materialPerTriangle.push_back(f == 0 ? 2 : 0);
    }
}

AttributeRecord rec(qint64 address, int dataType) { return AttributeRecord{static_cast<int>(address), kStride, dataType}; }

// Describes one interleaved block starting at `base`: each attribute is the base plus its offset
// in the vertex, with the stride shared. The type codes must match what putVertex writes.
VertexParamSet interleavedSet(int vertexCount, qint64 base)
{
    VertexParamSet set;
    set.VertexCount = vertexCount;
    set.PerVertexBoneCount = 2;
    set.IsSameStride = true;
    set.Stride = kStride;
    set.PositionRec = rec(base + kPos, 1);              // Float
    set.NormalRec = rec(base + kNormal, 5);             // Char
    set.TangentRec = rec(base + kTangent, 5);           // Char
    set.TexcoordRecs = {rec(base + kUv0, 2),            // Half-float
                        rec(base + kUv1, 3)};           // Short
    set.UVFactors = {UVFactor::Auto, UVFactor::Auto};
    set.ColorRec = rec(base + kColor, 6);               // Byte
    set.BlendWeightRec = rec(base + kWeights, 6);       // Byte
    set.BlendIndexRec = AttributeRecord{static_cast<int>(base + kIndices), kStride, 0};  // UINT8
    return set;
}

// Settings shared by Body and Head. They must agree with interleavedSet: two UV sets here for its
// two texcoord records, and an alpha channel for its four-byte colours.
MeshParamSet skinnedMesh(const QString &name)
{
    MeshParamSet mesh;
    mesh.MeshName = name;
    mesh.HasNormal = mesh.HasTangent = mesh.HasTexcoord = mesh.HasColor = true;
    mesh.HasAlphaChannel = true;
    mesh.HasSkinningInfo = true;
    mesh.HasMaterialGroups = true;
    mesh.FlipUV = true;
    mesh.UVSetCount = 2;
    mesh.UVSetLabels = QStringList{QStringLiteral("Base"), QStringLiteral("Detail")};
    return mesh;
}

// Draws a checkerboard of 8-pixel squares, starting with b in the top left corner. The folder must
// exist already, as saving does not create it; a failed save returns false.
bool writeTexture(const QString &path, QColor a, QColor b)
{
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixelColor(x, y, ((x / 8 + y / 8) % 2) ? a : b);
    return image.save(path, "PNG");
}

}  // namespace

int main(int argc, char **argv)
{
    // Must be set before the application object is made, because the platform plugin is chosen
    // there. The tool then runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const QString outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(outDir + QStringLiteral("/textures"));

    Blob blob;
    // Seven letters and the written zero make 8 bytes; the terminator the compiler adds is left
    // out.
    blob.putBytes("QRNDEMO\0", 8);
    blob.align(64);

    const int segments = 8, rings = 5;
    const std::vector<Vertex> body = bodyVertices(segments, rings);
    // No align here because the blob has just been padded to 64. The 45 vertices take 1620 bytes
    // and end at 1684, so the head starts at 1696.
    const qint64 bodyBase = blob.size();
    for (const Vertex &v : body)
        blob.putVertex(v);

    std::vector<Vertex> head;
    std::vector<std::uint16_t> headTriangles;
    std::vector<std::uint8_t> headMaterials;
    headMesh(head, headTriangles, headMaterials);
    const qint64 headBase = blob.align(16);
    for (const Vertex &v : head)
        blob.putVertex(v);

    // The prop: a ground plate of two triangles, six Float positions in a row.
    const float plate[6][3] = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {-1, 0, -1}, {1, 0, 1}, {1, 0, -1}};
    const qint64 plateBase = blob.align(16);
    for (const auto &p : plate)
        for (float c : p)
            blob.put(c);

    const std::vector<std::uint16_t> strip = bodyStrip(segments, rings);
    const qint64 stripBase = blob.align(16);
    for (std::uint16_t i : strip)
        blob.put(i);
    const qint64 headIndexBase = blob.align(16);
    for (std::uint16_t i : headTriangles)
        blob.put(i);
    const qint64 headMaterialBase = blob.align(16);
    for (std::uint8_t m : headMaterials)
        blob.put(m);
    blob.align(16);

    ParameterList list;
    list.SharedSource = outDir + QStringLiteral("/demo.bin");

    MaterialInfo skin;
    skin.MaterialName = QStringLiteral("Skin");
    skin.Color = {230, 190, 160};
    skin.DiffuseMap = TextureMapInfo{QStringLiteral("textures/skin_diffuse.png"), 0};
    skin.NormalMap = TextureMapInfo{QStringLiteral("textures/skin_normal.png"), 1};
    MaterialInfo cloth;
    cloth.MaterialName = QStringLiteral("Cloth");
    cloth.Color = {60, 80, 160};
    cloth.DiffuseMap = TextureMapInfo{QStringLiteral("textures/cloth_diffuse.png"), 0};
    MaterialInfo paint;
    paint.MaterialName = QStringLiteral("Paint");
    paint.Color = {200, 30, 30};
    list.Materials = {skin, cloth, paint};

    // Body: strip with restarts; the lower two bands are cloth, the upper skin.
    MeshParamSet bodyMesh = skinnedMesh(QStringLiteral("Body"));
    bodyMesh.VertexParamSets.push_back(interleavedSet(static_cast<int>(body.size()), bodyBase));
    PolygonParamSet bodyPolygons;
    // Counts the stored values, restarts included: 75, not the number of triangles.
    bodyPolygons.PolygonVertexIndexCount = static_cast<int>(strip.size());
    bodyPolygons.Encoding = PolygonEncoding::TriangleStrip;
    bodyPolygons.Address = static_cast<int>(stripBase);
    bodyPolygons.DataType = IndexType::UINT16;
    bodyPolygons.HasRestartFlag = true;
    bodyPolygons.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonRange;
    const int bandTriangles = 2 * segments;
    // Ends of the ranges, counted in triangles from the start: 0 to 31 use the first material ID,
    // 32 to 63 the second. The last end must equal the triangle total of 64. The IDs index
    // list.Materials, so 1 is Cloth and 0 is Skin.
    bodyPolygons.PolygonRange = {2 * bandTriangles, (rings - 1) * bandTriangles};
    bodyPolygons.MaterialIDs = {1, 0};
    bodyMesh.PolygonParamSets.push_back(bodyPolygons);
    // Must come before the exact counts are set, or it could overwrite them. The set was copied
    // into the mesh, so those are set there and not on bodyPolygons.
    computeDerivedCounts(bodyMesh);
    // Exact decoded counts: the strip has no degenerate triangles.
    bodyMesh.PolygonParamSets[0].DecodedPolygonCount = (rings - 1) * bandTriangles;
    bodyMesh.PolygonCount = (rings - 1) * bandTriangles;
    // Three indices per triangle once the strip is unrolled: 3 * 64 = 192.
    bodyMesh.DecodedIndexCount = 3 * bodyMesh.PolygonCount;
    list.MeshParamSets.push_back(bodyMesh);

    // Head: triangle list with a material index per triangle.
    MeshParamSet headMeshSet = skinnedMesh(QStringLiteral("Head"));
    headMeshSet.VertexParamSets.push_back(interleavedSet(static_cast<int>(head.size()), headBase));
    PolygonParamSet headPolygons;
    headPolygons.PolygonVertexIndexCount = static_cast<int>(headTriangles.size());
    headPolygons.Encoding = PolygonEncoding::Triangle;
    headPolygons.Address = static_cast<int>(headIndexBase);
    headPolygons.DataType = IndexType::UINT16;
    headPolygons.MaterialGroupInfoType = MaterialGroupInfoType::ByPolygonMaterialIndex;
    headPolygons.PolygonMaterialIndex =
        IndexStreamRecord{static_cast<int>(headMaterials.size()), static_cast<int>(headMaterialBase), IndexType::UINT8};
    headMeshSet.PolygonParamSets.push_back(headPolygons);
    computeDerivedCounts(headMeshSet);
    list.MeshParamSets.push_back(headMeshSet);

    // Plate: implicit triangles, positions only, default material.
    MeshParamSet plateMesh;
    plateMesh.MeshName = QStringLiteral("Plate");
    // With no index data, each three vertices in a row form a triangle, so the 6 vertices make 2
    // and no polygon set is added.
    plateMesh.IsImplicit = true;
    plateMesh.ImplicitStorageMethod = ImplicitStorageMethod::Triangle;
    VertexParamSet plateSet;
    plateSet.VertexCount = 6;
    plateSet.PositionRec = AttributeRecord{static_cast<int>(plateBase), 12, 1};
    plateMesh.VertexParamSets.push_back(plateSet);
    computeDerivedCounts(plateMesh);
    list.MeshParamSets.push_back(plateMesh);

    // The order is fixed by the bone numbers stored in the vertices: 0 Root, 1 Spine, 2 Head. Each
    // bone's parent is the one before it, and Root gets -1 for none.
    const char *names[] = {"Root", "Spine", "Head"};
    for (int b = 0; b < 3; ++b) {
        BoneNode bone;
        bone.NodeName = QString::fromLatin1(names[b]);
        bone.NodeIndex = b;
        bone.ParentIndex = b - 1;
        bone.Translation = {0.0, static_cast<double>(b), 0.0};
        list.BoneNodeList.emplace_back(bone);
    }

    QFile bin(list.SharedSource);
    // Comparing the byte count also catches a short write.
    if (!bin.open(QIODevice::WriteOnly) || bin.write(blob.data()) != blob.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(list.SharedSource));
        return 3;
    }
    bin.close();

    // Stops at the first texture that cannot be saved.
    bool ok = writeTexture(outDir + QStringLiteral("/textures/skin_diffuse.png"), QColor(230, 190, 160),
                           QColor(200, 150, 120)) &&
              writeTexture(outDir + QStringLiteral("/textures/skin_normal.png"), QColor(128, 128, 255),
                           QColor(120, 140, 250)) &&
              writeTexture(outDir + QStringLiteral("/textures/cloth_diffuse.png"), QColor(60, 80, 160),
                           QColor(30, 40, 90));
    if (!ok) {
        std::fprintf(stderr, "cannot write the textures\n");
        return 3;
    }

    // The list names its source relative to itself, so the folder can move.
    plc::PlcWriteOptions options;
    options.StripSourcePaths = true;
    QString error;
    if (!plc::writeParameterList(outDir + QStringLiteral("/demo.plc"), list, options, &error)) {
        std::fprintf(stderr, "cannot write demo.plc: %s\n", qPrintable(error));
        return 3;
    }
    std::printf("wrote %s/demo.bin (%lld bytes), demo.plc and textures/\n", qPrintable(outDir),
                static_cast<long long>(blob.size()));
    return 0;
}
