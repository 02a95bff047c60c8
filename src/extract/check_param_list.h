// Checking a parameter list before anything decodes it, and the texts that
// say what failed.
//
// A check run is CMeshExtractor::reset -> buildStatistics -> checkParams. The
// engine answers with a 32-bit code (0 for success) and leaves in its
// ErrorLocation where the failing check stopped; checkParamList turns both
// into the one message the window shows. Every text goes through
// QCoreApplication::translate with the context "MainWindow", the window that
// owns these messages.
//
// Code ranges: below 0x10000 the sources, a mesh as a whole, its materials or
// the skeleton; 0x01000000-0x01FFFFFF a vertex set (0x01040000-0x0104FFFF
// one of its UV sets); 0x02000000 and above a polygon set.
#pragma once

#include "extract/mesh_extractor.h"
#include "model/parameter_list.h"

#include <QString>

#include <cstdint>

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

// Attributes stored per corner or with an index stream of their own, and
// values whose components are not side by side: seven codes per role from its
// mapped base (the TBN vectors and colours below 0x01010000, texture
// coordinates among the UV set codes).
constexpr std::uint32_t mappedBase(int role) { return 0x01000100u + 8u * static_cast<std::uint32_t>(role); }
constexpr std::uint32_t MappedTexcoordBase = 0x01040100;
constexpr std::uint32_t MappedNeedsOneVertexSet = 0;
constexpr std::uint32_t MappedNeedsOnePolygonSet = 1;
constexpr std::uint32_t MappedAddressOutOfFile = 2;
constexpr std::uint32_t MappedRunPastFile = 3;
constexpr std::uint32_t MappedIndexStreamOutOfFile = 4;
constexpr std::uint32_t MappedIndexPastArray = 5;
constexpr std::uint32_t MappedStrideZero = 6;
constexpr std::uint32_t MappedCodeCount = 7;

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

// What a caller relaxes, and which parts of the location its message leaves out.
struct CheckOptions {
    bool allowFewVertices = false;       // meshes of fewer than 3 vertices pass
    bool allowMissingRecords = false;    // absent position and blend records pass
    bool allowPartialTriangles = false;  // implicit triangle lists need not be whole
    bool hideMesh = false;
    bool hideVertexSet = false;
    bool hideSet = false;
    bool hideUV = false;
};

// Runs reset, buildStatistics and checkParams on the engine. On failure puts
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

// For callers that write or show whole meshes (export, preview), after
// checkParamList passed: decodes every mesh's polygons and refuses a mesh
// whose highest decoded vertex index is not below its VertexCount, naming the
// mesh, the index and the vertex count. False with `message` set on failure.
bool checkPolygonIndexRange(CMeshExtractor &engine, ParameterList &list, QString &message);
