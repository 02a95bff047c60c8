// The decode behind the window's live preview and hex view: one mesh of a
// parameter list composed from the panel, checked (checkList) and decoded by
// decodeScene into a PreviewSceneSink, together with the byte runs every
// reader reports (per attribute, vertex set by vertex set), so the hex view
// colours exactly the bytes the decoding reads.
//
// The check is the export's, without the polygon index range test: indices
// at or above the vertex count are left for the preview to mark. When the
// check fails, the positions alone are tried (as points); the check's message
// is kept in both cases. Runs on any thread: it uses its own engine.
#pragma once

#include "extract/check_param_list.h"
#include "extract/mesh_extractor.h"
#include "model/parameter_list.h"
#include "scene/decoded_scene.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

enum class SpanKind : int {
    Positions,
    Normals,
    Texcoords,
    Tangents,
    Binormals,
    Colors,
    BlendWeights,
    BlendIndices,
    PolygonIndices,
    MaterialIndices,
};
constexpr int kSpanKindCount = 10;

// The kinds of the attribute roles come first, in the order of the role table.
constexpr SpanKind spanKindOf(AttributeRole role) { return static_cast<SpanKind>(role); }
static_assert(spanKindOf(AttributeRole::Binormal) == SpanKind::Binormals &&
                  spanKindOf(AttributeRole::BlendIndex) == SpanKind::BlendIndices,
              "span kinds follow the attribute roles");

// The untranslated name of a kind ("Positions", ..., "Material Indices").
const char *spanKindName(SpanKind kind);

struct AttributeSpans {
    SpanKind Kind = SpanKind::Positions;
    int UVSet = -1;  // texture coordinates: the UV set; -1 otherwise
    // The element type of the first set's record (ElementType for vertex
    // attributes, IndexType for blend, polygon and material indices); -1
    // when not known.
    int ElementType = -1;
    std::vector<ReadSpan> Runs;  // as the reader reported them
};

// The preview's scene sink: keeps the scene-wide part and the first mesh.
class PreviewSceneSink : public SceneSink {
public:
    bool begin(const Scene::SceneInfo &info) override;
    bool mesh(Scene::Mesh &mesh) override;
    bool finish() override { return true; }
    QString errorString() const override { return QString(); }

    Scene::SceneInfo Info;
    std::optional<Scene::Mesh> Mesh;
};

struct LiveDecodeOptions {
    double unitDivisor = 4096.0;
    CheckOptions check;  // the hide flags of the message
    QString listFolder;  // relative texture names are resolved against it
};

struct LiveDecodeResult {
    bool Decoded = false;  // Mesh holds at least the positions
    bool Cancelled = false;
    bool FullCheckPassed = false;  // false: points from the positions alone (or nothing)
    QString Message;  // the failing check's composed message; empty when it passed
    Scene::Mesh Mesh;
    std::vector<AttributeSpans> Spans;
    // The diffuse map of the mesh's first material (resolved path; empty:
    // none) and the UV set it uses (an index into Mesh.UVSets).
    QString DiffuseTexture;
    int DiffuseUVSet = 0;
};

// `cancelled` is asked between the reads; when it says yes the decode stops
// with Cancelled set. Mesh 0 of `list` is decoded.
LiveDecodeResult decodeLive(const ParameterList &list, const LiveDecodeOptions &options,
                            const std::function<bool()> &cancelled = {});
