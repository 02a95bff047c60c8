// Names shared by the parameter list container reader and writer.
#pragma once

#include "model/parameter_list.h"

#include <QtGlobal>

namespace plc {

// Value of the top-level "Document" member that marks a container file.
constexpr const char *kDocumentMagic = "Quarrion Parameter List Container";
constexpr int kVersion = 101;
// Larger files are not taken for container files (result 2). Room for the
// full form (every key written) of the largest lists users build, some
// 50,000 meshes: every list the writer writes must load again.
constexpr qint64 kMaxFileSize = qint64(256) * 1024 * 1024;
// Each excess byte count of a polygon set lies in 0 to this.
constexpr int kMaxExcessBytes = 65536;

// The optional keys of an attribute record that say how its values meet the
// polygons (AttributeRecord). Absent keys are today's per-vertex layout, so a
// list without per-corner data is written exactly as before.
constexpr const char *kMappingKey = "Mapping";
constexpr const char *kCornerStepKey = "CornerStep";
constexpr const char *kComponentStepKey = "ComponentStep";
constexpr const char *kCountKey = "Count";
constexpr const char *kIndexRecKey = "IndexRec";
// Keys of an IndexRec object.
constexpr const char *kAddressKey = "Address";
constexpr const char *kDataTypeKey = "DataType";
constexpr const char *kHasExcessBytesKey = "HasExcessBytes";
constexpr const char *kExcessBytesKey = "ExcessBytes";

// The optional keys of a mesh whose fields are computed from its source
// (MeshParamSet::Expressions) or that stands for a table of meshes. A list
// without them is written exactly as before.
constexpr const char *kExpressionsKey = "Expressions";
constexpr const char *kRepeatKey = "Repeat";
constexpr const char *kBaseKey = "Base";
constexpr const char *kNextKey = "Next";

// Keys of the "MultiSource" object, indexed by SourceKind.
constexpr const char *kSourceKindKeys[kSourceCount] = {
    "PolygonVertexIndex", "VertexPosition", "VertexNormal",      "VertexTexcoord",  "VertexTangent",
    "VertexBinormal",     "VertexColor",    "VertexBlendWeight", "VertexBlendIndex",
};

// Reader result codes.
enum ReadResult : int {
    ReadOk = 0,
    ReadCannotOpen = 1,
    ReadNotPlc = 2,
    ReadInvalidParameter = 5,
};

}  // namespace plc
