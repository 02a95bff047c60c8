/*
 * Converts an ExtractError into its 32-bit check code and a code back into an error, keeping no
 * state. checkCode takes one of three routes: the mapped steps when Mapped is set, the record
 * steps for the five kinds of a vertex record, and a plain switch for the rest. The first two add
 * a step to a base from kFieldCodes, while source errors add the slot's index to a small base.
 * errorFromCheckCode runs candidate errors through checkCode until one gives the code, so an edit
 * to checkCode changes both directions.
 */
#include "extract/extract_error.h"

namespace {

// What a kind without a code of its own gives: never 0, which is success.
constexpr std::uint32_t kNoCode = 0xFFFFFFFFu;

// The first code of each attribute's record checks (five in a row: missing
// record, relative address past the file, address, stride, run; blend
// weights and indices have four, without the relative address step) and of
// its per-corner or indexed data checks (seven in a row).
struct FieldCodes {
    SourceSlot Field;
    std::uint32_t Record;
    std::uint32_t Mapped;
};
// The code ranges must stay disjoint, or the search in errorFromCheckCode would stop at the wrong
// attribute. Position takes 0x01000001 to 0x01000005 and the bounding box 0x01000006, so Normal
// starts at 0x01000007.
constexpr FieldCodes kFieldCodes[] = {
    {SourceSlot::Position, 0x01000001u, kNoCode},     {SourceSlot::Normal, 0x01000007u, 0x01000100u},
    {SourceSlot::Tangent, 0x0100000Cu, 0x01000108u},  {SourceSlot::Binormal, 0x01000011u, 0x01000110u},
    {SourceSlot::Color, 0x01000016u, 0x01000118u},    {SourceSlot::Texcoord, 0x01040000u, 0x01040100u},
    {SourceSlot::BlendWeight, 0x0100001Bu, kNoCode}, {SourceSlot::BlendIndex, 0x0100001Fu, kNoCode},
};

FieldCodes codesOf(SourceSlot field)
{
    for (const FieldCodes &codes : kFieldCodes)
        if (codes.Field == field)
            return codes;
    // Slots without a row, such as PolygonVertexIndex, get no code in either column.
    return FieldCodes{field, kNoCode, kNoCode};
}

// Passes kNoCode through unchanged: adding 1 to 0xFFFFFFFF would wrap to 0, which reads as
// success.
std::uint32_t offset(std::uint32_t base, std::uint32_t step) { return base == kNoCode ? kNoCode : base + step; }

std::uint32_t slotCode(std::uint32_t base, SourceSlot field) { return base + static_cast<std::uint32_t>(slotIndex(field)); }

// The step of a record kind among the five; -1 for other kinds.
int recordStep(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::MissingRecord: return 0;
    case ErrorKind::RelativeAddressPastFile: return 1;
    case ErrorKind::AddressOutOfFile: return 2;
    case ErrorKind::StrideTooShort: return 3;
    case ErrorKind::RunTooLong: return 4;
    default: return -1;
    }
}

// The step of a kind among the seven mapped checks, -1 for other kinds. Three kinds share step 3,
// so their code cannot tell them apart, and errorFromCheckCode gives StrideTooShort for it because
// that one comes first in ErrorKind.
int mappedStep(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::NeedsOneVertexSet: return 0;
    case ErrorKind::NeedsOnePolygonSet: return 1;
    case ErrorKind::AddressOutOfFile: return 2;
    case ErrorKind::RunPastFile:
    case ErrorKind::StrideTooShort:
    case ErrorKind::RunTooLong: return 3;
    case ErrorKind::IndexStreamOutOfFile: return 4;
    case ErrorKind::IndexPastArray: return 5;
    case ErrorKind::StrideZero: return 6;
    default: return -1;
    }
}

}  // namespace

std::uint32_t checkCode(const ExtractError &error)
{
    const SourceSlot field = error.Field;
    // Mapped is tested first because some kinds have a step in both tables. AddressOutOfFile on a
    // Normal gives 0x01000102 when mapped and 0x01000009 when not.
    if (error.Mapped) {
        if (error.Kind == ErrorKind::NotPresent || error.Kind == ErrorKind::Unreadable)
            return slotCode(11, field);
        const int step = mappedStep(error.Kind);
        return step < 0 ? kNoCode : offset(codesOf(field).Mapped, static_cast<std::uint32_t>(step));
    }
    if (const int step = recordStep(error.Kind); step >= 0) {
        if (field == SourceSlot::BlendWeight || field == SourceSlot::BlendIndex) {
            // Blend records have no code for the relative address, so the later steps move down by
            // one: StrideTooShort on BlendWeight is step 3 and gives 0x0100001B + 2 = 0x0100001D.
            if (step == 1)
                return kNoCode;
            return offset(codesOf(field).Record, static_cast<std::uint32_t>(step == 0 ? 0 : step - 1));
        }
        return offset(codesOf(field).Record, static_cast<std::uint32_t>(step));
    }
    switch (error.Kind) {
    case ErrorKind::None: return 0;
    case ErrorKind::SharedSourceNotFound: return 1;
    case ErrorKind::SourceNotFound: return slotCode(2, field);
    // These three share one code per slot, and the way back gives SourceUnavailable, the first of
    // them in ErrorKind.
    case ErrorKind::SourceUnavailable:
    case ErrorKind::NotPresent:
    case ErrorKind::Unreadable: return slotCode(11, field);
    case ErrorKind::InvalidParentBone: return 20;
    case ErrorKind::InvalidBoneIndex: return 21;
    case ErrorKind::DuplicateBoneIndex: return 22;
    case ErrorKind::InvalidMaterialIndex: return 23;
    case ErrorKind::UVSetOutOfRange: return 24;
    case ErrorKind::UVSetLabelConflict: return 25;
    case ErrorKind::InvalidVertexCount: return 27;
    case ErrorKind::InvalidImplicitVertexCount: return 28;
    case ErrorKind::InvalidRelativeAddress: return 0x01000000u;
    case ErrorKind::InvalidBoundingBoxAddress: return 0x01000006u;
    case ErrorKind::InvalidMappingBoneIndex: return 0x01000023u;
    case ErrorKind::InvalidMappingAddress: return 0x01000024u;
    case ErrorKind::InvalidMappingCount: return 0x01000025u;
    case ErrorKind::InvalidPolygonIndexCount: return 0x02000000u;
    case ErrorKind::PolygonCountNotTriangles: return 0x02000001u;
    case ErrorKind::InvalidPolygonIndexAddress: return 0x02000002u;
    case ErrorKind::PolygonIndexFileTooSmall: return 0x02000003u;
    case ErrorKind::PolygonDataCorrupted:
    case ErrorKind::MeshPolygonsCorrupted: return 0x02000004u;
    case ErrorKind::InconsistentMaterialGroups: return 0x02000005u;
    case ErrorKind::LastRangeMismatch: return 0x02000006u;
    case ErrorKind::MaterialIndexCountMismatch: return 0x02000007u;
    case ErrorKind::InvalidMaterialIndexAddress: return 0x02000008u;
    case ErrorKind::MaterialIndexFileTooSmall: return 0x02000009u;
    // Detail carries the original number, so a code that errorFromCheckCode could not place
    // survives the trip back. A Detail of 0 or -1 gives kNoCode and so cannot pass for success.
    case ErrorKind::UnknownCode: return error.Detail > 0 ? static_cast<std::uint32_t>(error.Detail) : kNoCode;
    default: return kNoCode;
    }
}

ExtractError errorFromCheckCode(std::uint32_t code, const ErrorLocation &where)
{
    ExtractError error;
    error.Where = where;
    if (code == 0)
        return error;
    // The codes are what checkCode gives; searching its few hundred
    // combinations keeps one table of them.
    for (int k = static_cast<int>(ErrorKind::SharedSourceNotFound); k < static_cast<int>(ErrorKind::MeshPolygonsCorrupted);
         ++k) {
        for (int mapped = 0; mapped < 2; ++mapped) {
            for (int slot = 0; slot < kSourceCount; ++slot) {
                error.Kind = static_cast<ErrorKind>(k);
                error.Field = static_cast<SourceSlot>(slot);
                error.Mapped = mapped == 1;
                // The first match wins, so the loop order decides between errors with the same
                // code: lower kinds first, unmapped before mapped, then the lower slot.
                if (checkCode(error) == code) {
                    // The code does not hold the offending index, so it is taken from the caller's
                    // location.
                    if (error.Kind == ErrorKind::IndexPastArray)
                        error.Detail = where.Index;
                    return error;
                }
            }
        }
    }
    // The loops leave their last trial values in the error, so the kind, field and mapped flag are
    // all set again here.
    error.Kind = ErrorKind::UnknownCode;
    error.Field = SourceSlot::PolygonVertexIndex;
    error.Mapped = false;
    error.Detail = static_cast<qint64>(code);
    return error;
}
