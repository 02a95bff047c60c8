/*
 * Validates a request to rewrite an indexed table, then carries it out in memory or in blocks.
 * reorganizeData refuses bad values before it opens a file and checks the file sizes before it
 * reads one, so the code below it can rely on positive counts and extents that fitted the files
 * when checked. It gathers the derived sizes in a Run and tries to allocate three whole buffers:
 * with all three it calls runWhole, otherwise runStreamed. Both use the same readers and range
 * check, open the output after a full pass over the indices, and commit it as their last step on
 * the file. A Meter carries progress out and cancellation back in, and fail() turns a status into
 * the result the caller sees.
 */
#include "reorganize/data_reorganizer.h"

#include "common/safe_output.h"

#include "common/number_format.h"
#include "extract/element_types.h"
#include "extract/source_file.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The window's class: its messages are translated in its context.
const char *const kContext = "DlgDataReorganizer";

// A streamed run reads and writes through blocks of at most this size, kept
// on the stack so that streaming never depends on a heap allocation.
constexpr qint64 kMaxBlockBytes = 64 * 1024;
// The Interpret text must stay well inside what a QString can hold.
constexpr qint64 kMaxTextLimit = qint64{1} << 29;

using Buffer = std::unique_ptr<unsigned char[]>;

// A whole buffer of `size` bytes, or null when the size passes `limit` or the
// allocation fails.
Buffer allocate(qint64 size, qint64 limit)
{
    // Null is not an error to the caller: it makes reorganizeData stream instead. A size of 0 must
    // therefore still give a real pointer, which is why at least one byte is requested; an
    // ElementSize of 0 passes the checks and yields an empty table and output.
    if (size < 0 || size > limit)
        return nullptr;
    return Buffer(new (std::nothrow) unsigned char[static_cast<std::size_t>(std::max<qint64>(size, 1))]);
}

// Only regular files: a directory cannot be read, and opening a FIFO or a
// device would block or deliver endless data.
bool openInput(SourceFile &file, const QString &path)
{
    return QFileInfo(path).isFile() && file.open(path);
}

// Loads one index that is already in host order; widths other than 1 and 2 are read as 4 bytes, so
// the caller must pass 1, 2 or 4. memcpy keeps the load valid for a byte pointer of any alignment.
std::uint32_t indexValue(const unsigned char *p, int width)
{
    switch (width) {
    case 1: return p[0];
    case 2: {
        std::uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    default: {
        std::uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    }
}

// Where and how the reference indices lie.
struct IndexLayout {
    // Index number i starts at address + i * (width + excess). With address 16, width 2 and excess
    // 2, index 3 lies at 16 + 3 * 4 = 28.
    qint64 address = 0;
    int width = 1;
    qint64 excess = 0;
    bool bigEndian = false;
};

// Reads `n` indices, starting with index number `first`, packed into `dst`
// in host order. False when the file delivers fewer bytes than asked.
bool readIndexRun(SourceFile &file, const IndexLayout &layout, qint64 first, qint64 n, unsigned char *dst)
{
    const qint64 w = layout.width;
    file.seek(layout.address + first * (w + layout.excess));
    // Without gaps the run is one read; with gaps it takes one read per index. The skip after the
    // last index may pass the end of the file, since the size check asks for no trailing excess;
    // its outcome is not examined, and the next run seeks to an absolute position anyway.
    if (layout.excess == 0) {
        if (file.read(dst, n * w) != n * w)
            return false;
    } else {
        for (qint64 i = 0; i < n; ++i) {
            if (file.read(dst + i * w, w) != w)
                return false;
            file.skip(layout.excess);
        }
    }
    // The swap comes after packing, so it works on `n` adjacent values. Callers can then hand the
    // bytes straight to indexValue, whatever the file's byte order.
    swapElementBytes(dst, layout.bigEndian ? layout.width : 1, static_cast<std::size_t>(n));
    return true;
}

// Position of the first of `n` packed indices that is not below `dataCount`;
// -1 when all are.
qint64 firstOutOfRange(const unsigned char *indices, qint64 n, int width, qint32 dataCount)
{
    // The comparison is unsigned, so a UINT32 index such as 4294967295 counts as too large and not
    // as -1. The cast is sound because reorganizeData has already refused counts of 0 or below.
    const auto count = static_cast<std::uint32_t>(dataCount);
    for (qint64 i = 0; i < n; ++i)
        if (indexValue(indices + i * width, width) >= count)
            return i;
    return -1;
}

// Reads elements [first, first + n) of the table packed without gaps.
bool readTableRun(SourceFile &file, const ReorganizeParams &params, qint64 first, qint64 n, unsigned char *dst)
{
    const qint64 size = params.ElementSize;
    const qint64 stride = size + params.ExcessBytes;
    // Widening to 64 bits before the sum keeps offsets past 2 GiB exact. With DataAddress 100,
    // ElementSize 12 and ExcessBytes 4, element 5 starts at 100 + 5 * 16 = 180.
    file.seek(qint64{params.DataAddress} + first * stride);
    if (params.ExcessBytes == 0)
        return file.read(dst, n * size) == n * size;
    for (qint64 i = 0; i < n; ++i) {
        if (file.read(dst + i * size, size) != size)
            return false;
        file.skip(params.ExcessBytes);
    }
    return true;
}

// Whole-buffer runs read, copy and write in pieces of about this size, so
// that progress moves and a cancel is seen within a fraction of a second.
constexpr qint64 kPieceBytes = qint64{8} << 20;

// Items of `itemBytes` bytes in one piece (at least 1).
qint64 itemsPerPiece(qint64 itemBytes) { return std::max<qint64>(1, kPieceBytes / std::max<qint64>(itemBytes, 1)); }

// Counts the bytes a run has handled and reports them.
struct Meter {
    // One Meter lives for a whole run, and `done` accumulates over all its phases. `total` must be
    // the sum of everything the run will add, or the reported share would not end at the full
    // amount.
    Progress *progress = nullptr;
    qint64 total = 0;
    qint64 done = 0;
    // False when the run is cancelled.
    bool add(qint64 bytes)
    {
        done += bytes;
        return progressUpdate(progress, done, total);
    }
};

// Longest decimal text of one element of the interpretation's size.
qint64 maxDigits(int elementSize)
{
    // The 4-byte case has room for a minus sign because appendReorganizeInterpretation prints
    // those values as signed.
    switch (elementSize) {
    case 1: return 3;   // 255
    case 2: return 5;   // 65535
    default: return 11; // -2147483648
    }
}

// Zero bytes succeed without touching the output. The last flush of a streamed run relies on this
// when the output ended exactly on a block boundary.
bool writeAll(safeio::SafeOutput &out, const unsigned char *data, qint64 bytes)
{
    return bytes == 0 || out.write(reinterpret_cast<const char *>(data), bytes);
}

// Cancelled is kept apart from Failed so that runWhole can report a user's cancel as such and not
// as a write error.
enum class WriteOutcome { Written, Failed, Cancelled };

// Writes `bytes` in pieces, reporting each.
WriteOutcome writeMetered(safeio::SafeOutput &out, const unsigned char *data, qint64 bytes, Meter &meter)
{
    // 20 MiB go out as pieces of 8, 8 and 4 MiB. With `bytes` 0 the loop is not entered and the
    // result is Written.
    for (qint64 at = 0; at < bytes; at += kPieceBytes) {
        const qint64 piece = std::min(kPieceBytes, bytes - at);
        if (!writeAll(out, data + at, piece))
            return WriteOutcome::Failed;
        if (!meter.add(piece))
            return WriteOutcome::Cancelled;
    }
    return WriteOutcome::Written;
}

// Clears what would suggest a finished run, the text and the byte count, but keeps outputPath,
// streamed and failedIndexPosition for the caller. `reason` is not set here; reorganizeData adds
// it afterwards where it applies.
ReorganizeResult &fail(ReorganizeResult &result, ReorganizeStatus status)
{
    result.status = status;
    result.message = reorganizeMessage(status);
    result.text.clear();
    result.outputBytes = 0;
    return result;
}

// Everything a run needs once the checks on the typed values have passed.
struct Run {
    explicit Run(const ReorganizeParams &p) : params(p) {}

    // A reference, as `text` and `writeError` are plain pointers: the Run owns none of them and
    // must not outlive the reorganizeData call that set it up. `text` may be null, meaning no
    // interpretation, but `writeError` must be set because the failure paths write through it
    // unchecked.
    const ReorganizeParams &params;
    IndexLayout layout;
    qint64 stride = 0;       // element size + excess
    qint64 indexBytes = 0;   // index count * w
    qint64 tableBytes = 0;   // data count * element size
    qint64 outputBytes = 0;  // index count * element size
    int interpretSize = 0;   // 0 without interpretation
    std::string *text = nullptr;
    QStringList inputs;      // the data and index files: never the output
    QString *writeError = nullptr;  // the output's reason when it cannot be written
};

// The three whole buffers: read, check, build, write.
ReorganizeStatus runWhole(const Run &run, SourceFile &data, SourceFile &index, unsigned char *indices,
                          unsigned char *table, unsigned char *output, const QString &outputPath,
                          qint64 &failedPosition, Progress *progress)
{
    const ReorganizeParams &p = run.params;
    const int w = run.layout.width;
    const qint64 size = p.ElementSize;
    // The output counts twice, once for the copy in memory and once for the write. 1000 UINT16
    // indices into 100 elements of 12 bytes give 2000 + 1200 + 2 * 12000 = 27200.
    Meter meter{progress, run.indexBytes + run.tableBytes + 2 * run.outputBytes};

    const qint64 indicesPerPiece = itemsPerPiece(w);
    for (qint64 first = 0; first < p.IndexCount; first += indicesPerPiece) {
        const qint64 n = std::min<qint64>(indicesPerPiece, p.IndexCount - first);
        if (!readIndexRun(index, run.layout, first, n, indices + first * w))
            return ReorganizeStatus::ReadFailed;
        if (!meter.add(n * w))
            return ReorganizeStatus::Cancelled;
    }
    // Checking the whole index stream here is what keeps the copy loop below inside `table`, as
    // that loop tests nothing itself. The position is -1 when every index is good.
    failedPosition = firstOutOfRange(indices, p.IndexCount, w, p.DataCount);
    if (failedPosition >= 0)
        return ReorganizeStatus::OutOfRangeIndex;
    // Used for reading the table and again for building the output. Elements of 12 bytes give
    // 8388608 / 12 = 699050 per piece; an element larger than 8 MiB is a piece of its own.
    const qint64 elementsPerPiece = itemsPerPiece(size);
    for (qint64 first = 0; first < p.DataCount; first += elementsPerPiece) {
        const qint64 n = std::min<qint64>(elementsPerPiece, p.DataCount - first);
        if (!readTableRun(data, p, first, n, table + first * size))
            return ReorganizeStatus::ReadFailed;
        if (!meter.add(n * size))
            return ReorganizeStatus::Cancelled;
    }
    // The table and the indices are now in memory, so both inputs can be closed before the output
    // is opened.
    data.close();
    index.close();

    // Output slot i receives the table element named by index i. If index 2 holds 5 and elements
    // have 12 bytes, table bytes 60 to 71 go to output bytes 24 to 35. The index is widened first
    // so that the product cannot wrap at 32 bits.
    for (qint64 first = 0; first < p.IndexCount; first += elementsPerPiece) {
        const qint64 end = std::min<qint64>(first + elementsPerPiece, p.IndexCount);
        for (qint64 i = first; i < end; ++i)
            std::memcpy(output + i * size, table + qint64{indexValue(indices + i * w, w)} * size,
                        static_cast<std::size_t>(size));
        if (!meter.add((end - first) * size))
            return ReorganizeStatus::Cancelled;
    }

    // Created only now, so a read error, a bad index or a cancel up to this point returns without
    // having opened the output.
    safeio::SafeOutput out;
    if (!out.open(outputPath, run.inputs)) {
        *run.writeError = out.errorString();
        return ReorganizeStatus::CannotOpenOutput;
    }
    const WriteOutcome written = writeMetered(out, output, run.outputBytes, meter);
    // A cancelled or failed write never commits: the old file stays.
    if (written != WriteOutcome::Written || !out.commit()) {
        *run.writeError = out.errorString();
        out.cancel();
        return written == WriteOutcome::Cancelled ? ReorganizeStatus::Cancelled : ReorganizeStatus::WriteFailed;
    }
    // Built from the finished buffer after the commit, so text is produced only for an output that
    // was saved.
    if (run.text)
        appendReorganizeInterpretation(*run.text, output, run.outputBytes, run.interpretSize, p.BigEndian);
    return ReorganizeStatus::Done;
}

// No whole buffers: one pass over the indices for the range check, then the
// output block by block, each element read from the data file.
ReorganizeStatus runStreamed(const Run &run, qint64 blockBytes, SourceFile &data, SourceFile &index,
                             const QString &outputPath, qint64 &failedPosition, Progress *progress)
{
    const ReorganizeParams &p = run.params;
    const int w = run.layout.width;
    // The indices are read twice but metered only in the checking pass, so they enter the total
    // once; the output is added as each block is flushed.
    Meter meter{progress, run.indexBytes + run.outputBytes};
    // Together these take 128 KiB of stack, which the calling thread must have to spare.
    unsigned char indices[kMaxBlockBytes];
    unsigned char block[kMaxBlockBytes];
    // reorganizeData passes a multiple of 4 that is at least 4, so a block holds a whole number of
    // indices and never zero, which would keep the loops from advancing. 65536 bytes hold 32768
    // UINT16 indices.
    const qint64 perBlock = blockBytes / w;

    for (qint64 first = 0; first < p.IndexCount; first += perBlock) {
        const qint64 n = std::min<qint64>(perBlock, p.IndexCount - first);
        if (!readIndexRun(index, run.layout, first, n, indices))
            return ReorganizeStatus::ReadFailed;
        const qint64 bad = firstOutOfRange(indices, n, w, p.DataCount);
        if (bad >= 0) {
            // `bad` counts from the start of the block, the result from the start of the stream:
            // position 10 in the block starting at 65536 becomes 65546.
            failedPosition = first + bad;
            return ReorganizeStatus::OutOfRangeIndex;
        }
        if (!meter.add(n * w))
            return ReorganizeStatus::Cancelled;
    }

    safeio::SafeOutput out;
    if (!out.open(outputPath, run.inputs)) {
        *run.writeError = out.errorString();
        return ReorganizeStatus::CannotOpenOutput;
    }
    const qint64 size = p.ElementSize;
    // Bytes waiting in `block`. A full block is flushed at once, so there is room for at least one
    // more byte whenever a new piece is measured, and the copy loop moves forward.
    qint64 fill = 0;
    bool cancelled = false;
    // Returns false both for a failed write and for a cancel, with `cancelled` telling them apart.
    // Callers set WriteFailed in either case and the status is corrected after the loops. `fill`
    // is reset only on success.
    auto flush = [&]() {
        if (!writeAll(out, block, fill))
            return false;
        // No value is cut by a block boundary: interpreted elements have 1, 2 or 4 bytes, and the
        // block size is a multiple of 4.
        if (run.text)
            appendReorganizeInterpretation(*run.text, block, fill, run.interpretSize, p.BigEndian);
        if (!meter.add(fill)) {
            cancelled = true;
            return false;
        }
        fill = 0;
        return true;
    };
    ReorganizeStatus status = ReorganizeStatus::Done;
    for (qint64 first = 0; first < p.IndexCount && status == ReorganizeStatus::Done; first += perBlock) {
        const qint64 n = std::min<qint64>(perBlock, p.IndexCount - first);
        if (!readIndexRun(index, run.layout, first, n, indices)) {
            status = ReorganizeStatus::ReadFailed;
            break;
        }
        for (qint64 i = 0; i < n; ++i) {
            const std::uint32_t v = indexValue(indices + i * w, w);
            // The index file was checked in the first pass; it may have
            // changed since.
            if (v >= static_cast<std::uint32_t>(p.DataCount)) {
                failedPosition = first + i;
                status = ReorganizeStatus::OutOfRangeIndex;
                break;
            }
            // Elements are fetched in index order, so consecutive ones may lie anywhere in the
            // table and each piece needs its own seek.
            qint64 position = qint64{p.DataAddress} + qint64{v} * run.stride;
            qint64 remaining = size;
            while (remaining > 0) {
                // An element may straddle blocks, or be larger than one. With 12-byte elements and
                // a 65536-byte block, 5461 elements fill 65532 bytes; the next one puts 4 bytes in
                // this block and, after the flush, its other 8 in the next.
                const qint64 piece = std::min(remaining, blockBytes - fill);
                data.seek(position);
                if (data.read(block + fill, piece) != piece) {
                    status = ReorganizeStatus::ReadFailed;
                    break;
                }
                fill += piece;
                position += piece;
                remaining -= piece;
                if (fill == blockBytes && !flush()) {
                    status = ReorganizeStatus::WriteFailed;
                    break;
                }
            }
            // The breaks above leave only the piece loop; this one ends the index loop, and the
            // outer loop's condition ends the rest.
            if (status != ReorganizeStatus::Done)
                break;
        }
    }
    // Writes the last, partly filled block. With nothing left it writes no bytes but still polls
    // the meter, so a late cancel is noticed before the commit.
    if (status == ReorganizeStatus::Done && !flush())
        status = ReorganizeStatus::WriteFailed;
    // Must come after the last flush and before the commit: it replaces the provisional
    // WriteFailed and keeps a cancelled run from being committed.
    if (cancelled)
        status = ReorganizeStatus::Cancelled;
    if (status == ReorganizeStatus::Done && !out.commit())
        status = ReorganizeStatus::WriteFailed;
    if (status != ReorganizeStatus::Done) {
        *run.writeError = out.errorString();
        out.cancel();
    }
    return status;
}

}  // namespace

// Also the reference spelling for reorganizeIndexTypeFromName. A value outside the enum gives an
// empty string.
QString reorganizeIndexTypeName(ReorganizeIndexType type)
{
    switch (type) {
    case ReorganizeIndexType::UInt8: return QStringLiteral("UINT8");
    case ReorganizeIndexType::UInt16: return QStringLiteral("UINT16");
    case ReorganizeIndexType::UInt32: return QStringLiteral("UINT32");
    }
    return QString();
}

// Compares with the names reorganizeIndexTypeName returns, case included, so "uint8" finds
// nothing. A new index type has to be added to this list as well as to the switches.
std::optional<ReorganizeIndexType> reorganizeIndexTypeFromName(const QString &name)
{
    for (ReorganizeIndexType type :
         {ReorganizeIndexType::UInt8, ReorganizeIndexType::UInt16, ReorganizeIndexType::UInt32})
        if (name == reorganizeIndexTypeName(type))
            return type;
    return std::nullopt;
}

// The 0 for a value outside the enum is what reorganizeData tests to refuse it as
// InvalidParameter.
int reorganizeIndexWidth(ReorganizeIndexType type)
{
    switch (type) {
    case ReorganizeIndexType::UInt8: return 1;
    case ReorganizeIndexType::UInt16: return 2;
    case ReorganizeIndexType::UInt32: return 4;
    }
    return 0;
}

int reorganizeInterpretationWidth(ReorganizeInterpretation interpretation)
{
    switch (interpretation) {
    case ReorganizeInterpretation::None: return 0;
    case ReorganizeInterpretation::UnsignedChar: return 1;
    case ReorganizeInterpretation::UnsignedShort: return 2;
    case ReorganizeInterpretation::UnsignedInt: return 4;
    }
    return 0;
}

// The literals stand inside the translate calls so that Qt's translation tools can extract them.
// The three open failures share one text; callers that need to know which file it was must look at
// the status.
QString reorganizeMessage(ReorganizeStatus status)
{
    switch (status) {
    case ReorganizeStatus::Done: return QString();
    case ReorganizeStatus::InvalidInputFile: return QCoreApplication::translate(kContext, "Invalid Input File!");
    case ReorganizeStatus::InvalidDataCount: return QCoreApplication::translate(kContext, "Invalid Data Count!");
    case ReorganizeStatus::InvalidIndexCount: return QCoreApplication::translate(kContext, "Invalid Index Count!");
    case ReorganizeStatus::InvalidParameter:
        return QCoreApplication::translate(kContext, "Invalid Parameter Value!");
    case ReorganizeStatus::CannotInterpret:
        return QCoreApplication::translate(kContext, "Not possible to interpret output with current data type!");
    case ReorganizeStatus::TooManyToInterpret:
        return QCoreApplication::translate(kContext, "Too many elements to interpret!");
    case ReorganizeStatus::CannotOpenData:
    case ReorganizeStatus::CannotOpenIndex:
    case ReorganizeStatus::CannotOpenOutput: return QCoreApplication::translate(kContext, "Cannot open file!");
    case ReorganizeStatus::DataFileTooSmall:
        return QCoreApplication::translate(kContext, "File too small for data of current params!");
    case ReorganizeStatus::IndexFileTooSmall:
        return QCoreApplication::translate(kContext, "File too small for indices of current params!");
    case ReorganizeStatus::OutOfRangeIndex: return QCoreApplication::translate(kContext, "Out of range index!");
    case ReorganizeStatus::ReadFailed: return QCoreApplication::translate(kContext, "Cannot read file!");
    case ReorganizeStatus::WriteFailed: return QCoreApplication::translate(kContext, "Cannot write file!");
    case ReorganizeStatus::OutputIsInput:
        return QCoreApplication::translate(kContext, "The output file must not be an input file!");
    case ReorganizeStatus::Cancelled: return QCoreApplication::translate(kContext, "Cancelled.");
    }
    return QString();
}

// A file that is too small, or an output path that names an input, counts as refused input and not
// as a file error.
bool reorganizeIsFileError(ReorganizeStatus status)
{
    switch (status) {
    case ReorganizeStatus::CannotOpenData:
    case ReorganizeStatus::CannotOpenIndex:
    case ReorganizeStatus::ReadFailed:
    case ReorganizeStatus::CannotOpenOutput:
    case ReorganizeStatus::WriteFailed: return true;
    default: return false;
    }
}

QString reorganizeOutputPath(const QString &dataPath) { return dataPath + QStringLiteral(".out"); }

QString reorganizeOutputPath(const ReorganizeParams &params)
{
    return params.OutputPath.isEmpty() ? reorganizeOutputPath(params.DataPath) : params.OutputPath;
}

// Negative fields count as 0, so this can be asked before the values are checked. The output
// enters once here, although runWhole meters it twice. With both counts and the element size at
// 2147483647 and UINT32 indices, the sum is 2^63 - 2, which still fits.
qint64 reorganizeWorkBytes(const ReorganizeParams &params)
{
    const qint64 w = reorganizeIndexWidth(params.IndexType);
    const qint64 indices = std::max<qint64>(params.IndexCount, 0);
    return indices * w + std::max<qint64>(params.DataCount, 0) * std::max<qint64>(params.ElementSize, 0) +
           indices * std::max<qint64>(params.ElementSize, 0);
}

// Address 100, 3 elements of 12 bytes and an excess of 4 need 100 + 2 * 16 + 12 = 144 bytes: the
// gap after the last element is not required.
qint64 reorganizeRequiredDataBytes(const ReorganizeParams &params)
{
    const qint64 count = std::max<qint64>(params.DataCount, 1);
    return qint64{params.DataAddress} + (count - 1) * (qint64{params.ElementSize} + params.ExcessBytes) +
           params.ElementSize;
}

// Address 16 and 4 UINT16 indices with an excess of 2 need 16 + 2 + 3 * 4 = 30 bytes.
qint64 reorganizeRequiredIndexBytes(const ReorganizeParams &params)
{
    const qint64 count = std::max<qint64>(params.IndexCount, 1);
    const qint64 w = reorganizeIndexWidth(params.IndexType);
    return qint64{params.IndexAddress} + w + (count - 1) * (w + params.IndexExcessBytes);
}

// Can be called block after block on the same text, since the comma depends on what `text` already
// holds. Bytes left over at the end that do not make a whole element are ignored.
void appendReorganizeInterpretation(std::string &text, const unsigned char *data, qint64 bytes, int elementSize,
                                    bool bigEndian)
{
    if (elementSize != 1 && elementSize != 2 && elementSize != 4)
        return;
    char number[24];
    for (qint64 at = 0; at + elementSize <= bytes; at += elementSize) {
        std::int64_t value = 0;
        unsigned char element[4];
        std::memcpy(element, data + at, static_cast<std::size_t>(elementSize));
        // Reverses the copy, not the caller's data, which may be the output buffer itself. On a
        // little-endian host the bytes 01 02 give 258 with the reversal and 513 without.
        if (bigEndian)
            std::reverse(element, element + elementSize);
        if (elementSize == 1) {
            value = element[0];
        } else if (elementSize == 2) {
            std::uint16_t v;
            std::memcpy(&v, element, sizeof v);
            value = v;
        } else {
            // Signed on purpose of the format: the bytes FF FF FF FF are listed as -1, not as
            // 4294967295.
            std::int32_t v;
            std::memcpy(&v, element, sizeof v);
            value = v;
        }
        if (!text.empty())
            text.push_back(',');
        // formatInt's return value marks the end of the digits, so the difference is their length;
        // no terminator is needed.
        text.append(number, static_cast<std::size_t>(numfmt::formatInt(number, value) - number));
    }
}

ReorganizeResult reorganizeData(const ReorganizeParams &params, ReorganizeInterpretation interpretation,
                                const ReorganizeLimits &limits, Progress *progress)
{
    ReorganizeResult result;

    // 1. The inputs; the second path counts only with the switch on.
    const QString &dataPath = params.DataPath;
    const QString &indexPath = params.SeparateIndexFile ? params.IndexPath : params.DataPath;
    // Set before the first check can fail, so that refused runs also name their output. An empty
    // data path is left out because its default would be just ".out".
    if (!dataPath.isEmpty())
        result.outputPath = reorganizeOutputPath(params);

    // 2. - 4.
    if (dataPath.isEmpty() || indexPath.isEmpty())
        return fail(result, ReorganizeStatus::InvalidInputFile);
    if (params.DataCount <= 0)
        return fail(result, ReorganizeStatus::InvalidDataCount);
    if (params.IndexCount <= 0)
        return fail(result, ReorganizeStatus::InvalidIndexCount);
    const int w = reorganizeIndexWidth(params.IndexType);
    // Addresses and the element size need no upper test, as a qint32 cannot exceed
    // kReorganizeMaxValue. An ElementSize of 0 is accepted here.
    if (params.DataAddress < 0 || params.ElementSize < 0 || params.ExcessBytes < 0 ||
        params.ExcessBytes > kReorganizeMaxDataExcess || params.IndexAddress < 0 || params.IndexExcessBytes < 0 ||
        params.IndexExcessBytes > kReorganizeMaxIndexExcess || w == 0)
        return fail(result, ReorganizeStatus::InvalidParameter);

    // 5. Interpret: the element must be one value of the chosen type, and the
    // text must stay within its limit.
    const int interpretSize = reorganizeInterpretationWidth(interpretation);
    if (interpretation != ReorganizeInterpretation::None) {
        if (params.ElementSize != interpretSize)
            return fail(result, ReorganizeStatus::CannotInterpret);
        const qint64 count = params.IndexCount;
        // Worst case of digits plus commas: 3 values of 2 bytes need at most 3 * 5 + 2 = 17
        // characters, as in "65535,65535,65535". Capping at kMaxTextLimit, whatever the caller's
        // limit, keeps the later cast of the text's size to int exact.
        const qint64 longest = count * maxDigits(interpretSize) + (count - 1);
        if (longest > std::min(limits.textLimit, kMaxTextLimit))
            return fail(result, ReorganizeStatus::TooManyToInterpret);
    }

    // 6. - 7. Two independent streams, also when both name the same file.
    SourceFile data;
    if (!openInput(data, dataPath))
        return fail(result, ReorganizeStatus::CannotOpenData);
    SourceFile index;
    if (!openInput(index, indexPath))
        return fail(result, ReorganizeStatus::CannotOpenIndex);

    // Writing over an input would destroy the data the run reads.
    const QString outputFile = QFileInfo(result.outputPath).canonicalFilePath();
    // canonicalFilePath resolves links and "..", so another spelling of an input's path is
    // recognised too. It is empty for a file that does not exist, and a new output therefore
    // passes.
    if (!outputFile.isEmpty() && (outputFile == QFileInfo(dataPath).canonicalFilePath() ||
                                  outputFile == QFileInfo(indexPath).canonicalFilePath()))
        return fail(result, ReorganizeStatus::OutputIsInput);

    // 8. - 9. The last element and the last index need no trailing excess.
    if (reorganizeRequiredDataBytes(params) > data.size())
        return fail(result, ReorganizeStatus::DataFileTooSmall);
    if (reorganizeRequiredIndexBytes(params) > index.size())
        return fail(result, ReorganizeStatus::IndexFileTooSmall);

    std::string text;
    QString writeError;
    Run run(params);
    run.writeError = &writeError;
    run.inputs = QStringList{params.DataPath, params.SeparateIndexFile ? params.IndexPath : QString()};
    run.layout.address = params.IndexAddress;
    run.layout.width = w;
    run.layout.excess = params.IndexExcessBytes;
    run.layout.bigEndian = params.BigEndian;
    run.stride = qint64{params.ElementSize} + params.ExcessBytes;
    run.indexBytes = qint64{params.IndexCount} * w;
    run.tableBytes = qint64{params.DataCount} * params.ElementSize;
    run.outputBytes = qint64{params.IndexCount} * params.ElementSize;
    run.interpretSize = interpretSize;
    if (interpretation != ReorganizeInterpretation::None) {
        // Reserves 10 characters per value or the worst case, whichever is less. Long lists of
        // 4-byte values can need up to 12 each, in which case the string grows.
        text.reserve(static_cast<std::size_t>(
            std::min(qint64{params.IndexCount} * 10, qint64{params.IndexCount} * maxDigits(interpretSize) +
                                                         (params.IndexCount - 1))));
        run.text = &text;
    }

    // 10. - 15.
    ReorganizeStatus status;
    // Each buffer is tried only if the one before it succeeded, so testing `output` covers all
    // three. The limit applies to each buffer separately: at the default 256 MiB a run may hold up
    // to 768 MiB.
    Buffer indices = allocate(run.indexBytes, limits.bufferLimit);
    Buffer table = indices ? allocate(run.tableBytes, limits.bufferLimit) : nullptr;
    Buffer output = table ? allocate(run.outputBytes, limits.bufferLimit) : nullptr;
    if (output) {
        status = runWhole(run, data, index, indices.get(), table.get(), output.get(), result.outputPath,
                          result.failedIndexPosition, progress);
    } else {
        // Frees whatever was obtained before streaming begins, as the run may be here because
        // memory ran short.
        indices.reset();
        table.reset();
        result.streamed = true;
        // Clamped to 4 through 65536, the size of the stack arrays in runStreamed, then rounded
        // down: 1002 becomes 1000. A multiple of 4 suits every index width.
        qint64 block = std::min(std::max<qint64>(limits.blockBytes, 4), kMaxBlockBytes);
        block -= block % 4;
        status = runStreamed(run, block, data, index, result.outputPath, result.failedIndexPosition, progress);
    }
    if (status != ReorganizeStatus::Done) {
        fail(result, status);
        // runStreamed stores the output's error string after any failure past opening, read errors
        // included, so it is passed on only for the two statuses that concern the output.
        if (status == ReorganizeStatus::WriteFailed || status == ReorganizeStatus::CannotOpenOutput)
            result.reason = writeError;
        return result;
    }
    result.outputBytes = run.outputBytes;
    // The text holds only digits, commas and minus signs, so Latin-1 maps each byte to one
    // character.
    if (run.text)
        result.text = QString::fromLatin1(text.data(), static_cast<int>(text.size()));
    return result;
}
