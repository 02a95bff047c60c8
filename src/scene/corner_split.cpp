#include "scene/corner_split.h"
#include "common/huge_pages.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>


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

bool fits(const Stream &s, std::size_t corners, std::size_t vertices)
{
    return valuesFitMapping(*s.Values, s.Components, *s.Map, corners, vertices);
}

// Renumbers the corners in `faces` (of `vertices` vertices) to copies of
// their vertices: a corner whose values `same(copy, corner, vertex)` finds
// equal to those of a copy of its vertex takes that copy, else a new one is
// made (`append(corner, vertex)` keeps its values). Copies of each vertex
// form a chain, first[v] -> next[copy] -> ...; originVertex[copy] is the
// copy's vertex. Each corner's entry is read before it is written.
template <typename Same, typename Append>
void chainCopies(std::vector<std::int32_t> &faces, std::size_t vertices, std::vector<std::int32_t> &first,
                 std::vector<std::int32_t> &next, std::vector<std::int32_t> &originVertex, const Same &same,
                 const Append &append)
{
    constexpr std::int32_t kNone = -1;
    const std::size_t corners = faces.size();
    for (std::size_t c = 0; c < corners; ++c) {
        const std::int32_t v = faces[c];
        if (v < 0 || static_cast<std::size_t>(v) >= vertices)
            continue;  // out of range: stays as it is, the writer refuses the mesh
        std::int32_t copy = first[static_cast<std::size_t>(v)];
        std::int32_t last = kNone;
        while (copy != kNone && !same(copy, c, v)) {
            last = copy;
            copy = next[static_cast<std::size_t>(copy)];
        }
        if (copy == kNone) {
            copy = static_cast<std::int32_t>(originVertex.size());
            originVertex.push_back(v);
            next.push_back(kNone);
            append(c, v);
            if (last == kNone)
                first[static_cast<std::size_t>(v)] = copy;
            else
                next[static_cast<std::size_t>(last)] = copy;
        }
        faces[c] = copy;
    }
}

}  // namespace

bool valuesFitMapping(const std::vector<double> &values, std::size_t components, const AttributeMap &map,
                      std::size_t corners, std::size_t vertices)
{
    if (values.empty())
        return true;
    if (components == 0 || values.size() % components != 0)
        return false;
    const std::size_t count = values.size() / components;
    switch (map.Kind) {
    case Mapping::PerVertex: return count >= vertices;
    case Mapping::PerCorner: return count >= corners;
    case Mapping::Indexed:
        if (map.Indices.size() < corners)
            return false;
        for (std::size_t c = 0; c < corners; ++c)
            if (map.Indices[c] < 0 || static_cast<std::size_t>(map.Indices[c]) >= count)
                return false;
        return true;
    }
    return false;
}

std::size_t splitCornerAttributes(Mesh &mesh, std::vector<std::uint32_t> *origin)
{
    const std::size_t vertices = mesh.vertexCount();
    if (!mesh.hasCornerAttributes())
        return vertices;
    const std::size_t corners = mesh.FaceVertices.size();

    std::vector<Stream> streams;
    for (const AttributeRoleInfo &role : attributeRoles()) {
        const auto components = static_cast<std::size_t>(role.Components);
        if (role.Multiple)
            for (UVSet &set : mesh.UVSets)
                streams.push_back({&set.Values, &set.Map, components});
        else if (std::vector<double> *values = mesh.values(role.Role))
            streams.push_back({values, mesh.map(role.Role), components});
    }
    for (Stream &s : streams)
        if (!fits(s, corners, vertices)) {
            std::vector<double>().swap(*s.Values);
            *s.Map = AttributeMap();
        }
    // Only the attributes stored per corner tell copies apart.
    std::vector<Stream *> cornerStreams;
    std::vector<bool> perVertex(streams.size(), true);
    for (std::size_t i = 0; i < streams.size(); ++i)
        if (!streams[i].Values->empty() && !streams[i].Map->perVertex()) {
            cornerStreams.push_back(&streams[i]);
            perVertex[i] = false;
        }

    // Copies of each vertex as a chain: first[v] -> next[copy] -> .... The
    // per-corner values of each copy are kept as they are made (they become
    // its arrays), so a corner is compared with values read recently; the
    // face vertices are renumbered in place (each corner's entry is read
    // before it is written).
    constexpr std::int32_t kNone = -1;
    if (corners > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return vertices;  // copies could not be numbered in 32 bits; nothing changed yet
    std::vector<std::int32_t> first(vertices, kNone);
    std::vector<std::int32_t> next;
    std::vector<std::int32_t> originVertex;
    // Room for a copy of every eighth vertex before the arrays grow.
    const std::size_t room = std::min(corners, vertices + vertices / 8 + 16);
    next.reserve(room);
    originVertex.reserve(room);
    std::vector<std::vector<double>> copyValues(cornerStreams.size());
    for (std::size_t i = 0; i < cornerStreams.size(); ++i) {
        copyValues[i].reserve(room * cornerStreams[i]->Components);
        memhint::adviseHugePages(copyValues[i].data(), room * cornerStreams[i]->Components * sizeof(double));
    }
    std::vector<std::int32_t> &faces = mesh.FaceVertices;
    const auto chain = [&](const auto &same, const auto &append) {
        chainCopies(faces, vertices, first, next, originVertex, same, append);
    };
    const auto oneStream = [&](auto components) {
        // One attribute tells the copies apart (the common case: a UV set
        // per corner): its values are read straight from their array.
        constexpr std::size_t K = decltype(components)::value;
        const Stream &s = *cornerStreams.front();
        const double *const values = s.Values->data();
        const std::int32_t *const index = s.Map->Kind == Mapping::Indexed ? s.Map->Indices.data() : nullptr;
        std::vector<double> &own = copyValues.front();
        const auto at = [values, index](std::size_t c) {
            return values + (index ? static_cast<std::size_t>(index[c]) : c) * K;
        };
        chain([&](std::int32_t copy, std::size_t c,
                  std::int32_t) { return std::memcmp(own.data() + static_cast<std::size_t>(copy) * K, at(c), K * 8) == 0; },
              [&](std::size_t c, std::int32_t) { own.insert(own.end(), at(c), at(c) + K); });
    };
    const std::size_t only = cornerStreams.size() == 1 ? cornerStreams.front()->Components : 0;
    if (only == 2) {
        oneStream(std::integral_constant<std::size_t, 2>());
    } else if (only == 3) {
        oneStream(std::integral_constant<std::size_t, 3>());
    } else if (only == 4) {
        oneStream(std::integral_constant<std::size_t, 4>());
    } else {
        // Bit for bit, so that equal NaNs share a copy too.
        chain(
            [&](std::int32_t copy, std::size_t c, std::int32_t v) {
                for (std::size_t i = 0; i < cornerStreams.size(); ++i) {
                    const Stream *s = cornerStreams[i];
                    const double *x = copyValues[i].data() + static_cast<std::size_t>(copy) * s->Components;
                    if (std::memcmp(x, s->at(c, v), s->Components * 8) != 0)
                        return false;
                }
                return true;
            },
            [&](std::size_t c, std::int32_t v) {
                for (std::size_t i = 0; i < cornerStreams.size(); ++i) {
                    const double *y = cornerStreams[i]->at(c, v);
                    copyValues[i].insert(copyValues[i].end(), y, y + cornerStreams[i]->Components);
                }
            });
    }
    std::vector<std::int32_t>().swap(first);
    std::vector<std::int32_t>().swap(next);
    const std::size_t copies = originVertex.size();

    // The per-corner arrays are the copies' values; the per-vertex ones are
    // gathered, each written once into fresh memory (or left to the caller).
    for (std::size_t i = 0; i < cornerStreams.size(); ++i) {
        Stream *s = cornerStreams[i];
        *s->Values = std::move(copyValues[i]);
        *s->Map = AttributeMap();
    }
    if (origin) {
        origin->assign(originVertex.begin(), originVertex.end());
        return copies;
    }
    const auto gather = [&](const std::vector<double> &from, std::size_t components) {
        std::vector<double> out;
        out.reserve(copies * components);
        memhint::adviseHugePages(out.data(), copies * components * sizeof(double));
        for (std::size_t k = 0; k < copies; ++k) {
            const double *src = from.data() + static_cast<std::size_t>(originVertex[k]) * components;
            out.insert(out.end(), src, src + components);
        }
        return out;
    };
    mesh.Positions = gather(mesh.Positions, 3);
    for (std::size_t i = 0; i < streams.size(); ++i)
        if (perVertex[i] && !streams[i].Values->empty())
            *streams[i].Values = gather(*streams[i].Values, streams[i].Components);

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
