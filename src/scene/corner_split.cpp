#include "scene/corner_split.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Scene {

namespace {

// One attribute as the split sees it.
struct Stream {
    std::vector<double> *Values = nullptr;
    AttributeMap *Map = nullptr;
    std::size_t Components = 0;

    const double *at(std::size_t corner, std::int32_t vertex) const
    {
        return Values->data() + Map->valueOf(corner, vertex) * Components;
    }
};

// The values fit the mapping for `corners` corners of `vertices` vertices.
bool fits(const Stream &s, std::size_t corners, std::size_t vertices)
{
    if (s.Values->empty())
        return true;
    const std::size_t count = s.Values->size() / s.Components;
    if (s.Values->size() % s.Components != 0)
        return false;
    switch (s.Map->Kind) {
    case Mapping::PerVertex: return count >= vertices;
    case Mapping::PerCorner: return count >= corners;
    case Mapping::Indexed:
        if (s.Map->Indices.size() < corners)
            return false;
        for (std::size_t c = 0; c < corners; ++c)
            if (s.Map->Indices[c] < 0 || static_cast<std::size_t>(s.Map->Indices[c]) >= count)
                return false;
        return true;
    }
    return false;
}

}  // namespace

std::size_t splitCornerAttributes(Mesh &mesh)
{
    const std::size_t vertices = mesh.vertexCount();
    if (!mesh.hasCornerAttributes())
        return vertices;
    const std::size_t corners = mesh.FaceVertices.size();

    std::vector<Stream> streams = {
        {&mesh.Normals, &mesh.NormalsMap, 3},
        {&mesh.Tangents, &mesh.TangentsMap, 3},
        {&mesh.Binormals, &mesh.BinormalsMap, 3},
        {&mesh.Colors, &mesh.ColorsMap, 4},
    };
    for (UVSet &set : mesh.UVSets)
        streams.push_back({&set.Values, &set.Map, 2});
    for (Stream &s : streams)
        if (!fits(s, corners, vertices)) {
            std::vector<double>().swap(*s.Values);
            *s.Map = AttributeMap();
        }
    // Only the attributes stored per corner tell copies apart.
    std::vector<const Stream *> cornerStreams;
    for (const Stream &s : streams)
        if (!s.Values->empty() && !s.Map->perVertex())
            cornerStreams.push_back(&s);

    // Copies of each vertex as a chain: first[v] -> next[copy] -> ..., each
    // copy remembering the corner it was made for.
    constexpr std::int32_t kNone = -1;
    std::vector<std::int32_t> first(vertices, kNone);
    std::vector<std::int32_t> next;
    std::vector<std::size_t> originCorner;
    std::vector<std::int32_t> originVertex;
    next.reserve(vertices);
    originCorner.reserve(vertices);
    originVertex.reserve(vertices);
    std::vector<std::int32_t> faces(corners);
    const auto sameValues = [&](std::size_t a, std::size_t b, std::int32_t v) {
        for (const Stream *s : cornerStreams)
            if (std::memcmp(s->at(a, v), s->at(b, v), s->Components * sizeof(double)) != 0)
                return false;
        return true;
    };
    for (std::size_t c = 0; c < corners; ++c) {
        const std::int32_t v = mesh.FaceVertices[c];
        if (v < 0 || static_cast<std::size_t>(v) >= vertices) {
            faces[c] = v;  // out of range: the writer refuses the mesh
            continue;
        }
        std::int32_t copy = first[static_cast<std::size_t>(v)];
        std::int32_t last = kNone;
        while (copy != kNone && !sameValues(originCorner[static_cast<std::size_t>(copy)], c, v)) {
            last = copy;
            copy = next[static_cast<std::size_t>(copy)];
        }
        if (copy == kNone) {
            if (originCorner.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
                return vertices;  // cannot be numbered; nothing changed yet
            copy = static_cast<std::int32_t>(originCorner.size());
            originCorner.push_back(c);
            originVertex.push_back(v);
            next.push_back(kNone);
            if (last == kNone)
                first[static_cast<std::size_t>(v)] = copy;
            else
                next[static_cast<std::size_t>(last)] = copy;
        }
        faces[c] = copy;
    }
    const std::size_t copies = originCorner.size();

    // The arrays of the copies.
    const auto gather = [&](const std::vector<double> &from, std::size_t components, auto valueOf) {
        std::vector<double> out(copies * components);
        for (std::size_t k = 0; k < copies; ++k) {
            const double *src = from.data() + valueOf(k) * components;
            std::copy(src, src + components, out.data() + k * components);
        }
        return out;
    };
    mesh.Positions = gather(mesh.Positions, 3, [&](std::size_t k) { return static_cast<std::size_t>(originVertex[k]); });
    for (Stream &s : streams) {
        if (s.Values->empty())
            continue;
        *s.Values = gather(*s.Values, s.Components, [&](std::size_t k) {
            return s.Map->valueOf(originCorner[k], originVertex[k]);
        });
        *s.Map = AttributeMap();
    }
    mesh.FaceVertices = std::move(faces);

    // Every copy carries its vertex's influences (sorted by vertex, then bone).
    if (!mesh.Influences.empty()) {
        std::vector<Influence> in = std::move(mesh.Influences);
        std::stable_sort(in.begin(), in.end(), [](const Influence &a, const Influence &b) {
            return a.Vertex != b.Vertex ? a.Vertex < b.Vertex : a.Bone < b.Bone;
        });
        std::vector<std::size_t> start(vertices + 1, 0);
        for (const Influence &i : in)
            if (i.Vertex >= 0 && static_cast<std::size_t>(i.Vertex) < vertices)
                ++start[static_cast<std::size_t>(i.Vertex) + 1];
        for (std::size_t v = 0; v < vertices; ++v)
            start[v + 1] += start[v];
        const auto firstValid = std::find_if(in.begin(), in.end(), [](const Influence &i) { return i.Vertex >= 0; });
        const std::size_t offset = static_cast<std::size_t>(firstValid - in.begin());
        std::vector<Influence> out;
        out.reserve(in.size());
        for (std::size_t k = 0; k < copies; ++k) {
            const auto v = static_cast<std::size_t>(originVertex[k]);
            for (std::size_t i = offset + start[v]; i < offset + start[v + 1]; ++i)
                out.push_back(Influence{static_cast<std::int32_t>(k), in[i].Bone, in[i].Weight});
        }
        mesh.Influences = std::move(out);
    }
    return copies;
}

}  // namespace Scene
