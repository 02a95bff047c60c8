/*
 * Turns scene transforms, polygon meshes, skin influences, colours and image headers into the
 * forms a glTF export takes. Polygons become triangle fans handed to a callback in blocks. For a
 * mesh of several materials, primitiveVertices gives each material its own vertex list, and
 * primitiveTrianglesInBlocks renumbers the fans to match it. These walks read face offsets and
 * vertex numbers as they stand, so firstIndexOutOfRange must have passed for the same vertex count
 * first. Influences are grouped by vertex and cut down to eight normalized joint slots. No
 * function keeps state between calls; primitiveTrianglesInBlocks merely reuses a table its caller
 * holds.
 */
#include "gltf/gltf_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Gltf {

namespace {

using V3 = std::array<double, 3>;

V3 cross(const V3 &a, const V3 &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const V3 &a, const V3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double length(const V3 &a) { return std::sqrt(dot(a, a)); }

bool finite(double v) { return std::isfinite(v); }

template <typename T>
void release(std::vector<T> &v)
{
    // Swapping with an empty temporary gives the memory back at once; clear() would keep the
    // capacity.
    std::vector<T>().swap(v);
}

// A positive weight as a finite float (a huge one saturates).
float safeWeight(double v)
{
    // The cap comes before the cast because converting a double beyond float's range is undefined
    // behaviour.
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::min(v, kMax));
}

// Quaternion (x, y, z, w) of a rotation matrix given by its columns.
std::array<double, 4> quaternionOfColumns(const V3 &c0, const V3 &c1, const V3 &c2)
{
    // m[r][c]: row r of column c.
    const double m00 = c0[0], m10 = c0[1], m20 = c0[2];
    const double m01 = c1[0], m11 = c1[1], m21 = c1[2];
    const double m02 = c2[0], m12 = c2[1], m22 = c2[2];
    std::array<double, 4> q{0, 0, 0, 1};
    // Each branch takes the root for a component that is not near zero, so the divisions by s stay
    // well conditioned; s is four times that component. The identity has trace 3, s = 4 and w = 1.
    // Half a turn about X has trace -1, takes the m00 branch with s = 4 and gives (1, 0, 0, 0).
    const double trace = m00 + m11 + m22;
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
    } else if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
        q = {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
    }
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Written as a negation so that a NaN norm also ends in the identity.
    if (!(n > 0) || !finite(n))
        return {0, 0, 0, 1};
    for (double &v : q)
        v /= n;
    // One of the two equal quaternions, with w >= 0.
    if (q[3] < 0)
        for (double &v : q)
            v = -v;
    return q;
}

}  // namespace

// Splits a column-major matrix (translation in elements 12 to 14) into translation, rotation and
// scale. Scale is the length of each column, and the rotation comes from the columns made unit
// length. Shear has no place in the result and is not reported.
Trs decomposeMatrix(const Scene::Matrix4 &m)
{
    Trs trs;
    for (std::size_t i = 0; i < 3; ++i)
        trs.Translation[i] = finite(m[12 + i]) ? m[12 + i] : 0.0;

    std::array<V3, 3> axes;
    std::array<bool, 3> valid{};
    for (std::size_t c = 0; c < 3; ++c) {
        V3 axis{m[4 * c], m[4 * c + 1], m[4 * c + 2]};
        const double len = length(axis);
        // A column this short, or one that is not finite, has no usable direction: its scale
        // becomes 0 and the axis is left to be rebuilt below.
        if (len > 1e-12 && finite(len)) {
            trs.Scale[c] = len;
            for (double &v : axis)
                v /= len;
            valid[c] = true;
        } else {
            trs.Scale[c] = 0.0;
        }
        axes[c] = axis;
    }
    // An axis scaled to nothing is completed from the other two.
    const int validCount = int(valid[0]) + int(valid[1]) + int(valid[2]);
    if (validCount < 2)
        return trs;  // no rotation can be told
    if (validCount == 2) {
        // Taking the two others in cyclic order makes the completed frame right-handed: a missing
        // Y is Z cross X. The mirror test below therefore does not fire for it.
        const std::size_t missing = !valid[0] ? 0 : !valid[1] ? 1 : 2;
        const V3 &a = axes[(missing + 1) % 3];
        const V3 &b = axes[(missing + 2) % 3];
        axes[missing] = cross(a, b);
        const double len = length(axes[missing]);
        // Two parallel axes span no plane, so the rotation keeps its default while the scales
        // already found stay.
        if (!(len > 1e-12))
            return trs;
        for (double &v : axes[missing])
            v /= len;
    }
    // A quaternion cannot hold a mirror image, so a left-handed frame is mirrored into the X
    // scale. For diag(1, -1, 1) the scale becomes (-1, 1, 1) and the rotation half a turn about Z,
    // whose product is the same matrix.
    if (dot(axes[0], cross(axes[1], axes[2])) < 0) {
        trs.Scale[0] = -trs.Scale[0];
        for (double &v : axes[0])
            v = -v;
    }
    trs.Rotation = quaternionOfColumns(axes[0], axes[1], axes[2]);
    return trs;
}

std::array<double, 4> quaternionFromEulerXYZ(const Scene::Vector3 &degrees)
{
    // Degrees to half the angle in radians, as quaternions need: 90 degrees gives pi / 4.
    constexpr double kHalfRadians = 3.14159265358979323846 / 360.0;
    std::array<double, 3> s{}, c{};
    for (std::size_t i = 0; i < 3; ++i) {
        const double a = finite(degrees[i]) ? degrees[i] * kHalfRadians : 0.0;
        s[i] = std::sin(a);
        c[i] = std::cos(a);
    }
    // qz * qy * qx: X applied first.
    const double x = s[0] * c[1] * c[2] - c[0] * s[1] * s[2];
    const double y = c[0] * s[1] * c[2] + s[0] * c[1] * s[2];
    const double z = c[0] * c[1] * s[2] - s[0] * s[1] * c[2];
    const double w = c[0] * c[1] * c[2] + s[0] * s[1] * s[2];
    std::array<double, 4> q{x, y, z, w};
    // Both signs mean the same rotation; w >= 0 is kept as in quaternionOfColumns. For 270 degrees
    // about X, (0.707, 0, 0, -0.707) becomes (-0.707, 0, 0, 0.707).
    if (q[3] < 0)
        for (double &v : q)
            v = -v;
    return q;
}

std::optional<std::int64_t> firstIndexOutOfRange(const Scene::Mesh &mesh, bool *badRange)
{
    return firstIndexOutOfRange(mesh, mesh.vertexCount(), badRange);
}

// Returns the first vertex number outside 0 to vertexCount - 1. An empty result means success only
// while *badRange is false, so callers must look at both.
std::optional<std::int64_t> firstIndexOutOfRange(const Scene::Mesh &mesh, std::size_t vertexCount, bool *badRange)
{
    *badRange = false;
    const std::int64_t vertices = static_cast<std::int64_t>(vertexCount);
    const std::size_t faces = mesh.polygonCount();
    // Without a fixed face size, faces are delimited by FaceStarts, which needs one entry more
    // than there are faces. Starts may repeat (an empty face) but not fall or pass the end of
    // FaceVertices; beginning at 0 also rules out negative ones.
    if (faces > 0 && mesh.FaceSize <= 0) {
        std::int64_t previous = 0;
        for (std::size_t f = 0; f <= faces; ++f) {
            const std::int64_t start = mesh.FaceStarts[f];
            if (start < previous || static_cast<std::uint64_t>(start) > mesh.FaceVertices.size()) {
                *badRange = true;
                return std::nullopt;
            }
            previous = start;
        }
    }
    for (const std::int32_t index : mesh.FaceVertices)
        if (index < 0 || index >= vertices)
            return index;
    return std::nullopt;
}

// Counts what fanTrianglesInBlocks emits for the same arguments: a face of n corners gives n - 2
// triangles, so a quad adds 6 indices and a face below three corners none. Without one material
// per face, `material` is ignored and all faces count.
std::size_t fanIndexCount(const Scene::Mesh &mesh, int material)
{
    const std::size_t faces = mesh.polygonCount();
    const bool perFace = mesh.FaceMaterials.size() == faces;
    std::size_t count = 0;
    for (std::size_t f = 0; f < faces; ++f) {
        if (perFace && mesh.FaceMaterials[f] != material)
            continue;
        const std::int64_t n = mesh.faceSize(f);
        if (n >= 3)
            count += static_cast<std::size_t>(n - 2) * 3;
    }
    return count;
}

// Calls `emit` with whole triangles, in face order, and stops with false as soon as it returns
// false. The pointer is good only during the call, since the block is refilled. Nothing to emit
// means no call and a result of true.
bool fanTrianglesInBlocks(const Scene::Mesh &mesh, int material, std::size_t blockIndices,
                          const std::function<bool(const std::uint32_t *, std::size_t)> &emit)
{
    // Rounded down to whole triangles, at least one: 10 becomes 9 and 2 becomes 3. The fill loop
    // relies on this to find room for three indices whenever the block is not full.
    blockIndices = std::max<std::size_t>(3, blockIndices / 3 * 3);
    const std::size_t faces = mesh.polygonCount();
    const bool perFace = mesh.FaceMaterials.size() == faces;
    if (mesh.FaceSize == 3 && !perFace) {
        // Triangles of one material are their own indices, handed on where
        // they lie (an index read as unsigned is the value the cast below
        // gives).
        const auto *indices = reinterpret_cast<const std::uint32_t *>(mesh.FaceVertices.data());
        const std::size_t count = faces * 3;
        for (std::size_t at = 0; at < count; at += blockIndices)
            if (!emit(indices + at, std::min(blockIndices, count - at)))
                return false;
        return true;
    }
    std::vector<std::uint32_t> block(blockIndices);
    std::size_t used = 0;
    for (std::size_t f = 0; f < faces; ++f) {
        if (perFace && mesh.FaceMaterials[f] != material)
            continue;
        const auto begin = static_cast<std::size_t>(mesh.faceStart(f));
        const auto end = static_cast<std::size_t>(mesh.faceEnd(f));
        if (end < begin + 3)
            continue;
        const auto first = static_cast<std::uint32_t>(mesh.FaceVertices[begin]);
        // The fan turns about the face's first corner, keeping its winding: a quad a b c d gives a
        // b c and a c d.
        for (std::size_t i = begin + 1; i + 1 < end; ++i) {
            if (used == blockIndices) {
                if (!emit(block.data(), used))
                    return false;
                used = 0;
            }
            block[used] = first;
            block[used + 1] = static_cast<std::uint32_t>(mesh.FaceVertices[i]);
            block[used + 2] = static_cast<std::uint32_t>(mesh.FaceVertices[i + 1]);
            used += 3;
        }
    }
    return used == 0 || emit(block.data(), used);
}

std::vector<std::uint32_t> fanTriangles(const Scene::Mesh &mesh, int material)
{
    std::vector<std::uint32_t> triangles;
    triangles.reserve(fanIndexCount(mesh, material));
    // Blocks of 12288 indices, 4096 triangles each; the callback never refuses, so the result
    // needs no check.
    fanTrianglesInBlocks(mesh, material, std::size_t(3) << 12, [&](const std::uint32_t *block, std::size_t n) {
        triangles.insert(triangles.end(), block, block + n);
        return true;
    });
    return triangles;
}

// Lists, for each material with triangles, the source vertices it uses in order of first use; a
// vertex shared by two materials appears in both lists. The result stays empty when fewer than two
// materials have triangles, as the mesh then needs no splitting.
PrimitiveVertices primitiveVertices(const Scene::Mesh &mesh, std::size_t vertexCount)
{
    PrimitiveVertices out;
    const std::vector<int> materials = faceMaterialsUsed(mesh);
    if (materials.size() < 2)
        return out;
    const std::size_t faces = mesh.polygonCount();
    // The faces of each material in their order, by one counting pass.
    std::vector<std::size_t> start(materials.size() + 1, 0);
    const auto slotOf = [&](std::int32_t material) {
        return static_cast<std::size_t>(std::lower_bound(materials.begin(), materials.end(), material) -
                                        materials.begin());
    };
    std::vector<std::uint32_t> slot(faces);
    for (std::size_t f = 0; f < faces; ++f) {
        // Two or more materials can only come from a FaceMaterials entry per face, so this index
        // is in range.
        slot[f] = static_cast<std::uint32_t>(slotOf(mesh.FaceMaterials[f]));
        // Counted one slot ahead, so that the running sum below turns counts into start positions.
        // Faces with materials 5, 2, 5 give {0, 1, 2}, then {0, 1, 3}, and the face order 1, 0, 2.
        if (mesh.faceSize(f) >= 3)
            ++start[slot[f] + 1];
    }
    std::size_t withTriangles = 0;
    for (std::size_t m = 0; m < materials.size(); ++m)
        withTriangles += start[m + 1] > 0;
    if (withTriangles < 2)
        return out;
    for (std::size_t m = 0; m < materials.size(); ++m)
        start[m + 1] += start[m];
    std::vector<std::uint32_t> order(start.back());
    {
        std::vector<std::size_t> next(start.begin(), start.end() - 1);
        for (std::size_t f = 0; f < faces; ++f)
            if (mesh.faceSize(f) >= 3)
                order[next[slot[f]]++] = static_cast<std::uint32_t>(f);
    }
    // Freed before the stamp table is allocated, to hold down the peak on large meshes.
    release(slot);

    // Each vertex stamped with the last primitive that took it.
    std::vector<std::uint32_t> stamp(vertexCount, 0);
    for (std::size_t m = 0; m < materials.size(); ++m) {
        if (start[m] == start[m + 1])
            continue;
        out.Materials.push_back(materials[m]);
        out.First.push_back(out.Source.size());
        // Taken after the push, so marks begin at 1 and the stamps' initial 0 means untaken. A new
        // mark for each primitive saves clearing the table between them.
        const auto mark = static_cast<std::uint32_t>(out.Materials.size());
        for (std::size_t k = start[m]; k < start[m + 1]; ++k) {
            const std::size_t f = order[k];
            const auto begin = static_cast<std::size_t>(mesh.faceStart(f));
            const auto end = static_cast<std::size_t>(mesh.faceEnd(f));
            for (std::size_t c = begin; c < end; ++c) {
                // Every index must be from 0 to vertexCount - 1 here, since it addresses the stamp
                // table directly.
                const auto v = static_cast<std::size_t>(mesh.FaceVertices[c]);
                if (stamp[v] != mark) {
                    stamp[v] = mark;
                    out.Source.push_back(static_cast<std::uint32_t>(v));
                }
            }
        }
    }
    // The closing entry: primitive p owns Source from First[p] up to First[p + 1], the last one
    // included.
    out.First.push_back(out.Source.size());
    return out;
}

// Emits primitive p's triangles numbered within its own vertex list. `vertices` must come from
// this same mesh. A p past the last primitive emits nothing and counts as success.
bool primitiveTrianglesInBlocks(const Scene::Mesh &mesh, const PrimitiveVertices &vertices, std::size_t p,
                                std::vector<std::uint32_t> &local, std::size_t blockIndices,
                                const std::function<bool(const std::uint32_t *, std::size_t)> &emit)
{
    if (p >= vertices.primitiveCount())
        return true;
    std::size_t need = 0;
    for (std::size_t i = vertices.First[p]; i < vertices.First[p + 1]; ++i)
        need = std::max<std::size_t>(need, std::size_t(vertices.Source[i]) + 1);
    // The table only grows, so one table serves all primitives without a new allocation for each.
    if (local.size() < need)
        local.resize(need);
    // Entries of earlier primitives stay behind, but each corner of this material's triangles is
    // in its Source list and so is overwritten here before it is read. With Source 7, 2, 9, the
    // triangle 7 2 9 becomes 0 1 2.
    for (std::size_t i = vertices.First[p]; i < vertices.First[p + 1]; ++i)
        local[vertices.Source[i]] = static_cast<std::uint32_t>(i - vertices.First[p]);
    std::vector<std::uint32_t> renumbered;
    return fanTrianglesInBlocks(mesh, vertices.Materials[p], blockIndices,
                                [&](const std::uint32_t *block, std::size_t n) {
                                    renumbered.resize(n);
                                    for (std::size_t i = 0; i < n; ++i)
                                        renumbered[i] = local[block[i]];
                                    return emit(renumbered.data(), n);
                                });
}

// The distinct materials in ascending order, which primitiveVertices needs for its binary search.
// A mesh without one material per face gives the single entry -1, a mesh without faces none.
std::vector<int> faceMaterialsUsed(const Scene::Mesh &mesh)
{
    const std::size_t faces = mesh.polygonCount();
    if (faces == 0)
        return {};
    if (mesh.FaceMaterials.size() != faces)
        return {-1};
    std::vector<int> used;
    int last = mesh.FaceMaterials.front();
    used.push_back(last);
    for (const std::int32_t m : mesh.FaceMaterials) {
        // Faces of one material tend to lie together, so the linear search runs only where the
        // material changes.
        if (m == last)
            continue;
        last = m;
        if (std::find(used.begin(), used.end(), m) == used.end())
            used.push_back(m);
    }
    std::sort(used.begin(), used.end());
    return used;
}

// Fills eight slots at j and w, strongest first, with weights scaled to sum to 1. Returns how many
// slots are in use, 0 when no influence was usable.
std::size_t vertexJoints(const Scene::Influence *begin, const Scene::Influence *end,
                         const std::vector<int> &jointOfBone, std::uint16_t *j, float *w)
{
    constexpr std::size_t kSlots = 8;
    std::fill(j, j + kSlots, std::uint16_t(0));
    std::fill(w, w + kSlots, 0.0f);
    std::size_t n = 0;
    for (const Scene::Influence *in = begin; in != end; ++in) {
        const Scene::Influence &influence = *in;
        if (influence.Bone < 0 || static_cast<std::size_t>(influence.Bone) >= jointOfBone.size())
            continue;
        const int joint = jointOfBone[static_cast<std::size_t>(influence.Bone)];
        // Drops bones without a joint, joints that do not fit 16 bits, and weights that are zero,
        // negative, NaN or infinite.
        if (joint < 0 || joint > 0xFFFF || !(influence.Weight > 0) || !finite(influence.Weight))
            continue;
        // The same joint twice (a list not merged per bone) adds up.
        float weight = safeWeight(influence.Weight);
        for (std::size_t k = 0; k < n; ++k)
            if (j[k] == joint) {
                weight = safeWeight(double(weight) + w[k]);
                // The old entry is taken out and inserted again with the sum, since it may now
                // rank higher: 0.5, 0.3 with 0.4 more for the second becomes 0.7, 0.5.
                for (std::size_t m = k; m + 1 < n; ++m) {
                    j[m] = j[m + 1];
                    w[m] = w[m + 1];
                }
                --n;
                j[n] = 0;
                w[n] = 0.0f;
                break;
            }
        // Insert by descending weight; the weakest falls off past eight.
        std::size_t at = 0;
        // Equal weights keep their order of arrival. Inserting 0.4 into 0.5, 0.3 stops at slot 1
        // and gives 0.5, 0.4, 0.3.
        while (at < n && w[at] >= weight)
            ++at;
        if (at >= kSlots)
            continue;
        const std::size_t last = std::min(n, kSlots - 1);
        for (std::size_t m = last; m > at; --m) {
            j[m] = j[m - 1];
            w[m] = w[m - 1];
        }
        j[at] = static_cast<std::uint16_t>(joint);
        w[at] = weight;
        n = std::min(n + 1, kSlots);
    }

    // Weights must still sum to 1, so a vertex without influences hangs fully on joint 0; the
    // result 0 lets the caller tell it apart.
    if (n == 0) {
        j[0] = 0;
        w[0] = 1.0f;
        return 0;
    }
    // Summed in double, where even eight saturated float weights do not overflow.
    double sum = 0;
    for (std::size_t k = 0; k < n; ++k)
        sum += w[k];
    // Float weights; the strongest takes what rounding leaves, so the
    // float32 sum is 1.
    float rest = 0.0f;
    // Runs from the weakest slot down to slot 1, leaving slot 0 for the remainder: 2, 1, 1 gives
    // 0.25, 0.25 and then 0.5.
    for (std::size_t k = n; k-- > 1;) {
        w[k] = static_cast<float>(w[k] / sum);
        rest += w[k];
    }
    w[0] = 1.0f - rest;
    return n;
}

JointSets jointSets(const std::vector<Scene::Influence> &influences, std::size_t vertexCount,
                    const std::vector<int> &jointOfBone)
{
    constexpr std::size_t kSlots = 8;
    JointSets sets;
    sets.Joints.assign(vertexCount * kSlots, 0);
    sets.Weights.assign(vertexCount * kSlots, 0.0f);
    // Each vertex's influences together, in the order given.
    const auto byVertex = [](const Scene::Influence &a, const Scene::Influence &b) { return a.Vertex < b.Vertex; };
    std::vector<Scene::Influence> sorted;
    const std::vector<Scene::Influence> *list = &influences;
    // The copy is made only for an unsorted list; the stable sort keeps the given order within a
    // vertex, which decides between equal weights.
    if (!std::is_sorted(influences.begin(), influences.end(), byVertex)) {
        sorted = influences;
        std::stable_sort(sorted.begin(), sorted.end(), byVertex);
        list = &sorted;
    }
    const Scene::Influence *in = list->data();
    const Scene::Influence *const end = in + list->size();
    // Negative vertex numbers sort first and must be passed over, or the walk below would never
    // get beyond them.
    while (in != end && in->Vertex < 0)
        ++in;
    for (std::size_t v = 0; v < vertexCount; ++v) {
        const Scene::Influence *group = in;
        // A vertex without influences gets an empty group and leaves `in` waiting for a later
        // vertex. Entries past vertexCount are never reached.
        while (in != end && static_cast<std::size_t>(in->Vertex) == v)
            ++in;
        // More than four joints on any one vertex calls for the second set of four for the whole
        // mesh.
        if (vertexJoints(group, in, jointOfBone, &sets.Joints[v * kSlots], &sets.Weights[v * kSlots]) > 4)
            sets.TwoSets = true;
    }
    return sets;
}

double linearFromSrgb(double value)
{
    // Written as a negation so that NaN gives 0 as well.
    if (!(value > 0))
        return 0.0;
    if (value >= 1)
        return 1.0;
    // The sRGB curve: linear near black, a power above. 0.04 gives about 0.0031 and 0.5 about
    // 0.214.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

std::string imageMimeType(const QByteArray &head)
{
    static const char kPng[] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (head.size() >= 8 && std::equal(kPng, kPng + 8, head.constData()))
        return "image/png";
    // The casts matter where char is signed: the byte 0xFF would read as -1 and not match.
    if (head.size() >= 3 && static_cast<unsigned char>(head[0]) == 0xFF &&
        static_cast<unsigned char>(head[1]) == 0xD8 && static_cast<unsigned char>(head[2]) == 0xFF)
        return "image/jpeg";
    return std::string();
}

}  // namespace Gltf
