// The binary FBX writer: one scene built through the builder interface into
// both the text and the binary form. A small reader of the binary node
// records written here checks the layout (every end offset, every property
// list length, every array's length and encoding, the null records and the
// footer); the two files must hold the same objects, ids, definitions and
// connections; assimp reads both back to the same geometry, UVs, normals,
// materials, bones and weights, equal to what went in; Blender imports the
// binary file where it is installed; both read a file whose arrays span
// several deflate blocks.
#include "extract/mesh_extractor.h"
#include "fbx/ascii_fbx_builder.h"
#include "fbx/binary_fbx_builder.h"
#include "fbx/fbx_binary_node_writer.h"
#include "fbx/fbx_deflate.h"
#include "fbx/fbx_output_stream.h"
#include "fbx/fbx_scene_sink.h"
#include "fbx/skin_info_extractor.h"

#include "decoded_scene_fixture.h"
#include "fbx_test_support.h"
#include "real_readers.h"

#include <QtTest>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <type_traits>
#include <cstring>
#include <map>
#include <random>
#include <variant>

using namespace CompactFbxBuilder;

namespace {

// ---- an independent reader of the binary node records ---------------------------

struct Record {
    // The name as the file holds it, up to 255 bytes because its length is one byte. Nested
    // records keep file order, so tests may address them by position as well as by name.
    std::string name;
    // Scalars as int64 / double / string; arrays as vectors.
    std::vector<std::variant<std::int64_t, double, std::string, std::vector<double>, std::vector<std::int64_t>>> props;
    // Runs parallel to props and tells apart what the variant merges: 'I' and 'L' both end up as
    // int64, 'S' and 'R' both as string. After a failed read it may be one entry longer than
    // props, since the code is stored before the value is read.
    std::vector<char> types;  // each property's type code
    std::vector<Record> children;

    // Finds the first nested record of that name, one level down only, or null when there is none.
    // The pointer goes into `children`, so it lasts only as long as this record is neither moved
    // nor extended.
    const Record *child(const std::string &n) const
    {
        for (const Record &c : children)
            if (c.name == n)
                return &c;
        return nullptr;
    }
};

// Walks the bytes with a cursor that each step receives by pointer and moves on only when it
// succeeds. Each level also receives a limit it may not pass: the file's size for top-level
// records, the parent's end less its null record for nested ones.
class RecordReader {
public:
    // Keeps a reference, not a copy: the byte array must be a named variable that outlives the
    // reader. A temporary would be gone before read() is called.
    explicit RecordReader(const QByteArray &bytes) : m_bytes(bytes) {}

    // The top-level records, or an error.
    bool read(std::vector<Record> *top, QString *error)
    {
        // The size test comes first because memcmp reads 23 bytes and the version another 4, 27
        // together. The signature holds zero bytes, so a string comparison would stop early;
        // memcmp covers them.
        if (m_bytes.size() < 27 || std::memcmp(m_bytes.constData(), "Kaydara FBX Binary  \x00\x1a\x00", 23) != 0)
            return fail(error, QStringLiteral("bad header"));
        // The version decides the record layout. At 7400 the three header fields are 32 bits wide
        // and a null record is 13 bytes; from 7500 on FBX uses 64-bit fields, which this reader
        // would misread, so any other version is refused.
        if (u32(23) != 7400)
            return fail(error, QStringLiteral("version %1").arg(u32(23)));
        std::size_t at = 27;
        for (;;) {
            // isNull() reads 13 bytes without a check of its own, so this test has to come before
            // it. It also ends the loop when a cut file runs out of records before the closing
            // null record.
            if (at + 13 > std::size_t(m_bytes.size()))
                return fail(error, QStringLiteral("no top-level null record"));
            // A null record is a whole record header of zeros: three 4-byte fields and the name
            // length. It can't be confused with a real record, whose end offset must lie beyond
            // its own start and so is never zero.
            if (isNull(at)) {
                at += 13;
                break;
            }
            Record record;
            if (!readRecord(&at, std::size_t(m_bytes.size()), &record, error))
                return false;
            top->push_back(std::move(record));
        }
        // `at` now stands just behind the null record, where the footer begins. The footer's
        // padding depends on this absolute offset, so it can be checked only after all records
        // have been passed.
        return checkFooter(at, error);
    }

private:
    // Stores the message and returns false, so that a caller can report and leave in one
    // statement. `error` is written without a null test and must point to a string.
    static bool fail(QString *error, const QString &message)
    {
        *error = message;
        return false;
    }

    // Copies the four bytes instead of casting the pointer, since fields in the file are not
    // aligned. The value is taken in the machine's own byte order, which fits this little-endian
    // format on little-endian hosts. Callers check the bounds.
    std::uint32_t u32(std::size_t at) const
    {
        std::uint32_t v;
        std::memcpy(&v, m_bytes.constData() + at, 4);
        return v;
    }

    bool isNull(std::size_t at) const
    {
        for (std::size_t i = 0; i < 13; ++i)
            if (m_bytes[int(at + i)] != '\0')
                return false;
        return true;
    }

    // Reads one record and, by recursion, all it contains: header, name, properties, then nested
    // records closed by a null record. On success `at` is the record's end offset, where its next
    // sibling starts; on failure it is left alone.
    bool readRecord(std::size_t *at, std::size_t limit, Record *record, QString *error)
    {
        const std::size_t start = *at;
        // Covers the fixed header only: end offset, property count and property bytes of 4 bytes
        // each, then one byte for the length of the name.
        if (start + 13 > limit)
            return fail(error, QStringLiteral("record header past its parent at %1").arg(start));
        const std::size_t end = u32(start);
        const std::size_t count = u32(start + 4);
        const std::size_t propBytes = u32(start + 8);
        // Without the unsigned cast, a length above 127 would be negative where char is signed and
        // turn into a huge size.
        const std::size_t nameLength = static_cast<unsigned char>(m_bytes[int(start + 12)]);
        // End offsets count from the start of the file, not of the record. An end beyond the start
        // also guarantees progress: the caller goes on at `end`, so an offset pointing backwards
        // could otherwise loop forever. The limit keeps a child out of its parent's null record.
        if (end <= start || end > limit)
            return fail(error, QStringLiteral("end offset %1 of record at %2 outside %3").arg(end).arg(start).arg(limit));
        record->name = std::string(m_bytes.constData() + start + 13, nameLength);
        std::size_t p = start + 13 + nameLength;
        const std::size_t propsEnd = p + propBytes;
        // With this, propsEnd <= end <= limit, so a property that stays within propsEnd also stays
        // within the file. readProperty() relies on it and checks against propsEnd alone.
        if (propsEnd > end)
            return fail(error, QStringLiteral("properties of %1 past its end").arg(record->name.c_str()));
        for (std::size_t i = 0; i < count; ++i)
            if (!readProperty(&p, propsEnd, record, error))
                return false;
        // The count and the byte length must agree. One 'I' property takes 5 bytes, its code and 4
        // of data: a count of 1 with 5 bytes passes, with 6 bytes p stops one short of propsEnd
        // and the record is refused.
        if (p != propsEnd)
            return fail(error, QStringLiteral("property bytes of %1: %2, counted %3")
                                   .arg(record->name.c_str())
                                   .arg(propBytes)
                                   .arg(p - (start + 13 + nameLength)));
        // Nested records up to a null record that ends exactly at `end`.
        if (p < end) {
            // More than 13 bytes left means another child, exactly 13 the null record. With end
            // 200 and p 150 a child may reach 187 at most; once one ends there, 187 + 13 is no
            // longer below 200 and the loop stops.
            while (p + 13 < end) {
                Record child;
                if (!readRecord(&p, end - 13, &child, error))
                    return false;
                record->children.push_back(std::move(child));
            }
            // Fewer than 13 bytes left also end the loop, and then p + 13 != end refuses the
            // record. The length is compared first, so isNull() looks only at bytes inside the
            // record.
            if (p + 13 != end || !isNull(p))
                return fail(error, QStringLiteral("%1 does not end in a null record").arg(record->name.c_str()));
            p = end;
        } else if (count == 0) {
            // Reached when p equals end, so nothing follows the properties. A record with
            // properties may end there without a null record, but one with neither properties nor
            // children must still carry it.
            return fail(error, QStringLiteral("%1 without properties lacks its null record").arg(record->name.c_str()));
        }
        *at = end;
        return true;
    }

    // Reads one type code and its value into `record`. It works on a local `p` and moves `at` only
    // at the end. Values are turned into the few kinds the variant holds, with the code kept
    // beside them.
    bool readProperty(std::size_t *at, std::size_t limit, Record *record, QString *error)
    {
        std::size_t p = *at;
        if (p >= limit)
            return fail(error, QStringLiteral("property past the list"));
        const char type = m_bytes[int(p++)];
        record->types.push_back(type);
        // Both helpers capture p by reference, so they measure from wherever the reading has got
        // to, not from the start of the property.
        auto need = [&](std::size_t n) { return p + n <= limit; };
        // Returns the address of the next `size` bytes and steps over them, or null without moving
        // when they would pass the limit.
        auto scalar = [&](std::size_t size) -> const char * {
            if (!need(size))
                return nullptr;
            const char *data = m_bytes.constData() + p;
            p += size;
            return data;
        };
        switch (type) {
        // A one-byte truth value, kept as a number. asTextNode() asks only whether it is zero, so
        // it does not matter whether char is signed here.
        case 'C': {
            const char *d = scalar(1);
            if (!d)
                return fail(error, "C");
            record->props.emplace_back(std::int64_t(*d));
            break;
        }
        // Goes through a signed 32-bit value before it is widened, so that negative numbers stay
        // negative: ~2 reads back as -3, not as 4294967293.
        case 'I': {
            const char *d = scalar(4);
            if (!d)
                return fail(error, "I");
            std::int32_t v;
            std::memcpy(&v, d, 4);
            record->props.emplace_back(std::int64_t(v));
            break;
        }
        case 'L': {
            const char *d = scalar(8);
            if (!d)
                return fail(error, "L");
            std::int64_t v;
            std::memcpy(&v, d, 8);
            record->props.emplace_back(v);
            break;
        }
        case 'D': {
            const char *d = scalar(8);
            if (!d)
                return fail(error, "D");
            double v;
            std::memcpy(&v, d, 8);
            record->props.emplace_back(v);
            break;
        }
        // A 4-byte length and then the bytes, without a terminator. The string is built with that
        // length because object names contain a zero byte between name and class, where a C string
        // would end.
        case 'S':
        case 'R': {
            if (!need(4))
                return fail(error, "S");
            const std::size_t n = u32(p);
            p += 4;
            if (!need(n))
                return fail(error, QStringLiteral("string of %1 past the list").arg(n));
            record->props.emplace_back(std::string(m_bytes.constData() + p, n));
            p += n;
            break;
        }
        // An array has a 12-byte header: number of values, encoding (0 raw, 1 deflated) and the
        // number of bytes stored. Only doubles and 32-bit integers are read here; other array
        // codes fall through to the unknown type.
        case 'd':
        case 'i': {
            if (!need(12))
                return fail(error, "array header");
            const std::size_t count = u32(p), encoding = u32(p + 4), length = u32(p + 8);
            p += 12;
            if (!need(length))
                return fail(error, QStringLiteral("array of %1 bytes past the list").arg(length));
            const std::size_t element = type == 'd' ? 8 : 4;
            QByteArray raw;
            if (encoding == 0) {
                if (length != count * element)
                    return fail(error, QStringLiteral("raw array: %1 bytes for %2 values").arg(length).arg(count));
                // The reader holds the writer to its threshold from both sides: a raw array must
                // be smaller than it, a deflated one at least as large. An array exactly at the
                // threshold has to be deflated.
                if (count * element >= CBinaryFbxBuilder::kDeflateThreshold)
                    return fail(error, QStringLiteral("array of %1 bytes not deflated").arg(length));
                raw = QByteArray(m_bytes.constData() + p, int(length));
            } else if (encoding == 1) {
                if (count * element < CBinaryFbxBuilder::kDeflateThreshold)
                    return fail(error, QStringLiteral("small array deflated"));
                // One byte more than expected, so that a stream holding too much does not pass: it
                // either fills the extra byte and gives the wrong size, or fails for lack of room.
                // The buffer is also never empty, even for no values.
                raw.resize(int(count * element) + 1);
                // zlib takes this as the buffer's capacity and returns in it the number of bytes
                // written, which the condition then compares with the size the header promises.
                uLongf size = uLongf(raw.size());
                if (uncompress(reinterpret_cast<Bytef *>(raw.data()), &size,
                               reinterpret_cast<const Bytef *>(m_bytes.constData() + p), uLong(length)) != Z_OK ||
                    size != count * element)
                    return fail(error, QStringLiteral("deflated array does not inflate to %1 values").arg(count));
                raw.resize(int(size));
            } else {
                return fail(error, QStringLiteral("array encoding %1").arg(encoding));
            }
            // Counted only after the array has passed all its checks, so the tests can tell from
            // the tally that both encodings really occurred.
            ++m_arrays[encoding];
            if (type == 'd') {
                std::vector<double> values(count);
                std::memcpy(values.data(), raw.constData(), count * 8);
                record->props.emplace_back(std::move(values));
            } else {
                // Widened one by one to int64, so that integer arrays have one type in the variant
                // whatever their width in the file.
                std::vector<std::int64_t> values(count);
                for (std::size_t i = 0; i < count; ++i) {
                    std::int32_t v;
                    std::memcpy(&v, raw.constData() + 4 * i, 4);
                    values[i] = v;
                }
                record->props.emplace_back(std::move(values));
            }
            // Moves on by the stored length, not by the size after inflating. For a deflated array
            // the two differ, and the next property begins after the packed bytes.
            p += length;
            break;
        }
        default:
            return fail(error, QStringLiteral("property type %1").arg(QChar(type)));
        }
        *at = p;
        return true;
    }

    // Expects a 16-byte id, 4 bytes, padding to a multiple of 16, the version, 120 bytes and a
    // 16-byte closing mark. Id, version and mark are compared by value; the other parts count by
    // their length.
    bool checkFooter(std::size_t at, QString *error) const
    {
        static const char kFooterId[] = "\xfa\xbc\xab\x09\xd0\xc8\xd4\x66\xb1\x76\xfb\x83\x1c\xf7\x26\x7e";
        static const char kMagic[] = "\xf8\x5a\x8c\x6a\xde\xf5\xd9\x7e\xec\xe9\x0c\xe3\x75\x8f\x29\x0b";
        if (at + 20 > std::size_t(m_bytes.size()) || std::memcmp(m_bytes.constData() + at, kFooterId, 16) != 0)
            return fail(error, QStringLiteral("no footer id"));
        std::size_t p = at + 20;
        // An offset already on a multiple of 16 gets a full 16 bytes of padding, not none. From p
        // = 1000 the next multiple is 1008, so pad is 8; from p = 1008 pad is 0 and p goes on to
        // 1024.
        const std::size_t pad = ((p + 15) & ~std::size_t(15)) - p;
        p += pad == 0 ? 16 : pad;
        // The size must match exactly, so bytes after the footer are refused just like missing
        // ones. This also makes the reads at p and p + 124 below stay inside the file.
        if (p % 16 != 0 || p + 4 + 120 + 16 != std::size_t(m_bytes.size()))
            return fail(error, QStringLiteral("footer of the wrong length"));
        if (u32(p) != 7400 || std::memcmp(m_bytes.constData() + p + 124, kMagic, 16) != 0)
            return fail(error, QStringLiteral("footer version or magic"));
        return true;
    }

public:
    // Adds up over the reader's life, so each file needs a reader of its own. Asking for an
    // encoding that did not occur gives 0.
    std::map<std::size_t, int> m_arrays;  // encoding -> arrays seen

private:
    const QByteArray &m_bytes;
};

// ---- the scene, built through the builder interface --------------------------------

struct SceneInput {
    // bones and bindMatrices run parallel, one entry per bone; nodes, geometries, influences and
    // usedMaterials run parallel, one entry per mesh. build() walks them by a common index, so a
    // mesh needs an entry in all four, if only an empty one.
    std::vector<SceneNode> bones;
    std::vector<Matrix4> bindMatrices;
    std::vector<SceneNode> nodes;
    std::vector<SceneGeometry> geometries;
    std::vector<std::vector<SkinInfluence>> influences;  // per mesh; empty: not skinned
    // Positions in `materials`, one list per mesh. build() looks them up by position, so a
    // material's place in the vector and its Index should be the same.
    std::vector<std::vector<int>> usedMaterials;
    std::vector<SceneMaterial> materials;
};

SceneInput sceneInput()
{
    SceneInput in;
    // Positions in the scene, used for the bind matrices. The nodes below hold positions relative
    // to their parent instead: Spine is moved by (0, 2, 0) from Hip at (0, 1, 0), which gives the
    // (0, 3, 0) here.
    const Vector3 hipAt{0, 1, 0}, spineAt{0, 3, 0};
    for (int k = 0; k < 2; ++k) {
        SceneNode bone;
        bone.Name = k == 0 ? "Hip" : "Spine";
        bone.TypeName = "LimbNode";
        bone.Index = k;
        // Gives -1 for Hip, which has no parent, and 0, the index of Hip, for Spine.
        bone.ParentIndex = k - 1;
        bone.Translation = k == 0 ? hipAt : Vector3{0, 2, 0};
        in.bones.push_back(bone);
        in.bindMatrices.push_back(composeNodeMatrix(k == 0 ? hipAt : spineAt, {0, 0, 0}, {1, 1, 1}));
    }

    // Mesh 0: a 10 x 10 grid (arrays large enough to be deflated), skinned,
    // two UV sets, colours; mesh 1: one triangle on material 1 (small, raw
    // arrays), on the second bone.
    SceneNode grid;
    grid.Name = "Grid";
    grid.Index = 0;
    SceneGeometry g;
    g.Index = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // z depends on the column, so a mix-up of vertices shows in it: vertex 57 is column 7
            // of row 5 and has z = 3.5, the value recordsAreWellFormed() looks for.
            g.Vertices.insert(g.Vertices.end(), {double(x), double(y), 0.5 * x});
            g.Normals.insert(g.Normals.end(), {0, 0, 1});
            g.Colors.insert(g.Colors.end(), {x / 9.0, y / 9.0, 0.5, 1});
        }
    std::vector<double> uv0, uv1;
    for (int i = 0; i < 100; ++i) {
        // i / 10 is an integer division and gives the row; only then is it scaled. The second set
        // runs to 2 where the first runs to 1, so swapped sets can't pass for each other.
        uv0.insert(uv0.end(), {(i % 10) / 9.0, (i / 10) / 9.0});
        uv1.insert(uv1.end(), {(i % 10) / 4.5, (i / 10) / 4.5});
    }
    g.SetUVSet(uv0, 0, "UVMap");
    g.SetUVSet(uv1, 1, "Detail");
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const int a = y * 10 + x;
            // The last corner of a polygon is stored as its complement, which marks the end
            // without a list of sizes. The first quad becomes 0, 1, 11, -11; the 81 quads give 324
            // entries.
            g.PolygonVertexIndex.insert(g.PolygonVertexIndex.end(), {a, a + 1, a + 11, ~(a + 10)});
        }
    g.MaterialMapping = "AllSame";
    g.MaterialIndices = {0};
    std::vector<SkinInfluence> grids;
    for (int v = 0; v < 100; ++v) {
        // The weight passes from Hip to Spine row by row, v / 10 being the row. Row 0 belongs to
        // Hip alone, row 3 gets 2/3 Hip and 1/3 Spine, row 9 belongs to Spine alone. Zero weights
        // are left out, and each vertex sums to 1.
        const double up = (v / 10) / 9.0;
        if (up < 1)
            grids.push_back({v, 0, 1 - up});
        if (up > 0)
            grids.push_back({v, 1, up});
    }
    in.nodes.push_back(grid);
    in.geometries.push_back(g);
    in.influences.push_back(grids);
    in.usedMaterials.push_back({0});

    SceneNode prop;
    prop.Name = "Prop";
    prop.Index = 1;
    prop.Translation = {1, 2, 3};
    SceneGeometry t;
    t.Index = 1;
    t.Vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    t.PolygonVertexIndex = {0, 1, ~2};
    // Counts within the materials linked to this mesh, not within the scene. Prop links only
    // material 1, so its 0 means Metal, which assimpReadsBothFormsAlike() confirms.
    t.MaterialIndices = {0};
    in.nodes.push_back(prop);
    in.geometries.push_back(t);
    // Skinned by Spine too: its cluster has an id of its own.
    in.influences.push_back({{0, 1, 1.0}, {1, 1, 1.0}, {2, 1, 1.0}});
    in.usedMaterials.push_back({1});

    SceneMaterial skin;
    skin.Index = 0;
    skin.Name = "Skin";
    skin.DiffuseColor = {1, 0.5, 0};
    // The second argument names the UV set the texture is laid out on, and matches the label given
    // to the grid's first set. The path is absolute, while assimp later reports just skin.png.
    skin.AddDiffuseMap("C:\\tex\\skin.png", "UVMap");
    SceneMaterial metal;
    metal.Index = 1;
    metal.Name = "Metal";
    metal.DiffuseColor = {0.2, 0.3, 0.4};
    in.materials = {skin, metal};
    return in;
}

// The export's order of calls, for any builder.
bool build(CFbxBuilderBase &builder, SceneInput in)
{
    // Fixed before the document begins, so that the time of the run can't make the two files
    // differ.
    builder.SetTimeStampOverride(fbxtest::fixedStamp());
    if (!builder.BeginDocument())
        return false;
    // All bones go in before the first mesh, so the skeleton is complete when AddSkin() attaches a
    // mesh to it.
    for (std::size_t k = 0; k < in.bones.size(); ++k) {
        builder.AddBonePose(in.bindMatrices[k], in.bones[k].Index, in.bones[k].ParentIndex);
        builder.AddBone(in.bones[k]);
    }
    for (std::size_t m = 0; m < in.nodes.size(); ++m) {
        builder.AddMesh(in.nodes[m], in.geometries[m]);
        // A mesh without influences gets neither a mesh pose nor a skin, as the quad of
        // cornerInput() shows.
        if (!in.influences[m].empty()) {
            // The extractor is handed a pointer into `in`, which this function holds by value and
            // does not change, so the pointer stays good through AddSkin().
            CompactSkinInfoExtractor<std::int32_t, std::int32_t, double, SkinInfluence> extractor(
                2, in.influences[m].data(), int(in.influences[m].size()), 1.0);
            // Taken before AddMeshPose(), so it is the number of poses added by earlier meshes. It
            // is counted apart from m because a mesh without a skin adds none, and the two numbers
            // then drift apart.
            const int pose = int(builder.MeshPoseNodes().size());
            builder.AddMeshPose(in.nodes[m]);
            builder.AddSkin(extractor, int(m), pose, 0);
        }
        for (const int id : in.usedMaterials[m])
            builder.LinkMaterial(in.materials[std::size_t(id)], in.nodes[m]);
    }
    // Comes after the loop because the mesh poses are collected in it; written earlier, the bind
    // pose would miss the meshes still to come.
    builder.WriteBindPose();
    for (const SceneMaterial &material : in.materials)
        builder.AddMaterial(material);
    return builder.EndDocument();
}

// Builds the same scene twice and returns the binary path, or an empty string when either build
// failed; callers test for that first. The files live in `dir`, which must outlast their use.
QString writeBoth(const QTemporaryDir &dir, QString *textPath)
{
    *textPath = dir.filePath(QStringLiteral("scene-text.fbx"));
    const QString binaryPath = dir.filePath(QStringLiteral("scene-binary.fbx"));
    // Both builders get the same arguments: axis, unit, then the switches for skeleton, deformers
    // and textures. Any difference here would show up as a difference between the two forms.
    CAsciiFbxBuilder text(*textPath, 4, 1, true, true, true);
    CBinaryFbxBuilder binary(binaryPath, 4, 1, true, true, true);
    if (!build(text, sceneInput()) || !build(binary, sceneInput()))
        return QString();
    return binaryPath;
}

// The tests look meshes up by name and so don't depend on the order in which assimp lists them.
// Null when no mesh has the name.
const aiMesh *meshNamed(const aiScene *scene, const char *name)
{
    for (unsigned i = 0; i < scene->mNumMeshes; ++i)
        if (std::strcmp(scene->mMeshes[i]->mName.C_Str(), name) == 0)
            return scene->mMeshes[i];
    return nullptr;
}

// Both accessors throw rather than return a default when the property is missing or of another
// kind. num() serves 'C', 'I' and 'L' properties alike, since all three are held as int64.
std::string str(const Record &r, std::size_t i) { return std::get<std::string>(r.props.at(i)); }
std::int64_t num(const Record &r, std::size_t i) { return std::get<std::int64_t>(r.props.at(i)); }


// A quad with every layer kind: normals per corner directly, binormals per
// corner through an index, tangents per vertex, colours per corner through
// an index, a UV set per corner through an index and one per vertex; names
// the text form has to escape.
SceneInput cornerInput()
{
    SceneInput in;
    SceneNode node;
    // Quotes can't stand inside a quoted text, so the text form writes each as FBXASC034. The two
    // bytes after them are one UTF-8 letter and have to come through unchanged.
    node.Name = "Quad \"A\" \xc3\xa9";
    node.Index = 0;
    node.Rotation = {0, 45, 0};
    SceneGeometry g;
    g.Index = 0;
    g.Color = {0.25, 0.5, 0.75};
    g.Vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // Two triangles sharing the edge from vertex 0 to 2, so six corners on four vertices.
    // Per-corner layers need six entries, per-vertex layers four.
    g.PolygonVertexIndex = {0, 1, ~2, 0, 2, ~3};
    g.Normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0.6, 0.8, 0, 0.6, 0.8, 0, 0.6, 0.8};
    g.NormalsMapping.ByPolygonVertex = true;
    g.Binormals = {0, 1, 0, 0, 0.8, -0.6};
    g.BinormalsMapping.ByPolygonVertex = true;
    // Two vectors for six corners: the first triangle takes entry 0 throughout, the second entry
    // 1.
    g.BinormalsMapping.Index = {0, 0, 0, 1, 1, 1};
    g.Tangents = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    // The tiny green value makes the text form use an exponent, 1e-07, which must match what the
    // comparison makes of the binary double.
    g.Colors = {1, 0, 0, 1, 0, 1e-7, 1, 0.5};
    g.ColorsMapping.ByPolygonVertex = true;
    g.ColorsMapping.Index = {0, 0, 0, 1, 1, 1};
    SceneUVSet corners;
    corners.Name = "Corners";
    corners.Values = {0, 0, 1, 0, 1, 1, 0.5, 0.5};
    corners.Mapping.ByPolygonVertex = true;
    // Vertex 0 is both corner 0 and corner 3 but takes UV 0 in the first triangle and UV 3 in the
    // second. A reader that mapped UVs by vertex would lose one of them.
    corners.Mapping.Index = {0, 1, 2, 3, 2, 0};
    SceneUVSet plain;
    plain.Name = "Plain";
    plain.Values = {0, 0, 1, 0, 1, 1, 0, 1};
    g.UVSets = {corners, plain};
    g.MaterialMapping = "ByPolygon";
    g.MaterialIndices = {0, 0};
    in.nodes.push_back(node);
    in.geometries.push_back(g);
    // The empty entry says that the quad is not skinned and keeps the per-mesh vectors at equal
    // length.
    in.influences.push_back({});
    in.usedMaterials.push_back({0});
    SceneMaterial gold;
    gold.Index = 0;
    gold.Name = "Gold \"bright\"\t1";
    gold.DiffuseColor = {1, 0.84, 0};
    gold.AddDiffuseMap("C:\\tex\\gold \"1\".png", "Corners");
    gold.AddNormalMap("C:\\tex\\gold_n.png", "Plain");
    in.materials = {gold};
    return in;
}

// A grid of 3 x 3 quads (16 vertices, 18 triangles, 54 corners) whose UVs
// and normals are given per corner. `seam`: the UVs are those of their
// vertex but for a seam along the column x = 2 (the quads right of it take
// u + 1), and the corners of the first triangle have the normal (-0, 0, 1):
// 20 distinct UVs and 19 distinct normals. Without it every corner has a UV
// of its own and every normal is (0, 0, 1).
Scene::Mesh cornerGrid(bool seam)
{
    Scene::Mesh m;
    m.Index = 0;
    m.Name = QStringLiteral("Grid");
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            m.Positions.insert(m.Positions.end(), {double(x), double(y), 0});
    m.FaceSize = 3;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // `a` is the quad's corner nearest the origin, with four vertices to a row. The first
            // quad gives the triangles 0, 1, 5 and 0, 5, 4.
            const int a = 4 * y + x;
            m.FaceVertices.insert(m.FaceVertices.end(), {a, a + 1, a + 5, a, a + 5, a + 4});
        }
    Scene::UVSet uv;
    uv.Label = QStringLiteral("UVMap");
    uv.Map.Kind = Scene::Mapping::PerCorner;
    m.NormalsMap.Kind = Scene::Mapping::PerCorner;
    for (std::size_t c = 0; c < m.FaceVertices.size(); ++c) {
        const int v = m.FaceVertices[c], x = v % 4, y = v / 4;
        // Six corners make a quad and three quads a row. Corner 12 lies in quad 2, the right
        // column: its vertex 2 has x = 2, so u is 0.5 + 1, while the quad to its left uses u = 0.5
        // for the same vertex.
        const bool right = (c / 6) % 3 == 2;  // the quad's column
        if (seam)
            uv.Values.insert(uv.Values.end(), {x * 0.25 + (right ? 1 : 0), y * 0.25});
        else
            uv.Values.insert(uv.Values.end(), {c * 0.25, 0.5});
        // -0.0 compares equal to 0.0 but has other bits. The two normals therefore count as
        // distinct only where values are told apart by their bits, which the expected 19 normals
        // depend on.
        m.Normals.insert(m.Normals.end(), {seam && c < 3 ? -0.0 : 0.0, 0, 1});
    }
    m.UVSets = {uv};
    m.CornerAttributes = true;
    m.UsedMaterials = {0};
    m.AllSameMaterial = true;
    return m;
}

// ---- one node tree for both forms --------------------------------------------------

// A node as the text form spells it: its name, each property as the text
// writes it and its nested nodes. An array is the property "*count" and a
// nested node "a" holding the values.
struct TextNode {
    std::string name;
    QStringList props;
    std::vector<TextNode> children;
};

// "v, "t, u",w" cut at the commas outside quotes, each part trimmed.
QStringList textProperties(const QByteArray &text)
{
    QStringList out;
    QByteArray current;
    // A plain toggle is enough because the text form never writes a quote inside a quoted text; it
    // appears there as FBXASC034. The quotes stay part of the property, so "1" and 1 remain
    // different.
    bool quoted = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            out << QString::fromUtf8(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    // Text without content gives no properties at all, whereas a comma always announces another
    // part: "1," becomes the two entries 1 and an empty one.
    if (!out.isEmpty() || !current.trimmed().isEmpty())
        out << QString::fromUtf8(current.trimmed());
    return out;
}

// The node tree of the text form: one node a line, "Name: properties" with
// " {" when nodes are nested, "}" ending them; comments and blank lines skipped.
bool parseText(const QByteArray &file, std::vector<TextNode> *top, QString *error)
{
    // The chain of nodes still open, outermost first. Its length is the nesting depth, and its
    // last entry receives the next node.
    std::vector<TextNode *> open;
    for (QByteArray line : file.split('\n')) {
        // Splitting at the line feed leaves the carriage return at the end of each line. The empty
        // piece behind the last line break is let through; any other line without the carriage
        // return is an error.
        if (!line.endsWith('\r')) {
            if (!line.isEmpty())
                return *error = QStringLiteral("a line without CR LF: ") + QString::fromUtf8(line), false;
            continue;
        }
        line.chop(1);
        int depth = 0;
        while (depth < line.size() && line[depth] == '\t')
            ++depth;
        line.remove(0, depth);
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        // Indentation must equal the number of open nodes, and a closing brace stands one less:
        // inside two nodes a property has two tabs, the brace one. With nothing open a brace would
        // need a depth of -1, so pop_back() never meets an empty stack.
        if (depth != int(open.size()) - (line == "}" ? 1 : 0))
            return *error = QStringLiteral("indented %1: ").arg(depth) + QString::fromUtf8(line), false;
        if (line == "}") {
            open.pop_back();
            continue;
        }
        // The first colon ends the name; later ones, as in "Model::Grid", belong to the
        // properties.
        const int colon = line.indexOf(':');
        if (colon < 0)
            return *error = QStringLiteral("no colon: ") + QString::fromUtf8(line), false;
        QByteArray rest = line.mid(colon + 1);
        const bool opens = rest.endsWith(" {");
        if (opens)
            rest.chop(2);
        TextNode node{line.left(colon).toStdString(), textProperties(rest.trimmed()), {}};
        // The stack holds pointers into these vectors, and push_back() may move their elements.
        // That does no harm: a sibling is added only once the one before it is closed, so none of
        // the nodes moved is still on the stack.
        std::vector<TextNode> &siblings = open.empty() ? *top : open.back()->children;
        siblings.push_back(std::move(node));
        if (opens)
            open.push_back(&siblings.back());
    }
    if (!open.empty())
        return *error = QStringLiteral("unclosed node ") + QString::fromStdString(open.back()->name), false;
    return true;
}

QString asText(double v)
{
    // The binary form stores full doubles, the text form six significant digits. Values are
    // rounded the same way before they are compared, so 1/3 becomes 0.333333 on both sides.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.6g", v);
    return QString::fromLatin1(digits);
}

// A binary text as the text form quotes it: "Name\0\1Class" as
// "Class::Name", control bytes, quotes and DEL as FBXASC and their code.
QString asText(std::string text)
{
    // The separator needs its length given, since a plain literal would end at its zero byte.
    // "Grid\0\1Model" turns into Model::Grid. This has to happen before the loop, which would
    // otherwise escape the two separator bytes.
    const std::size_t separator = text.find(std::string("\0\1", 2));
    if (separator != std::string::npos)
        text = text.substr(separator + 2) + "::" + text.substr(0, separator);
    QByteArray out("\"");
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // The code is written in decimal with three digits: a tab becomes FBXASC009, a quote
        // FBXASC034. Bytes from 0x80 up pass unchanged, which keeps UTF-8 letters whole.
        if (u < 0x20 || u == 0x22 || u == 0x7F)
            out += "FBXASC" + QByteArray::number(u).rightJustified(3, '0');
        else
            out += c;
    }
    return QString::fromUtf8(out + "\"");
}

template <typename T>
void arrayAsText(TextNode *node, const std::vector<T> &values)
{
    // Brings an array into the shape parseText() gives it: three values become the property *3 and
    // a nested node "a" with three properties. An empty array keeps its "a" node, without
    // properties.
    node->props << QStringLiteral("*%1").arg(values.size());
    TextNode a{"a", {}, {}};
    for (const T v : values)
        a.props << (std::is_floating_point<T>::value ? asText(double(v)) : QString::number(qlonglong(v)));
    node->children.push_back(std::move(a));
}

TextNode asTextNode(const Record &r)
{
    TextNode node{r.name, {}, {}};
    for (std::size_t i = 0; i < r.props.size(); ++i) {
        // Chooses by the type code rather than by the kind held in the variant, because a truth
        // value and a number are both int64 there but are spelled T or F in the text.
        switch (r.types.at(i)) {
        case 'C': node.props << (num(r, i) ? QStringLiteral("T") : QStringLiteral("F")); break;
        case 'I':
        case 'L': node.props << QString::number(qlonglong(num(r, i))); break;
        case 'D': node.props << asText(std::get<double>(r.props[i])); break;
        case 'S':
        case 'R': node.props << asText(str(r, i)); break;
        case 'd': arrayAsText(&node, std::get<std::vector<double>>(r.props[i])); break;
        case 'i': arrayAsText(&node, std::get<std::vector<std::int64_t>>(r.props[i])); break;
        default: node.props << QStringLiteral("?%1").arg(r.types[i]);
        }
    }
    for (const Record &child : r.children)
        node.children.push_back(asTextNode(child));
    return node;
}

// One line a node, "..Name: p | p | p", its depth as dots.
void flatten(const std::vector<TextNode> &nodes, int depth, QStringList *out)
{
    for (const TextNode &node : nodes) {
        *out << QString(depth, '.') + QString::fromStdString(node.name) + ": " + node.props.join(QStringLiteral(" | "));
        flatten(node.children, depth + 1, out);
    }
}
// Doubles of a smooth surface, like vertex arrays, as `size` bytes.
QByteArray smoothDoubles(qint64 size)
{
    QByteArray bytes(int(size), '\0');
    // Fills whole doubles only; the remaining size % 8 bytes stay zero. A size of 1 therefore
    // gives a single zero byte.
    for (qint64 i = 0; i + 8 <= size; i += 8) {
        const double v = std::sin(double(i) * 1e-4) * 100;
        std::memcpy(bytes.data() + i, &v, 8);
    }
    return bytes;
}

// Bytes that do not compress.
QByteArray noiseBytes(qint64 size)
{
    QByteArray bytes(int(size), '\0');
    // Seeded with the size, so each run tests the same bytes and a failure can be repeated.
    std::mt19937 random{std::uint32_t(size)};
    for (char &c : bytes)
        c = char(random() >> 24);
    return bytes;
}

// The zlib stream inflated; empty (and a failed comparison) when it is not
// one stream of exactly `size` bytes.
QByteArray inflated(const QByteArray &packed, qint64 size)
{
    // The extra byte reveals a stream that holds more than `size` bytes. On failure a short text
    // is returned instead of an empty array, because an empty one would equal the expected result
    // for an input of no bytes.
    QByteArray output(int(size) + 1, '\0');
    uLongf length = uLongf(output.size());
    if (uncompress(reinterpret_cast<Bytef *>(output.data()), &length,
                   reinterpret_cast<const Bytef *>(packed.constData()), uLong(packed.size())) != Z_OK ||
        qint64(length) != size)
        return QByteArray("not a stream of the size");
    output.resize(int(length));
    return output;
}

}  // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills a table,
// and the slot it is named after runs once for each row.
class TestFbxBinary : public QObject {
    Q_OBJECT

private slots:
    void deflatedBlocksInflateToTheInput_data();
    void deflatedBlocksInflateToTheInput();
    void keptDeflaterInflatesArrayAfterArray();
    void arraysOfEveryLengthReadBack_data();
    void arraysOfEveryLengthReadBack();
    void recordsAreWellFormed();
    void holdsTheTextFormsObjectsAndConnections();
    void holdsEveryNodeAndPropertyOfTheText_data();
    void holdsEveryNodeAndPropertyOfTheText();
    void perCornerLayersCarryTheirMappingAndIndices();
    void repeatedCornerValuesAreWrittenOnceInText_data();
    void repeatedCornerValuesAreWrittenOnceInText();
    void assimpReadsBothFormsAlike();
    void arraysOfManyBlocksReadBackInAssimpAndBlender();
    void truncatedFilesAreRejectedByTheReader();
    void cannotCreateReportsFalse();
    void blenderImportsTheBinary();
};

void TestFbxBinary::deflatedBlocksInflateToTheInput_data()
{
    QTest::addColumn<qint64>("size");
    // 0 asks for as many threads as there are cores. Names and types of these columns must match
    // the QFETCH lines of the test, or the fetch fails at run time.
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("zlibOnly");
    QTest::addColumn<bool>("noise");  // bytes that do not compress: the output is larger than the input
    const qint64 block = qint64(kDeflateBlock);
    for (const bool zlibOnly : {false, true}) {
        const char *engine = zlibOnly ? "zlib" : "fast";
        // Adds the engine to the row's name, which keeps the names of the two passes apart in the
        // results.
        auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(engine))));
        };
        row("empty") << qint64(0) << 1u << 1 << zlibOnly << false;
        row("one byte") << qint64(1) << 4u << 1 << zlibOnly << false;
        row("just below a block") << block - 1 << 4u << 1 << zlibOnly << false;
        row("one block") << block << 4u << 6 << zlibOnly << false;
        row("one block and one byte") << block + 1 << 4u << 1 << zlibOnly << false;
        // Multiplied before divided, so that it is two and a half blocks; block * (5 / 2) would be
        // two.
        row("two and a half blocks, one thread") << block * 5 / 2 << 1u << 1 << zlibOnly << false;
        row("nine blocks over four threads") << block * 9 + 7 << 4u << 9 << zlibOnly << false;
        row("forty blocks over every core, level 3") << block * 40 + 3 << 0u << 3 << zlibOnly << false;
        row("noise, one block") << block << 1u << 1 << zlibOnly << true;
        row("noise, three blocks and a byte") << block * 3 + 1 << 4u << 1 << zlibOnly << true;
    }
}

void TestFbxBinary::deflatedBlocksInflateToTheInput()
{
    QFETCH(qint64, size);
    QFETCH(unsigned, threads);
    QFETCH(int, level);
    QFETCH(bool, zlibOnly);
    QFETCH(bool, noise);
    setDeflateEngine(zlibOnly ? DeflateEngine::Zlib : DeflateEngine::Fast);
    // The engine is a setting of the whole process. A failing QVERIFY leaves the function at once,
    // so a destructor puts it back; otherwise a failure in a zlib row would change the engine for
    // the tests that follow.
    struct Restore {
        ~Restore() { setDeflateEngine(DeflateEngine::Fast); }
    } restore;
    const QByteArray input = noise ? noiseBytes(size) : smoothDoubles(size);
    QByteArray packed;
    // The packed bytes arrive in pieces through the callback. They are appended as they come, so
    // the test also shows that blocks packed on several threads are handed over in their order.
    QVERIFY(deflateBlocks(reinterpret_cast<const unsigned char *>(input.constData()), std::size_t(size), level,
                          threads, [&](const unsigned char *data, std::size_t n) {
                              packed.append(reinterpret_cast<const char *>(data), int(n));
                          }));
    // Makes sure the noise really does not compress, so that the case of output larger than its
    // input is covered and not just assumed.
    if (noise)
        QVERIFY2(packed.size() > input.size(), qPrintable(QString::number(packed.size())));
    QCOMPARE(inflated(packed, size), input);
}

void TestFbxBinary::keptDeflaterInflatesArrayAfterArray()
{
    // One deflater for the arrays of a file: its threads and buffers serve
    // array after array of every length, small and large, whatever came before.
    const qint64 block = qint64(kDeflateBlock);
    Deflater deflater(4);
    int index = 0;
    for (const qint64 size : {block * 6 + 5, qint64(0), qint64(1), block - 1, block, block + 1, block * 2 + 3,
                              qint64(200), block * 9}) {
        // Each third array is noise: the one of a single byte, the one of a block and a byte, and
        // the one of nine blocks. Packed sizes above and below the input thus alternate in the
        // same buffers.
        const bool noise = index++ % 3 == 2;
        const QByteArray input = noise ? noiseBytes(size) : smoothDoubles(size);
        QByteArray packed;
        QVERIFY(deflater.deflate(reinterpret_cast<const unsigned char *>(input.constData()), std::size_t(size), 1,
                                 [&](const unsigned char *data, std::size_t n) {
                                     packed.append(reinterpret_cast<const char *>(data), int(n));
                                 }));
        QVERIFY2(inflated(packed, size) == input, qPrintable(QStringLiteral("array of %1 bytes").arg(size)));
    }
    // The buffers are kept within their bound: twice the threads and two more blocks.
    QVERIFY(deflater.bufferBytes() > 0);
    // Four threads allow 2 * 4 + 2 = 10 blocks. Nine blocks of noise were the last input, so the
    // bound is tested after a large array that does not shrink.
    QVERIFY(deflater.bufferBytes() <= 10 * (Deflater::blockBound(kDeflateBlock) + 64));
}

void TestFbxBinary::arraysOfEveryLengthReadBack_data()
{
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<int>("flushThreshold");  // small: the array lengths are patched in the file
    QTest::newRow("one thread") << 1u << int(FbxOutputStream::kDefaultFlushThreshold);
    QTest::newRow("four threads, lengths patched in the file") << 4u << 100;
    QTest::newRow("every core") << 0u << int(FbxOutputStream::kDefaultFlushThreshold);
}

void TestFbxBinary::arraysOfEveryLengthReadBack()
{
    // Arrays of one file around the deflate's block size (one value less,
    // equal, one more), empty, too small to deflate, and of values that do not
    // compress, written through the binary node writer and read back whole.
    QFETCH(unsigned, threads);
    QFETCH(int, flushThreshold);
    // As many 4-byte integers as fill one block, so the counts below end just before, at and just
    // after a block's edge.
    const std::size_t blockInts = kDeflateBlock / 4;
    std::vector<std::vector<std::int32_t>> intArrays;
    for (const std::size_t count : {blockInts - 1, blockInts, blockInts + 1, std::size_t(0), std::size_t(3)}) {
        std::vector<std::int32_t> values(count);
        // Looks like the corner list of triangles, with each third value a complement: 0, 0, -1,
        // 1, 1, -2 and so on. This covers negative values on both sides of a block's edge.
        for (std::size_t i = 0; i < count; ++i)
            values[i] = std::int32_t(i % 3 == 2 ? ~(i / 3) : i / 3);
        intArrays.push_back(std::move(values));
    }
    std::vector<std::vector<double>> doubleArrays;
    // The first array, two and a half blocks, is made of noise; the second, seven whole blocks, is
    // smooth. Random bytes read as doubles can be NaN or infinite, which is why they are filtered
    // below.
    for (const qint64 bytes : {qint64(kDeflateBlock) * 5 / 2, qint64(kDeflateBlock) * 7}) {
        const QByteArray raw = bytes == qint64(kDeflateBlock) * 7 ? smoothDoubles(bytes) : noiseBytes(bytes);
        std::vector<double> values(std::size_t(bytes) / 8);
        std::memcpy(values.data(), raw.constData(), values.size() * 8);
        for (double &v : values)
            if (!std::isfinite(v))
                v = 0.5;  // compared with ==: no NaN
        doubleArrays.push_back(std::move(values));
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("arrays.fbx"));
    {
        // The stream has a scope of its own, so it is finished and destroyed before the file is
        // opened for reading. The flush threshold is set before anything is written.
        FbxOutputStream stream;
        stream.setFlushThreshold(std::size_t(flushThreshold));
        QVERIFY(stream.open(path));
        FbxBinaryNodeWriter writer(stream);
        writer.setDeflateThreads(threads);
        writer.beginFile();
        for (const std::vector<std::int32_t> &values : intArrays) {
            writer.beginNode("Ints");
            writer.propArray(values.data(), values.size());
            writer.endNode();
        }
        for (const std::vector<double> &values : doubleArrays) {
            writer.beginNode("Doubles");
            writer.propArray(values.data(), values.size());
            writer.endNode();
        }
        writer.endFile();
        // Asked before finish(), so an error while writing is told apart from one while closing.
        QVERIFY(!stream.failed());
        QVERIFY2(stream.finish(), qPrintable(stream.errorString()));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::vector<Record> top;
    QString error;
    RecordReader reader(bytes);
    QVERIFY2(reader.read(&top, &error), qPrintable(error));
    QCOMPARE(top.size(), intArrays.size() + doubleArrays.size());
    // Empty and three values raw; every other array deflated.
    QCOMPARE(reader.m_arrays[0], 2);
    // Seven arrays in all, of which five are deflated: three of about one block and the two of
    // doubles.
    QCOMPARE(reader.m_arrays[1], int(top.size()) - 2);
    for (std::size_t a = 0; a < intArrays.size(); ++a) {
        // Records come back in the order written, integers first, so the doubles start at
        // intArrays.size(). The sizes are compared before std::equal, which would otherwise run
        // past the end of the shorter array.
        const auto &read = std::get<std::vector<std::int64_t>>(top[a].props.at(0));
        QCOMPARE(read.size(), intArrays[a].size());
        QVERIFY2(std::equal(read.begin(), read.end(), intArrays[a].begin()), qPrintable(QString::number(a)));
    }
    for (std::size_t a = 0; a < doubleArrays.size(); ++a) {
        const auto &read = std::get<std::vector<double>>(top[intArrays.size() + a].props.at(0));
        QVERIFY2(read == doubleArrays[a], qPrintable(QString::number(a)));
    }
}

void TestFbxBinary::recordsAreWellFormed()
{
    QTemporaryDir dir;
    QString textPath;
    const QString path = writeBoth(dir, &textPath);
    QVERIFY(!path.isEmpty());
    const QByteArray bytes = fbxtest::readAll(path);
    RecordReader reader(bytes);
    std::vector<Record> top;
    QString error;
    QVERIFY2(reader.read(&top, &error), qPrintable(error));
    // Both encodings occur: the grid's arrays deflated, the triangle's raw.
    QVERIFY(reader.m_arrays[0] > 0);
    QVERIFY(reader.m_arrays[1] > 0);

    QStringList names;
    for (const Record &r : top)
        names << QString::fromStdString(r.name);
    // Fixes the order of the top-level records. The tests rely on it when they take Definitions,
    // Objects and Connections as top[7], top[8] and top[9].
    QCOMPARE(names, QStringList({"FBXHeaderExtension", "FileId", "CreationTime", "Creator", "GlobalSettings",
                                 "Documents", "References", "Definitions", "Objects", "Connections"}));
    QCOMPARE(num(*top[0].child("FBXVersion"), 0), std::int64_t(7400));
    // Names in the binary form: "Name\0\1Class".
    const Record &objects = top[8];
    const Record *model = nullptr;
    for (const Record &r : objects.children)
        if (r.name == "Model" && num(r, 0) == 33554433)
            model = &r;
    QVERIFY(model);
    // The length is given because of the zero byte: 4 characters of name, 2 of separator, 5 of
    // class make 11.
    QCOMPARE(str(*model, 1), std::string("Grid\0\1Model", 11));
    QCOMPARE(str(*model, 2), std::string("Mesh"));
    // A deflated array reads back as written.
    const Record *geometry = objects.child("Geometry");
    QVERIFY(geometry);
    const auto &vertices = std::get<std::vector<double>>(geometry->child("Vertices")->props.at(0));
    // 100 vertices of three coordinates. Number 57 lies in column 7, so its z is 0.5 * 7.
    QCOMPARE(vertices.size(), std::size_t(300));
    QCOMPARE(vertices[3 * 57 + 2], 3.5);
    const auto &polygons = std::get<std::vector<std::int64_t>>(geometry->child("PolygonVertexIndex")->props.at(0));
    QCOMPARE(polygons.size(), std::size_t(324));
    QCOMPARE(polygons[3], std::int64_t(~10));
}

void TestFbxBinary::holdsTheTextFormsObjectsAndConnections()
{
    QTemporaryDir dir;
    QString textPath;
    const QString path = writeBoth(dir, &textPath);
    QVERIFY(!path.isEmpty());
    const QByteArray text = fbxtest::readAll(textPath);
    const QByteArray bytes = fbxtest::readAll(path);
    std::vector<Record> top;
    QString error;
    RecordReader reader(bytes);
    QVERIFY2(reader.read(&top, &error), qPrintable(error));

    // Objects in the same order with the same ids.
    QList<QPair<QByteArray, quint64>> binaryObjects;
    // Property 0 of an object is its id. Both lists keep their order, so the comparison also
    // catches the same objects written in another sequence.
    for (const Record &r : top[8].children)
        binaryObjects.append({QByteArray::fromStdString(r.name), quint64(num(r, 0))});
    QCOMPARE(binaryObjects, fbxtest::objectHeaders(text));

    // The same connections.
    QList<QByteArray> binaryLinks;
    for (const Record &c : top[9].children) {
        // Spells the record the way the text form writes it: kind, source id and target id without
        // spaces between them.
        QByteArray line = "C: \"" + QByteArray::fromStdString(str(c, 0)) + "\"," + QByteArray::number(qlonglong(num(c, 1))) +
                          "," + QByteArray::number(qlonglong(num(c, 2)));
        // A fourth property appears when the link goes to a named property of the target rather
        // than to the object itself.
        if (c.props.size() > 3)
            line += ", \"" + QByteArray::fromStdString(str(c, 3)) + "\"";
        binaryLinks << line;
    }
    QCOMPARE(binaryLinks, fbxtest::connectionLines(text));

    // The same definition counts, patched in at the end.
    std::map<std::string, int> counts;
    // The overall Count record is kept beside one entry per object type, so a wrong total is
    // noticed even where the single counts agree.
    for (const Record &r : top[7].children) {
        if (r.name == "Count")
            counts[""] = int(num(r, 0));
        else if (r.name == "ObjectType")
            counts[str(r, 0)] = int(num(*r.child("Count"), 0));
    }
    QCOMPARE(counts, fbxtest::definitionCounts(text));
    // Models 4, geometries 2, materials 2, texture, video, node attributes 2,
    // deformers 2 skins + 3 clusters, the pose.
    QCOMPARE(counts[""], 1 + 4 + 2 + 2 + 1 + 1 + 2 + 5 + 1);
}

void TestFbxBinary::holdsEveryNodeAndPropertyOfTheText_data()
{
    QTest::addColumn<bool>("corners");
    QTest::addColumn<bool>("settings");
    QTest::newRow("skinned scene with textures") << false << false;
    QTest::newRow("every layer mapping, escaped names") << true << false;
    QTest::newRow("global settings of a Z-up scene in metres") << false << true;
}

void TestFbxBinary::holdsEveryNodeAndPropertyOfTheText()
{
    QFETCH(bool, corners);
    QFETCH(bool, settings);
    // Z is the up axis, and a unit is 100 centimetres, the unit FBX counts in.
    FbxGlobalSettings zUp;
    zUp.UpAxis = 2;
    zUp.FrontAxis = 1;
    zUp.FrontAxisSign = -1;
    zUp.OriginalUpAxis = 2;
    zUp.UnitScaleFactor = 100;
    zUp.OriginalUnitScaleFactor = 100;

    QTemporaryDir dir;
    const QString textPath = dir.filePath(QStringLiteral("text.fbx"));
    const QString binaryPath = dir.filePath(QStringLiteral("binary.fbx"));
    CAsciiFbxBuilder text(textPath, 4, 1, true, true, true);
    CBinaryFbxBuilder binary(binaryPath, 4, 1, true, true, true);
    // The casts give both pointers one type, which the braced list needs. The settings go in
    // before build(), since that begins the document.
    for (CFbxBuilderBase *builder : {static_cast<CFbxBuilderBase *>(&text), static_cast<CFbxBuilderBase *>(&binary)}) {
        if (settings)
            builder->SetGlobalSettings(zUp);
        QVERIFY(build(*builder, corners ? cornerInput() : sceneInput()));
    }

    std::vector<TextNode> textTree;
    QString error;
    // Both builders still exist here, so the files must be complete after EndDocument() and not
    // only once the builders are destroyed.
    const QByteArray textBytes = fbxtest::readAll(textPath);
    QVERIFY2(parseText(textBytes, &textTree, &error), qPrintable(error));
    std::vector<Record> records;
    const QByteArray bytes = fbxtest::readAll(binaryPath);
    RecordReader reader(bytes);
    QVERIFY2(reader.read(&records, &error), qPrintable(error));

    // The binary form's own records and version; the rest node for node.
    std::vector<TextNode> binaryTree;
    for (const Record &r : records)
        binaryTree.push_back(asTextNode(r));
    QVERIFY(binaryTree.size() > 4);
    // The three names are checked before they are removed, so the erase can't drop some other
    // record in silence. Its range is half open and takes elements 1 to 3.
    QCOMPARE(binaryTree[1].name, std::string("FileId"));
    QCOMPARE(binaryTree[2].name, std::string("CreationTime"));
    QCOMPARE(binaryTree[3].name, std::string("Creator"));
    binaryTree.erase(binaryTree.begin() + 1, binaryTree.begin() + 4);
    QCOMPARE(binaryTree[0].children.at(1).name, std::string("FBXVersion"));
    QCOMPARE(binaryTree[0].children[1].props, QStringList({"7400"}));
    // Both versions are checked for their own value first and only then made equal. They are an
    // intended difference, and would otherwise be the one mismatch in the comparison.
    QCOMPARE(textTree.at(0).children.at(1).props, QStringList({"7100"}));
    binaryTree[0].children[1].props = QStringList({"7100"});

    QStringList textLines, binaryLines;
    flatten(textTree, 0, &textLines);
    flatten(binaryTree, 0, &binaryLines);
    QCOMPARE(binaryLines, textLines);

    // The settings are the ones asked for, in both forms.
    const QByteArray up = settings ? "2" : "1";
    const QByteArray unit = settings ? "100" : "1";
    QVERIFY(textBytes.contains("\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\", " + up + "\r\n"));
    QVERIFY(textBytes.contains("\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\", " + unit + "\r\n"));
    QVERIFY(textBytes.contains("\t\tP: \"OriginalUnitScaleFactor\", \"double\", \"Number\", \"\", " + unit + "\r\n"));
    if (corners) {
        QVERIFY(textBytes.contains("Model::Quad FBXASC034AFBXASC034 \xc3\xa9"));
        // Six values are the two binormals of three components each, reached through an index; the
        // twelve tangent values below are one vector for each of the four vertices, without an
        // index.
        QVERIFY(textBytes.contains("\t\t\tMappingInformationType: \"ByPolygonVertex\"\r\n"
                                   "\t\t\tReferenceInformationType: \"IndexToDirect\"\r\n\t\t\tBinormals: *6 {"));
        QVERIFY(textBytes.contains("\t\t\tMappingInformationType: \"ByVertice\"\r\n"
                                   "\t\t\tReferenceInformationType: \"Direct\"\r\n\t\t\tTangents: *12 {"));
    }
}

void TestFbxBinary::perCornerLayersCarryTheirMappingAndIndices()
{
    // A quad whose UVs are indexed per corner and normals direct per corner:
    // every property of the two layer elements, in both forms.
    SceneGeometry g;
    g.Vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    g.PolygonVertexIndex = {0, 1, ~2, 0, 2, ~3};
    g.Normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0.6, 0.8, 0, 0.6, 0.8, 0, 0.6, 0.8};
    g.NormalsMapping.ByPolygonVertex = true;
    SceneUVSet uv;
    uv.Name = "UVMap";
    uv.Values = {0, 0, 1, 0, 1, 1, 0.5, 0.5};
    uv.Mapping.ByPolygonVertex = true;
    uv.Mapping.Index = {0, 1, 2, 3, 2, 0};
    g.UVSets = {uv};
    g.MaterialIndices = {0};
    SceneNode node;
    node.Name = "Quad";
    SceneMaterial material;
    material.Name = "M";
    QTemporaryDir dir;
    const QString textPath = dir.filePath(QStringLiteral("quad-text.fbx"));
    const QString binaryPath = dir.filePath(QStringLiteral("quad-binary.fbx"));
    for (const QString &path : {textPath, binaryPath}) {
        std::unique_ptr<CFbxBuilderBase> builder;
        if (path == textPath)
            builder = std::make_unique<CAsciiFbxBuilder>(path, 4, 1, false, false, false);
        else
            builder = std::make_unique<CBinaryFbxBuilder>(path, 4, 1, false, false, false);
        // The shortest complete run of a builder: begin, mesh, link, material, end. The skeleton,
        // deformers and textures are switched off above, so no bones or poses are needed.
        builder->SetTimeStampOverride(fbxtest::fixedStamp());
        QVERIFY(builder->BeginDocument());
        builder->AddMesh(node, g);
        builder->LinkMaterial(material, node);
        builder->AddMaterial(material);
        QVERIFY(builder->EndDocument());
    }

    std::vector<Record> top;
    QString error;
    const QByteArray bytes = fbxtest::readAll(binaryPath);
    RecordReader reader(bytes);
    QVERIFY2(reader.read(&top, &error), qPrintable(error));
    const Record *geometry = nullptr;
    for (const Record &r : top[8].children)
        if (r.name == "Geometry")
            geometry = &r;
    QVERIFY(geometry);
    const Record *uvLayer = geometry->child("LayerElementUV");
    const Record *normalLayer = geometry->child("LayerElementNormal");
    QVERIFY(uvLayer && normalLayer);
    QCOMPARE(num(*uvLayer, 0), std::int64_t(0));
    QCOMPARE(num(*uvLayer->child("Version"), 0), std::int64_t(101));
    QCOMPARE(str(*uvLayer->child("Name"), 0), std::string("UVMap"));
    QCOMPARE(str(*uvLayer->child("MappingInformationType"), 0), std::string("ByPolygonVertex"));
    QCOMPARE(str(*uvLayer->child("ReferenceInformationType"), 0), std::string("IndexToDirect"));
    QCOMPARE(std::get<std::vector<double>>(uvLayer->child("UV")->props.at(0)), uv.Values);
    // The indices must arrive as given, including the repeats 2 and 0. If the writer renumbered or
    // merged entries, the UVs could still look right while this fails.
    QCOMPARE(std::get<std::vector<std::int64_t>>(uvLayer->child("UVIndex")->props.at(0)),
             (std::vector<std::int64_t>{0, 1, 2, 3, 2, 0}));
    QCOMPARE(str(*normalLayer->child("MappingInformationType"), 0), std::string("ByPolygonVertex"));
    QCOMPARE(str(*normalLayer->child("ReferenceInformationType"), 0), std::string("Direct"));
    QCOMPARE(std::get<std::vector<double>>(normalLayer->child("Normals")->props.at(0)), g.Normals);
    // A layer that is direct must not carry an index at all; a reader could take one as a sign
    // that the values are indexed.
    QVERIFY(!normalLayer->child("NormalsIndex"));

    // The text form says the same.
    const QByteArray text = fbxtest::readAll(textPath);
    QVERIFY(text.contains("\t\t\tMappingInformationType: \"ByPolygonVertex\"\r\n"
                          "\t\t\tReferenceInformationType: \"IndexToDirect\"\r\n\t\t\tUV: *8 {"));
    QVERIFY(text.contains("UVIndex: *6 {\r\n\t\t\t\ta: 0,1,2,3,2,0\r\n"));
    QVERIFY(text.contains("ReferenceInformationType: \"Direct\"\r\n\t\t\tNormals: *18 {"));
}

void TestFbxBinary::repeatedCornerValuesAreWrittenOnceInText_data()
{
    QTest::addColumn<bool>("binary");
    QTest::addColumn<bool>("seam");
    QTest::addColumn<QByteArray>("uvs");      // the UV layer's arrays as the text has them
    QTest::addColumn<QByteArray>("normals");  // the normal layer's
    // Column x = 2 has two u values, so the 16 vertices have 20 UVs, 40 numbers. Normals are
    // packed vertex by vertex: 16, plus 3 for the corners with -0, makes 19, or 57 numbers. Each
    // index has 54 entries, one a corner.
    QTest::newRow("text, shared corners: packed")
        << false << true << QByteArray("UV: *40 | UVIndex: *54") << QByteArray("Normals: *57 | NormalsIndex: *54");
    // All 54 UVs differ, so an index would save nothing and they stay direct: 108 numbers. The
    // normals are all alike, yet 16 remain, 48 numbers, because each vertex keeps its own.
    QTest::newRow("text, a UV a corner: UVs direct, normals packed")
        << false << false << QByteArray("UV: *108") << QByteArray("Normals: *48 | NormalsIndex: *54");
    // Nothing is packed in the binary form, even where corners share values: 54 corners give 108
    // numbers for the UVs and 162 for the normals, without index arrays.
    QTest::newRow("binary, shared corners: direct, the deflate packs")
        << true << true << QByteArray("UV: *108") << QByteArray("Normals: *162");
}

void TestFbxBinary::repeatedCornerValuesAreWrittenOnceInText()
{
    QFETCH(bool, binary);
    QFETCH(bool, seam);
    QFETCH(QByteArray, uvs);
    QFETCH(QByteArray, normals);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.fbx"));
    FbxBuilderFactory factory = asciiFbxBuilderFactory();
    if (binary)
        factory = [](const QString &p, int axis, int unit, bool skeleton, bool deformers,
                     bool textures) -> std::unique_ptr<CFbxBuilderBase> {
            return std::make_unique<CBinaryFbxBuilder>(p, axis, unit, skeleton, deformers, textures);
        };
    const Scene::Mesh grid = cornerGrid(seam);
    {
        // The scope ends the sink before the file is read, so whatever its destructor does is done
        // by then.
        FbxSceneSink sink(path, factory);
        Scene::SceneInfo info = scenetest::sceneInfo(QString(), QString(), false);
        info.MeshCount = 1;
        QVERIFY(scenetest::runSink(sink, info, {grid}));
    }

    // The layers' arrays, from the text or from the records.
    const QByteArray bytes = fbxtest::readAll(path);
    std::vector<TextNode> top;
    QString error;
    if (binary) {
        std::vector<Record> records;
        RecordReader reader(bytes);
        QVERIFY2(reader.read(&records, &error), qPrintable(error));
        for (const Record &r : records)
            top.push_back(asTextNode(r));
    } else {
        QVERIFY2(parseText(bytes, &top, &error), qPrintable(error));
    }
    // Looked up by name because the position differs: the binary form has three top-level records
    // that the text form lacks.
    const auto objects = std::find_if(top.begin(), top.end(), [](const TextNode &n) { return n.name == "Objects"; });
    QVERIFY(objects != top.end());
    // Picks the arrays by their first property, which starts with '*'; a text would start with a
    // quote. The result has the form "UV: *40 | UVIndex: *54", in the order of the file.
    const auto arraysOf = [&](const char *element) {
        QStringList arrays;
        for (const TextNode &object : objects->children)
            for (const TextNode &layer : object.children)
                if (layer.name == element)
                    for (const TextNode &array : layer.children)
                        if (!array.props.isEmpty() && array.props.front().startsWith('*'))
                            arrays << QString::fromStdString(array.name) + QStringLiteral(": ") + array.props.front();
        return arrays.join(QStringLiteral(" | ")).toUtf8();
    };
    QCOMPARE(arraysOf("LayerElementUV"), uvs);
    QCOMPARE(arraysOf("LayerElementNormal"), normals);

    // Every corner arrives with its own UV and normal, the seam kept.
    Assimp::Importer importer;
    // With no post-processing asked for, assimp neither joins nor reorders vertices. There is then
    // one vertex per corner, 54, and corner c is vertex c.
    const aiScene *scene = importer.ReadFile(path.toStdString(), 0);
    QVERIFY2(scene && scene->mNumMeshes == 1, importer.GetErrorString());
    const aiMesh *mesh = scene->mMeshes[0];
    QCOMPARE(std::size_t(mesh->mNumVertices), grid.FaceVertices.size());
    QVERIFY(mesh->HasTextureCoords(0) && mesh->HasNormals());
    for (std::size_t c = 0; c < grid.FaceVertices.size(); ++c) {
        const std::size_t v = std::size_t(grid.FaceVertices[c]);
        // Positions are taken through the corner's vertex, UVs directly by corner. All values are
        // multiples of 0.25, which single precision holds exactly, so they can be compared without
        // a tolerance.
        QCOMPARE(double(mesh->mVertices[c].x), grid.Positions[3 * v]);
        QCOMPARE(double(mesh->mVertices[c].y), grid.Positions[3 * v + 1]);
        QCOMPARE(double(mesh->mTextureCoords[0][c].x), grid.UVSets[0].Values[2 * c]);
        QCOMPARE(double(mesh->mTextureCoords[0][c].y), grid.UVSets[0].Values[2 * c + 1]);
        QCOMPARE(double(mesh->mNormals[c].z), 1.0);
    }
}

void TestFbxBinary::assimpReadsBothFormsAlike()
{
    QTemporaryDir dir;
    QString textPath;
    const QString path = writeBoth(dir, &textPath);
    QVERIFY(!path.isEmpty());
    // An importer owns the scene it returns and frees it on the next read. Each file needs its own
    // importer, and both must live as long as their scenes are used.
    Assimp::Importer binaryImporter, textImporter;
    const aiScene *binary = binaryImporter.ReadFile(path.toStdString(), 0);
    const aiScene *text = textImporter.ReadFile(textPath.toStdString(), 0);
    QVERIFY2(binary, binaryImporter.GetErrorString());
    QVERIFY2(text, textImporter.GetErrorString());
    const SceneInput in = sceneInput();
    QCOMPARE(binary->mNumMeshes, text->mNumMeshes);
    QCOMPARE(binary->mNumMaterials, text->mNumMaterials);

    const aiMesh *grid = meshNamed(binary, "Grid");
    const aiMesh *gridText = meshNamed(text, "Grid");
    QVERIFY(grid && gridText);
    QCOMPARE(grid->mNumFaces, 81u);
    QCOMPARE(grid->mNumVertices, gridText->mNumVertices);
    QVERIFY(grid->HasNormals() && grid->HasTextureCoords(0) && grid->HasTextureCoords(1) && grid->HasVertexColors(0));
    // assimp may have no array of names; the expected name is then put in, and only the presence
    // of the second set is tested.
    QCOMPARE(QString(grid->mTextureCoordsNames ? grid->GetTextureCoordsName(1)->C_Str() : "Detail"),
             QStringLiteral("Detail"));
    // assimp unrolls the polygons: compare corner by corner with the input.
    const SceneGeometry &g = in.geometries[0];
    // Runs on across the faces. No triangulation was asked for, so each face is a quad and the
    // counter stays in step with the corner list that went in.
    unsigned corner = 0;
    for (unsigned f = 0; f < grid->mNumFaces; ++f) {
        QCOMPARE(grid->mFaces[f].mNumIndices, 4u);
        for (unsigned k = 0; k < 4; ++k, ++corner) {
            const std::int32_t raw = g.PolygonVertexIndex[corner];
            // Undoes the end mark of a polygon: corner 3 of the first quad is stored as -11 and
            // means vertex 10.
            const std::size_t v = std::size_t(raw < 0 ? ~raw : raw);
            const unsigned i = grid->mFaces[f].mIndices[k];
            QCOMPARE(double(grid->mVertices[i].x), g.Vertices[3 * v]);
            QCOMPARE(double(grid->mVertices[i].z), g.Vertices[3 * v + 2]);
            QVERIFY(std::fabs(grid->mTextureCoords[1][i].x - g.UVSets[1].Values[2 * v]) < 1e-6);
            QVERIFY(std::fabs(grid->mColors[0][i].r - g.Colors[4 * v]) < 1e-6);
            QCOMPARE(double(grid->mNormals[i].z), 1.0);
            QCOMPARE(grid->mVertices[i], gridText->mVertices[i]);
        }
    }
    // Bones and weights per source vertex, equal in both forms and to the input.
    for (const aiMesh *m : {grid, gridText}) {
        QCOMPARE(m->mNumBones, 2u);
        std::map<std::string, std::map<int, double>> weights;
        for (unsigned b = 0; b < m->mNumBones; ++b)
            for (unsigned k = 0; k < m->mBones[b]->mNumWeights; ++k) {
                const aiVector3D &p = m->mVertices[m->mBones[b]->mWeights[k].mVertexId];
                // assimp has split the vertices by corner, so the source vertex is recovered from
                // the position: x = 7, y = 5 gives 57. Copies of one vertex write to the same
                // entry.
                const int v = int(std::lround(p.y)) * 10 + int(std::lround(p.x));
                weights[m->mBones[b]->mName.C_Str()][v] = m->mBones[b]->mWeights[k].mWeight;
            }
        // Looks up each influence that went in. One that got lost reads as 0 from the map, and
        // since no influence is zero, the comparison fails.
        for (const SkinInfluence &influence : in.influences[0])
            QVERIFY(std::fabs(weights[influence.BoneIndex == 0 ? "Hip" : "Spine"][influence.VertexIndex] -
                              influence.Weight) < 1e-6);
    }
    // Materials and the diffuse texture.
    const aiMaterial *skin = binary->mMaterials[grid->mMaterialIndex];
    QCOMPARE(QString(skin->GetName().C_Str()), QStringLiteral("Skin"));
    aiColor3D diffuse;
    QCOMPARE(skin->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse), aiReturn_SUCCESS);
    QCOMPARE(diffuse.g, 0.5f);
    aiString texture;
    QCOMPARE(skin->GetTexture(aiTextureType_DIFFUSE, 0, &texture), aiReturn_SUCCESS);
    QCOMPARE(QString(texture.C_Str()), QStringLiteral("skin.png"));  // assimp takes the relative name
    aiString textTexture;
    QCOMPARE(text->mMaterials[gridText->mMaterialIndex]->GetTexture(aiTextureType_DIFFUSE, 0, &textTexture),
             aiReturn_SUCCESS);
    QCOMPARE(QString(textTexture.C_Str()), QString(texture.C_Str()));
    const aiMesh *prop = meshNamed(binary, "Prop");
    QVERIFY(prop);
    QCOMPARE(QString(binary->mMaterials[prop->mMaterialIndex]->GetName().C_Str()), QStringLiteral("Metal"));
    // The skeleton.
    const aiNode *spine = binary->mRootNode->FindNode("Spine");
    // Only the beginning of the parent's name is compared, which allows for a suffix that assimp
    // may add to nodes it inserts.
    QVERIFY(spine && spine->mParent && QString(spine->mParent->mName.C_Str()).startsWith(QStringLiteral("Hip")));
}

void TestFbxBinary::arraysOfManyBlocksReadBackInAssimpAndBlender()
{
    // A grid whose every array spans several deflate blocks (positions,
    // and normals 4 blocks, colours 5, the polygon index 4), as real
    // readers inflate it: assimp corner by corner, Blender by its counts.
    const int side = 200;
    // 40000 vertices and 79202 triangles. Positions and normals take 960000 bytes each, the
    // colours 1280000 and the corner list 950424.
    Scene::Mesh m;
    m.Index = 0;
    m.Name = QStringLiteral("Grid");
    for (int v = 0; v < side * side; ++v) {
        const double x = v % side, y = v / side;
        m.Positions.insert(m.Positions.end(), {x, y, std::sin(x * 0.05) * std::cos(y * 0.07) * 8});
        // Divided by their length, the normals have length 1. They vary from vertex to vertex, so
        // a block put in the wrong place shows.
        const double nx = -0.2 * std::cos(x * 0.05), ny = 0.26 * std::sin(y * 0.07),
                     len = std::sqrt(nx * nx + ny * ny + 1);
        m.Normals.insert(m.Normals.end(), {nx / len, ny / len, 1 / len});
        m.Colors.insert(m.Colors.end(), {x / side, y / side, 0.5, 1});
    }
    Scene::UVSet uv;
    uv.Label = QStringLiteral("UVMap");
    for (int v = 0; v < side * side; ++v)
        uv.Values.insert(uv.Values.end(), {double(v % side) / (side - 1), double(v / side) / (side - 1)});
    m.UVSets = {uv};
    m.FaceSize = 3;
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            // One row is 200 vertices, so the first quad gives 0, 1, 201 and 0, 201, 200.
            const int a = y * side + x;
            m.FaceVertices.insert(m.FaceVertices.end(), {a, a + 1, a + side + 1, a, a + side + 1, a + side});
        }
    m.UsedMaterials = {0};
    m.AllSameMaterial = true;
    // Guards the test's purpose: if the block size were raised, the arrays might fit into one
    // block, and the test would pass without covering the joins between blocks.
    QVERIFY(m.Positions.size() * 8 > 3 * kDeflateBlock && m.FaceVertices.size() * 4 > 2 * kDeflateBlock);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.fbx"));
    {
        FbxSceneSink sink(path, [](const QString &p, int axis, int unit, bool skeleton, bool deformers,
                                   bool textures) -> std::unique_ptr<CFbxBuilderBase> {
            return std::make_unique<CBinaryFbxBuilder>(p, axis, unit, skeleton, deformers, textures);
        });
        Scene::SceneInfo info = scenetest::sceneInfo(QString(), QString(), false);
        info.MeshCount = 1;
        QVERIFY(scenetest::runSink(sink, info, {m}));
    }
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(path.toStdString(), 0);
    QVERIFY2(scene, importer.GetErrorString());
    const aiMesh *grid = meshNamed(scene, "Grid");
    QVERIFY(grid);
    const unsigned triangles = unsigned(m.FaceVertices.size() / 3);
    QCOMPARE(grid->mNumFaces, triangles);
    QVERIFY(grid->HasNormals() && grid->HasTextureCoords(0) && grid->HasVertexColors(0));
    for (unsigned f = 0; f < grid->mNumFaces; ++f) {
        QCOMPARE(grid->mFaces[f].mNumIndices, 3u);
        for (unsigned k = 0; k < 3; ++k) {
            const std::size_t v = std::size_t(m.FaceVertices[3 * f + k]);
            const unsigned i = grid->mFaces[f].mIndices[k];
            // assimp keeps single precision.
            for (unsigned c = 0; c < 3; ++c) {
                // Coordinates go up to 199, where neighbouring single-precision values lie about
                // 0.000015 apart, hence the wider tolerance. Normals, UVs and colours don't exceed
                // 1 and allow a tighter one.
                QVERIFY(std::fabs(grid->mVertices[i][c] - m.Positions[3 * v + c]) < 1e-4);
                QVERIFY(std::fabs(grid->mNormals[i][c] - m.Normals[3 * v + c]) < 1e-6);
            }
            QVERIFY(std::fabs(grid->mTextureCoords[0][i].x - m.UVSets[0].Values[2 * v]) < 1e-6);
            QVERIFY(std::fabs(grid->mColors[0][i].g - m.Colors[4 * v + 1]) < 1e-6);
        }
    }

    // Comes after the checks with assimp, so these run on every machine; without Blender the test
    // is then reported as skipped, not passed.
    if (QStandardPaths::findExecutable(QStringLiteral("blender")).isEmpty())
        QSKIP("blender is not installed");
    QString failure;
    const std::optional<readers::BlenderCounts> counts = readers::blenderImport(path, &failure);
    QVERIFY2(counts, qPrintable(failure));
    QCOMPARE(counts->meshes, 1);
    // Blender keeps the shared vertices, so it counts the 40000 of the grid and not the 237606
    // corners that assimp makes of them.
    QCOMPARE(counts->vertices, side * side);
    QCOMPARE(counts->polygons, int(triangles));
}

void TestFbxBinary::truncatedFilesAreRejectedByTheReader()
{
    // The reader in this test is strict enough to catch a damaged layout:
    // every cut of a real file is refused, none crashes it.
    QTemporaryDir dir;
    QString textPath;
    const QString path = writeBoth(dir, &textPath);
    QVERIFY(!path.isEmpty());
    const QByteArray bytes = fbxtest::readAll(path);
    // About a hundred cuts spread evenly over the file, starting with an empty one. The full
    // length is never reached, so no part is a valid file, and the step is at least 1 even for a
    // tiny file.
    for (int cut = 0; cut < bytes.size(); cut += std::max(1, bytes.size() / 97)) {
        const QByteArray part = bytes.left(cut);
        // `part` is a named variable because the reader keeps only a reference to it.
        RecordReader reader(part);
        std::vector<Record> top;
        QString error;
        QVERIFY2(!reader.read(&top, &error), qPrintable(QString::number(cut)));
    }
}

void TestFbxBinary::cannotCreateReportsFalse()
{
    QTemporaryDir dir;
    CBinaryFbxBuilder builder(dir.filePath(QStringLiteral("missing/folder/x.fbx")), 4, 1, false, false, false);
    // The folder does not exist, so the file can't be created. EndDocument() after a failed begin
    // has to answer false as well, so a caller that checks only the last result still learns of
    // the failure.
    QVERIFY(!builder.BeginDocument());
    QVERIFY(!builder.EndDocument());
}

void TestFbxBinary::blenderImportsTheBinary()
{
    if (QStandardPaths::findExecutable(QStringLiteral("blender")).isEmpty())
        QSKIP("blender is not installed");
    QTemporaryDir dir;
    QString textPath;
    const QString path = writeBoth(dir, &textPath);
    QVERIFY(!path.isEmpty());
    QString failure;
    const std::optional<readers::BlenderCounts> counts = readers::blenderImport(path, &failure);
    QVERIFY2(counts, qPrintable(failure));
    QCOMPARE(counts->meshes, 2);
    // The grid's 100 vertices and the triangle's 3, stored once each although their corners are
    // shared. The 81 quads remain quads, which gives 82 polygons with the triangle.
    QCOMPARE(counts->vertices, 100 + 3);
    QCOMPARE(counts->polygons, 81 + 1);
    QCOMPARE(counts->bones, 2);
    // All vertices carry a weight: those of the grid from one or both bones, those of the triangle
    // from Spine.
    QCOMPARE(counts->weighted, 100 + 3);
    QCOMPARE(counts->materials, QStringLiteral("Metal,Skin"));
}

// Runs the tests without a window system, so they also work on a machine with no display. The
// include below brings in the code moc makes for the test class, which is needed because the class
// is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestFbxBinary)
#include "test_fbx_binary.moc"
