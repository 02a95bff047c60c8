/*
 * Prints one attribute of a list's first mesh as a text listing, or dumps its polygon indices as
 * binary. runPrint tests that the mesh carries the attribute, has the list checked, and passes the
 * checked list to printCheckedList, which chooses between the polygon, per-corner and per-vertex
 * printers. These decode the source data, hand the values to a formatter and turn the outcome into
 * a PrintResult. printContextFromStoredMesh cuts a stored mesh down to a one-mesh list that holds
 * just what such a print reads. The dump goes through the same check and polygon decoding but
 * writes through SafeOutput.
 */
#include "inspect/data_print.h"

#include "common/safe_output.h"
#include "extract/corner_attributes.h"
#include "inspect/listing_addresses.h"

#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>
#include <utility>

namespace {

// Looks a text up in the MainWindow context at run time. Literals passed to it are wrapped in
// QT_TRANSLATE_NOOP so that Qt's extraction tool finds them, as it does not recognise mw itself.
QString mw(const char *text) { return QCoreApplication::translate("MainWindow", text); }

QString attributeDisabledText() { return mw(QT_TRANSLATE_NOOP("MainWindow", "Attribute is disabled!")); }
QString channelUnavailableText() { return mw(QT_TRANSLATE_NOOP("MainWindow", "Selected channel is not available!")); }
QString corruptDataText() { return mw(QT_TRANSLATE_NOOP("MainWindow", "Corrupt data cannot be decoded!")); }
QString readFailedText() { return mw(QT_TRANSLATE_NOOP("MainWindow", "Failed to read the source data!")); }

bool isVertexPrint(PrintAttribute attribute) { return attribute != PrintAttribute::PolygonIndices; }

AddressSpan rangeOf(const ByteRange &range) { return AddressSpan{range.Start, range.End}; }

// The byte range a set of runs covers.
AddressSpan rangeOf(const std::vector<ReadSpan> &runs)
{
    ByteRange range;
    for (const ReadSpan &run : runs)
        range.widen(run.Start, run.end());
    return rangeOf(range);
}

PrintResult refused(QString message)
{
    PrintResult result;
    result.message = std::move(message);
    return result;
}

PrintResult cancelledPrint()
{
    PrintResult result = refused(QCoreApplication::translate("MainWindow", "Cancelled."));
    result.cancelled = true;
    return result;
}

PrintResult printed(Listing listing)
{
    // A cancelled listing is dropped whole: the caller gets the cancelled message and none of the
    // partial text.
    if (listing.cancelled)
        return cancelledPrint();
    PrintResult result;
    result.ok = true;
    result.listing = std::move(listing.text);
    result.digest = std::move(listing.digest);
    result.listingTruncated = listing.truncated;
    return result;
}

}  // namespace

std::optional<AttributeRole> printedRole(PrintAttribute attribute)
{
    // Polygon indices have no role. Callers take the empty result as the sign for the polygon
    // path, so a new attribute needs its case here or it will be treated as polygon data.
    switch (attribute) {
    case PrintAttribute::Positions: return AttributeRole::Position;
    case PrintAttribute::Normals: return AttributeRole::Normal;
    case PrintAttribute::Tangents: return AttributeRole::Tangent;
    case PrintAttribute::Binormals: return AttributeRole::Binormal;
    case PrintAttribute::Texcoords: return AttributeRole::Texcoord;
    case PrintAttribute::Colors: return AttributeRole::Color;
    case PrintAttribute::BlendWeights: return AttributeRole::BlendWeight;
    case PrintAttribute::BlendIndices: return AttributeRole::BlendIndex;
    case PrintAttribute::PolygonIndices: break;
    }
    return std::nullopt;
}

namespace {

// Does the mesh of the context carry what the print reads?
QString attributePrecondition(const MeshParamSet &mesh, PrintAttribute attribute, const PrintOptions &options)
{
    // An empty string means the print may go on. Polygon indices have no role and therefore pass
    // without a test.
    const std::optional<AttributeRole> role = printedRole(attribute);
    if (!role)
        return QString();
    const AttributeRoleInfo &row = roleInfo(*role);
    // A role with a mesh flag is judged by that flag; one without is looked up through
    // meshHasRole.
    const bool carried = row.Flag ? mesh.*(row.Flag) : meshHasRole(mesh, *role);
    if (!carried)
        return attributeDisabledText();
    // Only a role that can occur several times gets this second test: the mesh may carry the
    // attribute and still lack the set that options.uvSet asks for.
    if (row.Multiple && !meshHasRole(mesh, *role, options.uvSet))
        return channelUnavailableText();
    return QString();
}

PrintResult printPolygons(const ParameterList &context, Progress *progress, const ListingSink *sink,
                          bool byteAddresses)
{
    const PolygonDecode decoded = decodeMeshPolygons(context, 0);
    if (!decoded.ok())
        return refused(corruptDataText());
    const std::vector<std::int32_t> *indices = &decoded.Indices;
    const int indexCount = decoded.IndexCount;
    const int polygonCount = decoded.PolygonCount;
    const MeshParamSet &mesh = context.MeshParamSets.front();
    PolygonListing listing = formatPolygonListing(*indices, indexCount, polygonCount, polygonIndexCounts(mesh),
                                                  rangeOf(decoded.Runs.Range), progress, sink);
    PrintResult result = printed(listing);
    if (result.cancelled)
        return result;
    // Taken from the polygon listing itself, since printed() fills only the fields shared by all
    // listings.
    result.theoreticalVertexCount = listing.theoreticalVertexCount;
    // Every index read from the file, in order: polygon p starts at the
    // element after the end marks before it.
    const std::vector<ReadSpan> &runs = decoded.Runs.Spans;
    // A streamed listing has left already: addresses go only into a listing held here.
    if (!sink && byteAddresses && indexCount > 0 && runElementCount(runs) == indexCount) {
        std::vector<qint64> firsts;
        // The clamp matters because a negative count cast to size_t would ask for an enormous
        // reservation.
        firsts.reserve(static_cast<std::size_t>(std::max(polygonCount, 0)));
        qint64 start = 0;
        for (int i = 0; i < indexCount && static_cast<std::size_t>(i) < indices->size(); ++i)
            if ((*indices)[static_cast<std::size_t>(i)] < 0) {
                // A negative index closes a polygon. For 0, 1, ~2, 2, 1, ~3 the marks are at
                // elements 2 and 5, so the first elements become 0 and 3, and the start left over
                // after the last mark is not used.
                firsts.push_back(start);
                start = i + 1;
            }
        result.listing = withByteAddresses(result.listing, runs, firsts);
    }
    return result;
}

PrintResult printMappedAttribute(const ParameterList &context, AttributeRole role, const PrintOptions &options,
                                 const ListingSink *sink);
// `runs` receives the runs the print read.
PrintResult printVertexAttribute(const ParameterList &context, double unitDivisor, PrintAttribute attribute,
                                 const PrintOptions &options, const ListingSink *sink, std::vector<ReadSpan> &runs);

bool hasImplicitWeightsOnly(const VertexParamSet &set)
{
    // With an implicit weight and at most one bone per vertex, storedVertexSetPrecondition does
    // not ask for a weight record.
    return set.HasImplicitWeight && set.PerVertexBoneCount <= 1;
}

}  // namespace

CheckOptions printCheckOptions(PrintAttribute attribute, const PrintOptions &options)
{
    CheckOptions check;
    // The hide flags start out set, and only a texcoord print with showUVPart clears one of them
    // again.
    check.hideMesh = check.hideVertexSet = check.hideSet = check.hideUV = true;
    switch (attribute) {
    case PrintAttribute::Positions:
        // Unlike the other cases, positions do not set allowMissingRecords.
        check.allowPartialTriangles = true;
        break;
    case PrintAttribute::Texcoords:
        check.allowMissingRecords = true;
        check.allowPartialTriangles = true;
        check.hideUV = !options.showUVPart;
        break;
    case PrintAttribute::PolygonIndices:
        // Polygon indices are the one case that sets allowFewVertices, and the one that leaves
        // allowPartialTriangles alone.
        check.allowFewVertices = true;
        check.allowMissingRecords = true;
        break;
    default:
        check.allowMissingRecords = true;
        check.allowPartialTriangles = true;
        break;
    }
    return check;
}

PrintResult runPrint(CMeshExtractor &engine, ParameterList &context, PrintAttribute attribute,
                     const PrintOptions &options, const ListingSink *sink)
{
    if (context.MeshParamSets.empty())
        return refused(mw(QT_TRANSLATE_NOOP("MainWindow", "No mesh param in list!")));
    {
        // Runs before the check, so a switched-off attribute or an absent UV set is reported as
        // such and not as whatever the check would find first.
        const QString missing = attributePrecondition(context.MeshParamSets.front(), attribute, options);
        if (!missing.isEmpty())
            return refused(missing);
    }
    const CheckResult checked = checkPrintList(engine, context, attribute, options);
    if (!checked)
        return refused(checked.message());
    return printCheckedList(checked.value(), attribute, options, sink);
}

CheckResult checkPrintList(CMeshExtractor &engine, const ParameterList &context, PrintAttribute attribute,
                           const PrintOptions &options)
{
    // runPrint and dumpPolygonIndices both check through here, so a dump is held to the same rules
    // as a polygon print.
    return checkList(engine, context, printCheckOptions(attribute, options));
}

PrintResult printCheckedList(const CheckedList &checked, PrintAttribute attribute, const PrintOptions &options,
                             const ListingSink *sink)
{
    // Repeated from runPrint because this function can be called directly with a checked list, and
    // the code below takes the first mesh without asking.
    if (checked.list().MeshParamSets.empty())
        return refused(mw(QT_TRANSLATE_NOOP("MainWindow", "No mesh param in list!")));
    // The stateless readers run on the checked list itself.
    const ParameterList &context = checked.list();
    Progress *const progress = options.progress;
    // Gives a cancel made before this point its effect before any data is decoded.
    if (!progressUpdate(progress, 0, 1))
        return cancelledPrint();
    if (attribute == PrintAttribute::PolygonIndices)
        return printPolygons(context, progress, sink, options.byteAddresses);

    const MeshParamSet &mesh = context.MeshParamSets.front();
    // The UV set counts only for texcoords; other roles are looked up with set 0, whatever
    // options.uvSet holds. A mapped attribute leaves here, and its formatter receives the byte
    // address option directly, so the address step below is for per-vertex prints only.
    if (const std::optional<AttributeRole> role = printedRole(attribute);
        role && roleInfo(*role).PerCorner && roleIsMapped(mesh, *role, *role == AttributeRole::Texcoord ? options.uvSet : 0))
        return printMappedAttribute(context, *role, options, sink);
    const int vertexCount = mesh.VertexCount;
    std::vector<ReadSpan> runs;
    PrintResult result =
        printVertexAttribute(context, checked.statistics().UnitDivisor, attribute, options, sink, runs);
    // One line per vertex, one element per vertex in the runs read.
    if (result.ok && !sink && options.byteAddresses && vertexCount > 0 && runElementCount(runs) == vertexCount) {
        // Line v begins at element v, so the table is simply 0, 1, 2 and so on. It is built only
        // if the runs hold exactly one element for each vertex.
        std::vector<qint64> firsts(static_cast<std::size_t>(vertexCount));
        for (int v = 0; v < vertexCount; ++v)
            firsts[static_cast<std::size_t>(v)] = v;
        result.listing = withByteAddresses(result.listing, runs, firsts);
    }
    return result;
}

namespace {

// An attribute stored per corner or indexed: one line per decoded corner.
PrintResult printMappedAttribute(const ParameterList &context, AttributeRole role, const PrintOptions &options,
                                 const ListingSink *sink)
{
    const PolygonDecode decoded = decodeMeshPolygons(context, 0);
    if (!decoded.ok())
        return refused(corruptDataText());
    const std::vector<std::int32_t> *corners = &decoded.Indices;
    const int count = decoded.IndexCount;
    // Bounds the count by the decoded array and turns a negative count into 0 before the cast to
    // an unsigned type.
    const std::size_t cornerCount = std::min(corners->size(), static_cast<std::size_t>(std::max(count, 0)));
    const int uvSet = role == AttributeRole::Texcoord ? options.uvSet : 0;
    // The corner array goes over as decoded, with the last corner of a polygon still stored as ~v.
    // The formatter below gets the same array, so both have to be given the end marks, not plain
    // indices.
    const AttributeRead read = readAttribute(context, 0, role, uvSet, corners->data(), cornerCount);
    if (!read.Values)
        return refused(readFailedText());
    return printed(formatCornerListing(*read.Values, corners->data(), cornerCount, options.byteAddresses,
                                       options.progress, sink));
}

PrintResult printVertexAttribute(const ParameterList &context, double unitDivisor, PrintAttribute attribute,
                                 const PrintOptions &options, const ListingSink *sink, std::vector<ReadSpan> &runs)
{
    Progress *const progress = options.progress;
    const MeshParamSet &mesh = context.MeshParamSets.front();
    const int vertexCount = mesh.VertexCount;
    // A role of the table, one value per vertex: its values, its runs noted.
    const auto readRole = [&](AttributeRole role, int uvSet) -> std::optional<std::vector<double>> {
        // The null corner array with count 0 asks for values by vertex, in contrast to
        // printMappedAttribute, which passes the decoded corners. The runs are replaced only after
        // a successful read.
        AttributeRead read = readAttribute(context, 0, role, uvSet, nullptr, 0);
        if (!read.Values)
            return std::nullopt;
        runs = std::move(read.Values->Spans);
        return std::move(read.Values->Values);
    };
    switch (attribute) {
    case PrintAttribute::Positions: {
        PositionRead read = readMeshPositions(context, 0, unitDivisor);
        if (!read.ok())
            return refused(readFailedText());
        runs = read.Runs.Spans;
        // When the read yields no divisor, zeros are shown in its place. The formatter gets a
        // pointer to this local, or null when the option is off.
        const Vec3 divisor = read.ScalingDivisor.value_or(Vec3{0, 0, 0});
        return printed(formatPositionListing(read.Values, vertexCount, rangeOf(read.Runs.Range),
                                             options.showScalingDivisor ? &divisor : nullptr, progress, sink));
    }
    case PrintAttribute::Normals:
    case PrintAttribute::Tangents:
    case PrintAttribute::Binormals: {
        // The three directions share one path; this number selects both the role to read and the
        // kind the formatter is told, so the two have to follow the same order.
        const int which = attribute == PrintAttribute::Normals ? 0 : attribute == PrintAttribute::Tangents ? 1 : 2;
        const AttributeRole role = which == 0   ? AttributeRole::Normal
                                   : which == 1 ? AttributeRole::Tangent
                                                : AttributeRole::Binormal;
        const auto xyz = readRole(role, 0);
        if (!xyz)
            return refused(readFailedText());
        const VectorKind kind = which == 0 ? VectorKind::Normal : which == 1 ? VectorKind::Tangent : VectorKind::Binormal;
        return printed(formatVectorListing(kind, *xyz, vertexCount, rangeOf(runs), progress, sink));
    }
    case PrintAttribute::Texcoords: {
        const auto uv = readRole(AttributeRole::Texcoord, options.uvSet);
        if (!uv)
            return refused(readFailedText());
        return printed(formatTexcoordListing(*uv, vertexCount, rangeOf(runs), progress, sink));
    }
    case PrintAttribute::Colors: {
        const auto rgba = readRole(AttributeRole::Color, 0);
        if (!rgba)
            return refused(readFailedText());
        // An alpha setting in the options overrides the mesh's own flag, which is used only when
        // the option is unset.
        return printed(formatColorListing(*rgba, vertexCount, rangeOf(runs),
                                          options.hasAlpha.value_or(mesh.HasAlphaChannel), progress, sink));
    }
    case PrintAttribute::BlendWeights: {
        BlendWeightRead weights = readMeshBlendWeights(context, 0);
        if (!weights.ok())
            return refused(readFailedText());
        runs = weights.Runs.Spans;
        return printed(formatBlendWeightListing(weights.Values, blendWeightLayout(mesh), vertexCount,
                                                rangeOf(weights.Runs.Range), progress, sink));
    }
    case PrintAttribute::BlendIndices: {
        BlendWeightRead weights;
        // Weights are read only to hide indices without weight. In that mode a failed weight read
        // fails the whole print, even though weights are not listed.
        if (options.hideWeightlessIndices) {
            weights = readMeshBlendWeights(context, 0);
            if (!weights.ok())
                return refused(readFailedText());
        }
        // The digest shows the address range of the indices.
        BlendIndexRead indices = readMeshBlendIndices(context, 0);
        if (!indices.ok())
            return refused(readFailedText());
        // The runs noted are those of the indices, not of the weights read above, so that byte
        // addresses added later point at the values listed.
        runs = indices.Runs.Spans;
        const std::vector<InfluenceRun> weightLayout = blendWeightLayout(mesh);
        const bool withWeights = options.hideWeightlessIndices;
        return printed(formatBlendIndexListing(indices.Values, blendIndexLayout(mesh), vertexCount,
                                               rangeOf(indices.Runs.Range), withWeights ? &weights.Values : nullptr,
                                               withWeights ? &weightLayout : nullptr, progress, sink));
    }
    // printCheckedList sends polygon indices to printPolygons before this function is reached; the
    // case only completes the switch.
    case PrintAttribute::PolygonIndices:
        break;
    }
    return refused(readFailedText());
}

}  // namespace

std::int64_t printLineCount(const ParameterList &context, PrintAttribute attribute)
{
    if (context.MeshParamSets.empty())
        return 0;
    const MeshParamSet &mesh = context.MeshParamSets.front();
    // A vertex print has one line per vertex, with a negative count taken as 0. For polygon
    // indices the result is a number of indices, those read plus those generated, not a number of
    // polygons.
    if (attribute != PrintAttribute::PolygonIndices)
        return std::max<std::int64_t>(mesh.VertexCount, 0);
    const PolygonIndexCounts counts = polygonIndexCounts(mesh);
    return counts.read + counts.generated;
}

QString storedVertexSetPrecondition(const VertexParamSet &firstSet, PrintAttribute attribute,
                                    const PrintOptions &options)
{
    // The attribute word is translated on its own and then put into the translated sentence, so
    // callers pass it untranslated.
    auto noRecord = [](const char *what) {
        return mw(QT_TRANSLATE_NOOP("MainWindow", "No %1 record in vertex param sets!")).arg(mw(what));
    };
    // The attributes of the role table read one record each (a UV set's).
    if (const std::optional<AttributeRole> role = printedRole(attribute); role && roleInfo(*role).PerCorner) {
        const AttributeRoleInfo &row = roleInfo(*role);
        // Record 0 is asked for first: without it the message says the attribute has no record at
        // all. If it exists but the requested UV set does not, say set 2 where only 0 and 1 are
        // stored, the message is that the channel is not available.
        if (!roleRecord(firstSet, *role, 0))
            return noRecord(row.CheckWord);
        if (row.Multiple && !roleRecord(firstSet, *role, options.uvSet))
            return channelUnavailableText();
        return QString();
    }
    switch (attribute) {
    case PrintAttribute::BlendWeights:
        if (!firstSet.BlendWeightRec && !hasImplicitWeightsOnly(firstSet))
            return noRecord(QT_TRANSLATE_NOOP("MainWindow", "blend weight"));
        return QString();
    case PrintAttribute::BlendIndices:
        if (!firstSet.BlendIndexRec)
            return noRecord(QT_TRANSLATE_NOOP("MainWindow", "blend index"));
        // Hiding weightless indices makes the print depend on weights too, so a missing weight
        // record is refused here unless the weights are implicit only.
        if (options.hideWeightlessIndices && !firstSet.BlendWeightRec && !hasImplicitWeightsOnly(firstSet))
            return noRecord(QT_TRANSLATE_NOOP("MainWindow", "blend weight"));
        return QString();
    default:
        return QString();  // positions and polygon indices need no record here
    }
}

namespace {

// A vertex set holding only what one vertex print reads; a record of an
// attribute the mesh does not have is left behind.
VertexParamSet restrictVertexSet(const MeshParamSet &mesh, const VertexParamSet &from, PrintAttribute attribute,
                                 bool withWeights)
{
    // Starts from an empty set and copies in the addressing, stride and type fields, which do not
    // depend on the attribute. Records are added below only for the attribute printed, so the
    // check is not given records this print does not use.
    VertexParamSet set;
    set.VertexCount = from.VertexCount;
    set.IsRelative = from.IsRelative;
    set.RelativeAddress = from.RelativeAddress;
    set.IsSameStride = from.IsSameStride;
    set.Stride = from.Stride;
    set.IsSameType = from.IsSameType;
    set.DataType = from.DataType;
    set.IsBlendInfoAddressRelative = from.IsBlendInfoAddressRelative;
    const bool texcoords = mesh.HasTexcoord && attribute == PrintAttribute::Texcoords;
    const bool skin = mesh.HasSkinningInfo;
    // One record of the role table, when the mesh carries it.
    if (const std::optional<AttributeRole> role = printedRole(attribute);
        role && roleInfo(*role).PerCorner && !roleInfo(*role).Multiple) {
        // The copied record may itself be empty. printContextFromStoredMesh then finds no record
        // in the set and leaves the role's mesh flag off.
        if (meshHasRole(mesh, *role))
            *roleRecordSlot(set, *role) = from.*(roleInfo(*role).Record);
        return set;
    }
    switch (attribute) {
    case PrintAttribute::Positions:
        set.PositionRec = from.PositionRec;
        set.BoundingConstraint = from.BoundingConstraint;
        set.BoundingBoxAddress = from.BoundingBoxAddress;
        break;
    case PrintAttribute::Texcoords:
        if (texcoords) {
            set.TexcoordRecs = from.TexcoordRecs;
            set.UVFactors = from.UVFactors;
        }
        break;
    case PrintAttribute::BlendWeights:
    case PrintAttribute::BlendIndices:
        if (!skin)
            break;
        set.PerVertexBoneCount = from.PerVertexBoneCount;
        // An index print takes the weight fields along only when weightless indices are to be
        // hidden; otherwise the weight record stays behind.
        if (attribute == PrintAttribute::BlendWeights || withWeights) {
            set.HasImplicitWeight = from.HasImplicitWeight;
            set.BlendWeightRec = from.BlendWeightRec;
        }
        // The bone mapping travels with the index record, in both its forms: the mapping record
        // and the list of user-defined indices.
        if (attribute == PrintAttribute::BlendIndices) {
            set.BlendIndexRec = from.BlendIndexRec;
            set.HasBoneIndexMapping = from.HasBoneIndexMapping;
            set.UseUserDefinedIndices = from.UseUserDefinedIndices;
            set.MappingBoneIndexRec = from.MappingBoneIndexRec;
            set.MappingBoneIndices = from.MappingBoneIndices;
        }
        break;
    default:
        break;
    }
    return set;
}

// The mesh's vertex count: the sum over its vertex sets, or the count it
// carries when it has none.
int storedVertexCount(const MeshParamSet &mesh)
{
    // Works on a scratch mesh, as computeDerivedCounts writes its results into the mesh it is
    // given.
    MeshParamSet counted;
    counted.VertexCount = mesh.VertexCount;
    counted.VertexParamSets = mesh.VertexParamSets;
    computeDerivedCounts(counted);
    return counted.VertexCount;
}

void copySource(ParameterList &to, const ParameterList &from, SourceSlot slot)
{
    // Copies one entry to the same slot, leaving the context's other source files as they were.
    to.SourceFiles[slotIndex(slot)] = from.SourceFiles[slotIndex(slot)];
}

}  // namespace

std::optional<ParameterList> printContextFromStoredMesh(const ParameterList &list, int mesh, PrintAttribute attribute,
                                                        const PrintOptions &options)
{
    // A mesh number outside the list, negative ones included, gives nullopt and not an error text,
    // so the caller has to supply the message.
    if (mesh < 0 || static_cast<std::size_t>(mesh) >= list.MeshParamSets.size())
        return std::nullopt;
    const MeshParamSet &stored = list.MeshParamSets[static_cast<std::size_t>(mesh)];

    ParameterList context;
    context.IsBigEndian = list.IsBigEndian;
    context.IsMultiSource = list.IsMultiSource;
    // With a shared source one entry serves all attributes. With several sources only the names
    // this print needs are copied, so the context does not name files it has no use for.
    if (!list.IsMultiSource) {
        context.SharedSource = list.SharedSource;
    } else {
        const std::optional<AttributeRole> role = printedRole(attribute);
        if (!role) {
            copySource(context, list, SourceSlot::PolygonVertexIndex);
        } else if (roleInfo(*role).BlendRecord) {
            // The check of a skinned mesh measures both blend sources, so
            // both names are needed even when only one of them is read.
            copySource(context, list, SourceSlot::BlendWeight);
            copySource(context, list, SourceSlot::BlendIndex);
        } else {
            copySource(context, list, roleInfo(*role).Slot);
        }
    }

    MeshParamSet m;
    m.MeshName = stored.MeshName;
    if (!isVertexPrint(attribute)) {
        // The polygon part alone, without material groups.
        // The vertex count stays: an implicit mesh and an implicit polygon
        // set both index consecutive vertices of the mesh, and the check
        // bounds them by it.
        m.IsImplicit = stored.IsImplicit;
        m.ImplicitStorageMethod = stored.ImplicitStorageMethod;
        m.VertexCount = storedVertexCount(stored);
        if (!stored.IsImplicit)
            m.PolygonParamSets = stored.PolygonParamSets;
        // Clears the material data in the copies, not in the stored mesh, since a polygon print
        // does not list materials.
        for (PolygonParamSet &set : m.PolygonParamSets) {
            set.MaterialGroupInfoType = MaterialGroupInfoType::None;
            set.PolygonRange.clear();
            set.MaterialIDs.clear();
            set.PolygonMaterialIndex.reset();
        }
        computeDerivedCounts(m);
        context.MeshParamSets.push_back(std::move(m));
        return context;
    }

    // A vertex print: consecutive vertices, no polygon data.
    m.IsImplicit = true;
    m.ImplicitStorageMethod = ImplicitStorageMethod::Triangle;
    const bool withWeights = attribute == PrintAttribute::BlendIndices && options.hideWeightlessIndices;
    for (const VertexParamSet &set : stored.VertexParamSets)
        m.VertexParamSets.push_back(restrictVertexSet(stored, set, attribute, withWeights));
    if (!m.VertexParamSets.empty()) {
        const VertexParamSet &first = m.VertexParamSets.front();
        // Flags come from the records that restrictVertexSet kept in the first set, not from the
        // stored mesh. A normals print therefore ends up with the normal flag alone, and with no
        // flag if the stored set had no normal record.
        for (const AttributeRoleInfo &role : attributeRoles())
            if (role.Flag)
                m.*(role.Flag) = roleRecord(first, role.Role) != nullptr;
        // Skinning counts as present with any one of its three parts, so an index print without
        // weights still qualifies.
        m.HasSkinningInfo = first.BlendWeightRec.has_value() || first.HasImplicitWeight || first.BlendIndexRec.has_value();
    }
    // A role's stored-backwards flag goes with the role.
    for (const AttributeRoleInfo &role : attributeRoles())
        if (role.Flag && role.Reversed && m.*(role.Flag))
            m.*(role.Reversed) = stored.*(role.Reversed);
    if (m.HasColor)
        m.HasAlphaChannel = stored.HasAlphaChannel;
    if (m.HasTexcoord) {
        m.FlipUV = stored.FlipUV;
        // The number of UV sets is that of the records in the first vertex set, and the labels are
        // cut to match: with three labels and two records, two labels remain.
        m.UVSetCount = static_cast<int>(m.VertexParamSets.front().TexcoordRecs.size());
        m.UVSetLabels = stored.UVSetLabels.mid(0, m.UVSetCount);
    }
    m.InvertAxis = stored.InvertAxis;
    m.Translation = stored.Translation;
    m.Rotation = stored.Rotation;
    m.Scaling = stored.Scaling;
    // Runs after the vertex sets are in place, because the mesh's vertex count is derived from
    // them; it is not copied from the stored mesh.
    computeDerivedCounts(m);
    context.MeshParamSets.push_back(std::move(m));
    return context;
}

namespace {

// Writes the first `count` decoded indices (end marks undone) as 32-bit
// little-endian integers, one block at a time.
bool writeIndexDump(safeio::SafeOutput &file, const std::vector<std::int32_t> &indices, int count)
{
    // A count that is zero or negative writes nothing, and one beyond the array stops at its end.
    const std::size_t n = std::min(indices.size(), count > 0 ? static_cast<std::size_t>(count) : std::size_t(0));
    constexpr std::size_t kBlock = 16384;
    std::vector<char> block(kBlock * 4);
    char *buffer = block.data();
    for (std::size_t first = 0; first < n; first += kBlock) {
        // The last block may be short: 20000 indices go out as 16384 and then 3616, the latter as
        // 14464 bytes.
        const std::size_t m = std::min(kBlock, n - first);
        for (std::size_t i = 0; i < m; ++i) {
            const std::int32_t e = indices[first + i];
            // Undoes the end mark, so the file holds plain vertex indices without polygon
            // boundaries: 0, 1, -3 is written as 0, 1, 2.
            qToLittleEndian<std::int32_t>(e < 0 ? ~e : e, buffer + 4 * i);
        }
        const qint64 bytes = static_cast<qint64>(m * 4);
        if (!file.write(buffer, bytes))
            return false;
    }
    return true;
}

}  // namespace

DumpOutcome dumpPolygonIndices(CMeshExtractor &engine, ParameterList &context, const QString &path,
                               QString &message, const QStringList &inputs)
{
    // Default options are enough, as the check settings for polygon indices do not depend on any
    // option.
    const PrintOptions options;
    if (context.MeshParamSets.empty()) {
        message = mw(QT_TRANSLATE_NOOP("MainWindow", "No mesh param in list!"));
        return DumpOutcome::CheckFailed;
    }
    const CheckResult checked = checkPrintList(engine, context, PrintAttribute::PolygonIndices, options);
    if (!checked) {
        message = checked.message();
        return DumpOutcome::CheckFailed;
    }
    return dumpCheckedList(checked.value(), path, message, inputs);
}

DumpOutcome dumpCheckedList(const CheckedList &checked, const QString &path, QString &message,
                            const QStringList &inputs)
{
    if (checked.list().MeshParamSets.empty()) {
        message = mw(QT_TRANSLATE_NOOP("MainWindow", "No mesh param in list!"));
        return DumpOutcome::CheckFailed;
    }
    // Decoding comes before the output is opened, so corrupt data is reported without touching the
    // file at the path.
    const PolygonDecode decoded = decodeMeshPolygons(checked.list(), 0);
    if (!decoded.ok()) {
        message = corruptDataText();
        return DumpOutcome::Corrupt;
    }
    safeio::SafeOutput file;
    // The steps run in this order and stop at the first that fails; commit is reached only after
    // all blocks are written. The error text of the file object is then added below the general
    // message.
    if (!file.open(path, inputs) || !writeIndexDump(file, decoded.Indices, decoded.IndexCount) || !file.commit()) {
        message = mw(QT_TRANSLATE_NOOP("MainWindow", "Failed to save dump!")) + QLatin1Char('\n') +
                  file.errorString();
        return DumpOutcome::WriteFailed;
    }
    message = mw(QT_TRANSLATE_NOOP("MainWindow", "Dump saved."));
    return DumpOutcome::Saved;
}
