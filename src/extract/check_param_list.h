// Checking a parameter list before anything decodes it, and the texts that
// say what failed.
//
// The checks are stateless functions: each takes the list (and the
// statistics of the run it belongs to, which it fills) and gives its failure
// as an ExtractError (extract/extract_error.h), with its place. A whole run
// is gatherStatistics -> checkListParams; checkList and its kin
// (extract/checked_list.h) add the resolve stage and hand back a CheckedList
// or the failure with its composed message.
//
// CMeshExtractor's check operations (reset, buildStatistics, measureSources,
// checkMesh, checkBones, checkParams) are thin wrappers over these that
// answer with the 32-bit code (0 for success) and keep the place as their
// errorLocation(). Every text goes through QCoreApplication::translate with
// the context "MainWindow", the window that owns these messages.
//
// Code ranges: below 0x10000 the sources, a mesh as a whole, its materials or
// the skeleton; 0x01000000-0x01FFFFFF a vertex set (0x01040000-0x0104FFFF
// one of its UV sets); 0x02000000 and above a polygon set.
#pragma once

#include "extract/mesh_extractor.h"
#include "model/parameter_list.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace CheckCode {

constexpr std::uint32_t Ok = 0;

// Sources.
constexpr std::uint32_t SharedSourceNotFound = 1;
constexpr std::uint32_t SourceNotFoundBase = 2;  // + the source slot (2 index ... 10 blend index)
constexpr std::uint32_t SourceUnavailableBase = 11;  // + the source slot (11 index ... 19 blend index)

// Skeleton.
constexpr std::uint32_t InvalidParentBone = 20;
constexpr std::uint32_t InvalidBoneIndex = 21;
constexpr std::uint32_t DuplicateBoneIndex = 22;

// Materials.
constexpr std::uint32_t InvalidMaterialIndex = 23;
constexpr std::uint32_t UVSetOutOfRange = 24;
constexpr std::uint32_t UVSetLabelConflict = 25;

// A mesh as a whole.
constexpr std::uint32_t InvalidVertexCount = 27;
constexpr std::uint32_t InvalidImplicitVertexCount = 28;

// Vertex sets. Every attribute has five codes in a row from its base:
// missing record, relative address past the file, address out of the file,
// stride too short, run too long.
constexpr std::uint32_t InvalidRelativeAddress = 0x01000000;
constexpr std::uint32_t PositionBase = 0x01000001;
constexpr std::uint32_t InvalidBoundingBoxAddress = 0x01000006;
constexpr std::uint32_t NormalBase = 0x01000007;
constexpr std::uint32_t TangentBase = 0x0100000C;
constexpr std::uint32_t BinormalBase = 0x01000011;
constexpr std::uint32_t ColorBase = 0x01000016;
constexpr std::uint32_t TexcoordBase = 0x01040000;
// Blend weights and blend indices: missing record, address, stride, run.
constexpr std::uint32_t BlendWeightBase = 0x0100001B;
constexpr std::uint32_t BlendIndexBase = 0x0100001F;
constexpr std::uint32_t InvalidMappingBoneIndex = 0x01000023;
constexpr std::uint32_t InvalidMappingAddress = 0x01000024;
constexpr std::uint32_t InvalidMappingCount = 0x01000025;

// Offsets from an attribute base.
constexpr std::uint32_t MissingRecord = 0;
constexpr std::uint32_t RelativeAddressPastFile = 1;
constexpr std::uint32_t AddressOutOfFile = 2;
constexpr std::uint32_t StrideTooShort = 3;
constexpr std::uint32_t RunTooLong = 4;

// Polygon sets.
constexpr std::uint32_t InvalidPolygonIndexCount = 0x02000000;
constexpr std::uint32_t PolygonCountNotTriangles = 0x02000001;
constexpr std::uint32_t InvalidPolygonIndexAddress = 0x02000002;
constexpr std::uint32_t PolygonIndexFileTooSmall = 0x02000003;
constexpr std::uint32_t PolygonDataCorrupted = 0x02000004;
constexpr std::uint32_t InconsistentMaterialGroups = 0x02000005;
constexpr std::uint32_t LastRangeMismatch = 0x02000006;
constexpr std::uint32_t MaterialIndexCountMismatch = 0x02000007;
constexpr std::uint32_t InvalidMaterialIndexAddress = 0x02000008;
constexpr std::uint32_t MaterialIndexFileTooSmall = 0x02000009;

}  // namespace CheckCode

// ---- the stateless checks ------------------------------------------------------
// What a check run knows of the list before it checks it: the derived counts
// are written into the list, the list-wide flags, influence counts and label
// slots into the statistics.
CheckStatistics gatherStatistics(ParameterList &list, double unitDivisor);
// Measures the list's sources into `statistics`.
ExtractError measureListSources(const ParameterList &list, CheckStatistics &statistics);
// The checks of one mesh (needs the sizes measureListSources took; adds the
// UV set labels its materials use, which persist across the meshes of a
// run). Writes the decoded counts into the mesh.
ExtractError checkListMesh(ParameterList &list, int mesh, CheckStatistics &statistics, const CheckOptions &options);
// The attributes of a mesh stored per corner or with their own index
// stream, against its decoded polygons (FBX form, cornerCount entries).
ExtractError checkListMappedAttributes(const ParameterList &list, int mesh, const std::int32_t *corners,
                                       std::size_t cornerCount);
ExtractError checkListBones(const ParameterList &list);
// measureListSources, checkListMesh for every mesh in order, checkListBones:
// the first failure.
ExtractError checkListParams(ParameterList &list, CheckStatistics &statistics, const CheckOptions &options);
// For callers that write or show whole meshes, after the checks passed:
// refuses a mesh whose polygons do not decode or whose highest decoded
// vertex index is not below its VertexCount (the message is composed).
ExtractError checkPolygonIndexRange(const ParameterList &list);

// The text of an error, and its composed message (prefix, place, text).
QString errorText(const ExtractError &error, const ParameterList &list);
QString composeErrorMessage(const ExtractError &error, const ParameterList &list,
                            const CheckOptions &options = CheckOptions());

// A generated skeleton (CMeshExtractor::generateBones), or nothing with the
// failed check of a skinned mesh (its place in `list`, its message composed)
// or with no error where there is nothing to generate from.
struct BoneGeneration {
    std::optional<std::vector<std::optional<BoneNode>>> Bones;
    ExtractError Error;
};
BoneGeneration generateBoneNodes(const ParameterList &list, double unitDivisor);

// ---- the engine's operations and their texts -----------------------------------
// Resolves the list, then runs reset, buildStatistics and checkParams on the
// engine, whose state its callers read afterwards. On failure puts
// the composed message ("Error occured while checking params, mesh 1, set 0,
// uv 1:\nInvalid texcoord stride!") into `message` and returns false; on
// success leaves `message` as it was.
bool checkParamList(CMeshExtractor &engine, ParameterList &list, QString &message,
                    const CheckOptions &options = CheckOptions());

// The text of one check code, with the names it needs taken from the list
// (the bone's NodeName for 20, the material's MaterialName for 24 and 25).
QString checkCodeMessage(std::uint32_t code, const ErrorLocation &location, const ParameterList &list);

// The composed message of a failed check (prefix, location, code text).
QString composeCheckMessage(std::uint32_t code, const ErrorLocation &location, const ParameterList &list,
                            const CheckOptions &options);

// checkPolygonIndexRange with its message in `message`; false on failure.
bool checkPolygonIndexRange(CMeshExtractor &engine, ParameterList &list, QString &message);
