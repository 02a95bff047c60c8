// The attribute roles: one row per kind of per-vertex data a mesh can carry
// (position, normal, tangent, binormal, colour, the UV sets, blend weights and
// blend indices), with everything the rest of the system needs to know about
// it as data: its record and flag in the parameter list and their keys in the
// list file, its source, its element kind and components, the post-steps that
// apply to it, its names in every output and its texts in the panel and the
// prints.
//
// The parameter list reader and writer, the readers of the engine, the scene
// decoder, the corner split, the writers' layer loops, the prints and the
// panel compose walk this table instead of naming the roles one by one. A new
// role is a new row here (and an AttributeRecord member for it in
// VertexParamSet, a flag in MeshParamSet and an array in Scene::Mesh, which
// the row points at); a writer needs code of its own only where its format has
// a rule of its own for the role.
//
// Rows are in the order of AttributeRole, which is the order the list file
// writes the records in (and SourceKind's order).
#pragma once

#include "model/parameter_list.h"

#include <cstddef>
#include <vector>

enum class AttributeRole : int { Position, Normal, Texcoord, Tangent, Binormal, Color, BlendWeight, BlendIndex };
constexpr int kAttributeRoleCount = 8;

// Which type list a record's DataType indexes (model/parameter_list.h).
enum class RoleTypeList : int { Position, Tbn, Texcoord, Color, Index };

// How the source frame (InvertAxis, the up-axis turn, the unit) treats a
// role's values: points are turned, mirrored and scaled, directions turned
// and mirrored, the rest left as they are.
enum class RoleFrame : int { Point, Direction, None };

// When a mesh carries the role.
enum class RolePresence : int {
    Always,    // every vertex set has the record (positions)
    MeshFlag,  // the mesh's Has... flag says so
    Skin,      // the mesh has skinning info (blend weights only without implicit weights)
};

struct AttributeRoleInfo {
    AttributeRole Role;
    const char *Name;  // the role's name in code and messages of the command line ("normal")

    // ---- the parameter list and its file ----
    RolePresence Presence;
    bool MeshParamSet::*Flag;      // the mesh's Has... flag; null for roles without one
    const char *FlagKey;           // its key in the file ("HasNormal"); null without a flag
    // Roles whose flags must all be on before the file may state this flag
    // (a tangent needs normals and texture coordinates); a bit per role.
    unsigned FlagNeeds;
    std::optional<AttributeRecord> VertexParamSet::*Record;  // null for the UV sets (TexcoordRecs)
    const char *RecordKey;         // "NormalRec", "TexcoordRecs"
    bool Multiple;                 // one record per UV set
    bool BlendRecord;              // the record is a blend record (no mapping keys)
    RoleTypeList Types;
    SourceSlot Slot;
    SourceKind Kind;

    // ---- values ----
    int Components;        // values per element the readers give (colours always 4)
    int DefaultStride;     // the panel's default stride with its default type
    const char *DefaultType;  // the panel's default type name
    bool PerCorner;        // may be stored per corner or indexed

    // ---- post-steps ----
    bool UnitFactor;       // a UV set's unit factor (UVFactors) divides Short and Word data
    bool FlipV;            // the mesh's FlipUV turns v into 1 - v
    const char *ReversedKey;  // the mesh flag that says the components are stored backwards, or null
    bool MeshParamSet::*Reversed;
    RoleFrame Frame;       // InvertAxis, the up-axis turn and the unit factor

    // ---- outputs ----
    const char *FbxLayer;    // the FBX layer element ("LayerElementNormal"); null: not a layer
    const char *FbxValues;   // its values array ("Normals")
    const char *FbxIndex;    // its index array ("NormalsIndex")
    bool FbxNamesUVSet;      // the layer's Name is the first UV set's name (tangent space)
    int FbxOrder;            // place among the geometry's layer elements; -1: none
    const char *GltfSemantic;  // "NORMAL"; the UV sets and the skin add their number ("TEXCOORD_" + k)
    const char *ObjKeyword;    // "vn"; null: OBJ does not carry the role

    // ---- texts (existing texts, translated in their contexts) ----
    const char *CheckWord;   // context "MainWindow": the word the check texts use ("normal")
    const char *SpanName;    // context "SpanKind": the hex view's and the listing's name ("Normals")
    const char *PanelName;   // the panel row's name in object names and its texts ("Normal"; context "MainWindow")
};

// The table, one row per role in the order of AttributeRole.
const std::vector<AttributeRoleInfo> &attributeRoles();
const AttributeRoleInfo &roleInfo(AttributeRole role);
// The roles with an FBX layer element, in the order the geometry writes them.
const std::vector<AttributeRole> &fbxLayerRoles();

constexpr unsigned roleBit(AttributeRole role) { return 1u << static_cast<unsigned>(role); }

// The role whose values a source kind holds; null for the polygon vertex index.
const AttributeRoleInfo *roleOfSource(SourceKind kind);

// The type names a record of the role takes (positionTypeNames() ...).
const QStringList &roleTypeNames(AttributeRole role);

// The mesh carries the role: its flag (or its skinning info); for UV sets a
// set `uvSet` below UVSetCount (the other roles ignore `uvSet`).
bool meshHasRole(const MeshParamSet &mesh, AttributeRole role, int uvSet = 0);
// How many records of the role a vertex set of the mesh holds when the mesh
// carries it (UVSetCount for the UV sets, 1 for the others; 0 when the mesh
// does not carry it).
int roleRecordCount(const MeshParamSet &mesh, AttributeRole role);

// The record of `role` (UV set `uvSet`; the other roles ignore it) in a
// vertex set, or null when the set has none.
const AttributeRecord *roleRecord(const VertexParamSet &set, AttributeRole role, int uvSet = 0);
// The optional record of a single-record role, for changing it; null for the UV sets.
std::optional<AttributeRecord> *roleRecordSlot(VertexParamSet &set, AttributeRole role);
