// The data prints: check a one-mesh print context, decode one attribute of
// its mesh, and build the listing and the digest the window shows. Also the
// polygon vertex index dump and the print context of a stored mesh.
//
// Every print runs the parameter check first, with the relaxations and the
// hidden location parts of that print, and reads nothing when it fails. The
// window composes its context from the panel; the command-line tool takes one
// from a stored mesh (printContextFromStoredMesh). Messages go through
// QCoreApplication::translate with the "MainWindow" context.
#pragma once

#include "extract/check_param_list.h"
#include "extract/checked_list.h"
#include "extract/mesh_extractor.h"
#include "inspect/print_listing.h"
#include "model/attribute_roles.h"
#include "model/parameter_list.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

enum class PrintAttribute {
    Positions,
    Normals,
    Tangents,
    Binormals,
    Texcoords,
    Colors,
    BlendWeights,
    BlendIndices,
    PolygonIndices,
};

// The attribute role a vertex print lists; none for the polygon indices.
std::optional<AttributeRole> printedRole(PrintAttribute attribute);

struct PrintOptions {
    int uvSet = 0;                       // texcoords: the UV set printed
    bool showUVPart = false;             // texcoords: the check message names the UV set (stored sets)
    bool hideWeightlessIndices = false;  // blend indices: leave out indices whose weight is 0
    bool showScalingDivisor = false;     // positions: add the scaling divisor part to the digest
    // Colours: list the alpha component; unset takes the mesh's HasAlphaChannel.
    std::optional<bool> hasAlpha;
    // Receives the lines of the listing as they are built, and may cancel
    // the print (the result is then refused with cancelled set). May be null.
    Progress *progress = nullptr;
    // Start every listing line with the byte address of its first value
    // (listing_addresses.h). Lines whose value was not read from the file
    // (implicit weights, generated polygons) leave the column out entirely.
    bool byteAddresses = false;
};

// Prints of more lines than this show their progress.
constexpr std::int64_t kPrintProgressLines = 1000000;
// The lines a print of `attribute` on the mesh of `context` lists: its
// vertices, or for the polygon print its stored and generated polygon
// vertex indices (an upper bound of its polygons).
std::int64_t printLineCount(const ParameterList &context, PrintAttribute attribute);

struct PrintResult {
    bool ok = false;
    QString message;  // why nothing was printed (the check's message, or one of the print's own)
    QString listing;
    QString digest;
    bool listingTruncated = false;  // the listing was cut off at kMaxListingBytes
    bool cancelled = false;         // options.progress was cancelled; nothing else is filled
    // Polygon print: highest decoded index + 1; -1 for the other prints.
    std::int64_t theoreticalVertexCount = -1;
};

// The relaxations and hidden location parts of a print's check.
CheckOptions printCheckOptions(PrintAttribute attribute, const PrintOptions &options);

// Runs the print's check on its context, returning the checked context the
// print and the dump take (the dump asks for its file name only after this
// passed).
CheckResult checkPrintList(CMeshExtractor &engine, const ParameterList &context, PrintAttribute attribute,
                           const PrintOptions &options = PrintOptions());

// Reads the attribute of mesh 0 of a checked context and builds the texts
// (the part of runPrint after its check).
PrintResult printCheckedList(const CheckedList &checked, PrintAttribute attribute,
                             const PrintOptions &options = PrintOptions(), const ListingSink *sink = nullptr);

// Checks the context, reads the attribute of its mesh 0 and builds the texts.
// Refused (ok false, message set, nothing else filled) when the context holds
// no mesh, when its mesh lacks the attribute ("Attribute is disabled!") or the
// UV set ("Selected channel is not available!"), when the check fails, when
// the polygons do not decode ("Corrupt data cannot be decoded!") or when a
// reader fails after the check passed.
// With `sink`, the listing is streamed to it (print_listing.h) and
// PrintResult::listing stays empty.
PrintResult runPrint(CMeshExtractor &engine, ParameterList &context, PrintAttribute attribute,
                     const PrintOptions &options = PrintOptions(), const ListingSink *sink = nullptr);

// The precondition a print has when it works from the stored vertex sets:
// the first stored set must hold the attribute's record (and the UV set).
// Empty when it holds; otherwise "No %1 record in vertex param sets!" or
// "Selected channel is not available!". Positions and polygon indices have
// no such precondition.
QString storedVertexSetPrecondition(const VertexParamSet &firstSet, PrintAttribute attribute,
                                    const PrintOptions &options);

// The print context of stored mesh `mesh` of `list`: the list's byte order and
// source mode, the sources the print reads, and a copy of the mesh holding
// only what the print needs (vertex prints: the attribute's records, no
// polygons; polygon print: the polygon sets without material groups, no
// vertex data). Nothing when `mesh` is out of range.
std::optional<ParameterList> printContextFromStoredMesh(const ParameterList &list, int mesh,
                                                        PrintAttribute attribute,
                                                        const PrintOptions &options = PrintOptions());

// ---- polygon vertex index dump ---------------------------------------------

enum class DumpOutcome {
    Saved,        // message "Dump saved."
    CheckFailed,  // message: the check's message
    Corrupt,      // message "Corrupt data cannot be decoded!"
    WriteFailed,  // message "Failed to save dump!", a line break and the reason
};

// Checks the context as the polygon print does, decodes the polygons of its
// mesh 0 and writes the dump to `path`: the decoded indices (end marks undone)
// as 32-bit little-endian integers, nothing else. Written through
// safeio::SafeOutput (an old file stays untouched when writing fails; a path
// that names one of `inputs` is refused). `message` receives the text of the
// outcome.
DumpOutcome dumpPolygonIndices(CMeshExtractor &engine, ParameterList &context, const QString &path,
                               QString &message, const QStringList &inputs = {});
// The dump of a context checked by checkPrintList (the part of
// dumpPolygonIndices after its check).
DumpOutcome dumpCheckedList(const CheckedList &checked, const QString &path, QString &message,
                            const QStringList &inputs = {});
