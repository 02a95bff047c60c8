// Why a check or a read failed, and where: one value from the parameter
// checks down to the readers.
//
// An ExtractError names what went wrong (Kind), where (the mesh, the vertex
// or polygon set, the UV set, the material and channel or the bone of
// Where, and the attribute or source of Field, with Mapped for an attribute
// stored per corner, with an index stream of its own or with spread
// components), the byte address it concerns and the offending number
// (Detail: an own index past its array, a polygon vertex index past the
// vertex count). Message holds the composed text once a check has made it
// (checkList and its kin compose it with their CheckOptions; the texts are
// in check_param_list.cpp).
//
// The 32-bit check codes of the engine's check operations are derived from
// the value (checkCode) and back (errorFromCheckCode); nothing else computes
// with codes.
#pragma once

#include "model/parameter_list.h"

#include <QString>

#include <cstdint>

// Where a failure lies; -1 where a field does not apply.
struct ErrorLocation {
    int Mesh = -1;
    int Set = -1;  // the vertex set or the polygon set, as the kind says
    int UV = -1;
    int Material = -1;
    int Channel = -1;  // 0 diffuse, 1 normal
    int Bone = -1;
    qint64 Index = -1;  // an attribute's own index that names no entry of its array
};

// What a caller relaxes, and which parts of the place its message leaves out.
struct CheckOptions {
    bool allowFewVertices = false;       // meshes of fewer than 3 vertices pass
    bool allowMissingRecords = false;    // absent position and blend records pass
    bool allowPartialTriangles = false;  // implicit triangle lists need not be whole
    bool hideMesh = false;
    bool hideVertexSet = false;
    bool hideSet = false;
    bool hideUV = false;
};

enum class ErrorKind : std::uint8_t {
    None,
    // Before any byte is looked at: the whole text is in Message.
    Unresolved,  // an expression or a mesh table did not resolve
    Refused,     // the list asks for more than the machine can hold, and the like

    // Sources (Field: the source slot).
    SharedSourceNotFound,
    SourceNotFound,
    SourceUnavailable,

    // The skeleton (Where.Bone).
    InvalidParentBone,
    InvalidBoneIndex,
    DuplicateBoneIndex,

    // Materials (Where.Material, UV, Channel).
    InvalidMaterialIndex,
    UVSetOutOfRange,
    UVSetLabelConflict,

    // A mesh as a whole.
    InvalidVertexCount,
    InvalidImplicitVertexCount,

    // A vertex set's records (Field: the attribute).
    InvalidRelativeAddress,
    MissingRecord,
    RelativeAddressPastFile,
    AddressOutOfFile,  // the values start outside their file
    StrideTooShort,    // the stride does not hold one value
    RunTooLong,        // per vertex: the last value ends past the end of the file
    InvalidBoundingBoxAddress,
    InvalidMappingBoneIndex,
    InvalidMappingAddress,
    InvalidMappingCount,

    // Attributes stored per corner or with an index stream of their own
    // (Field: the attribute, Mapped set).
    NeedsOneVertexSet,     // such a record in a mesh of several vertex sets
    NeedsOnePolygonSet,    // an indexed record without exactly one polygon set read from the file
    RunPastFile,           // the last value (corner or array entry) ends past the end of the file
    IndexStreamOutOfFile,  // an index stream of its own does not lie wholly inside the file
    IndexPastArray,        // an own index names no entry of the array (Detail, Where.Index)
    StrideZero,            // several values at one address

    // Polygon sets (Where.Set: the polygon set).
    InvalidPolygonIndexCount,
    PolygonCountNotTriangles,
    InvalidPolygonIndexAddress,
    PolygonIndexFileTooSmall,
    PolygonDataCorrupted,
    InconsistentMaterialGroups,
    LastRangeMismatch,
    MaterialIndexCountMismatch,
    InvalidMaterialIndexAddress,
    MaterialIndexFileTooSmall,

    // Whole meshes, after the checks passed.
    MeshPolygonsCorrupted,   // the mesh's polygons do not decode
    PolygonIndexOutOfRange,  // the highest decoded index (Detail) is not below the mesh's VertexCount

    // The readers.
    NotPresent,  // the caller's mistake: no such mesh, or the mesh does not store the attribute
    Unreadable,  // the source cannot be opened or read

    // A check code no kind stands for (Detail: the code).
    UnknownCode,
};

struct ExtractError {
    ErrorKind Kind = ErrorKind::None;
    ErrorLocation Where;
    SourceSlot Field = SourceSlot::PolygonVertexIndex;  // the attribute or the source the failure concerns
    bool Mapped = false;  // the attribute is stored per corner, indexed or with spread components
    qint64 Address = -1;  // the byte address the failure concerns; -1 where none does
    qint64 Detail = -1;   // the offending number, as the kind says
    QString Message;      // the composed text, once a check has made it

    bool ok() const { return Kind == ErrorKind::None; }

    static ExtractError of(ErrorKind kind, SourceSlot field = SourceSlot::PolygonVertexIndex)
    {
        ExtractError error;
        error.Kind = kind;
        error.Field = field;
        return error;
    }
    static ExtractError text(ErrorKind kind, QString message, int mesh = -1)
    {
        ExtractError error;
        error.Kind = kind;
        error.Where.Mesh = mesh;
        error.Message = std::move(message);
        return error;
    }
};

// The engine's check code of an error (0 for none). Kinds after the checks
// (the whole-mesh ones, the readers') have no code of their own and give
// the code of what the check would have said of the same bytes.
std::uint32_t checkCode(const ExtractError &error);
// The error a check code stands for, at `where`.
ExtractError errorFromCheckCode(std::uint32_t code, const ErrorLocation &where);
