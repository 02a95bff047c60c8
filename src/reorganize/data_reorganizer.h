// The data reorganizer: rewrites an indexed table as a plain sequence.
//
// A table of fixed-size elements is read from a data file, a stream of
// reference indices (UINT8, UINT16 or UINT32) from the same or another file,
// and the output file (the data path with ".out" appended, unless another
// path is given) receives, for each
// index in stream order, a copy of the element it refers to. Optionally the
// output is also shown as a list of decimal numbers ("Interpret").
//
// Contract. Every input is the caller's typed value and is checked here; the
// files are untrusted. The checks run in a fixed order and the first failing
// one ends the run with its status and message; nothing is written unless
// every check passed, and the output goes through QSaveFile, so a failed
// write leaves an existing output file as it was. Size arithmetic is 64-bit:
// a table or index stream that reaches past the end of its file is refused
// even when its extent lies beyond 4 GiB.
//
// Memory. The index stream, the table and the output are held as three whole
// buffers when each fits ReorganizeLimits::bufferLimit and can be allocated;
// otherwise the run streams: the indices are checked in one pass over the
// index file and the output is then written in blocks, element by element,
// straight from the data file. Both ways write the same bytes.
//
// Progress. With a Progress, the run reports the bytes it has read, copied
// and written, and a cancel stops it at the next block: the result is
// Cancelled and the output file stays as it was.
#pragma once

#include "common/progress.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// Width of one reference index.
enum class ReorganizeIndexType : int { UInt8, UInt16, UInt32 };

// "UINT8", "UINT16", "UINT32".
QString reorganizeIndexTypeName(ReorganizeIndexType type);
// The type named by `name` (exactly one of the three names); nothing otherwise.
std::optional<ReorganizeIndexType> reorganizeIndexTypeFromName(const QString &name);
// 1, 2 or 4.
int reorganizeIndexWidth(ReorganizeIndexType type);

// Element type of the Interpret listing; None for a plain "Reorganize & Save".
enum class ReorganizeInterpretation : int { None, UnsignedChar, UnsignedShort, UnsignedInt };
// Element size the interpretation needs: 1, 2, 4 (0 for None).
int reorganizeInterpretationWidth(ReorganizeInterpretation interpretation);

// Ranges of the window's fields; values outside them are refused.
constexpr qint32 kReorganizeMaxValue = 2147483647;  // counts, addresses, element size
constexpr qint32 kReorganizeMaxDataExcess = 999;
constexpr qint32 kReorganizeMaxIndexExcess = 99;

// Every input of one run, as the window's form holds them.
struct ReorganizeParams {
    QString DataPath;                 // the table; also the indices unless SeparateIndexFile
    bool SeparateIndexFile = false;   // the "Reference Indices:" switch
    QString IndexPath;                // read only when SeparateIndexFile is set
    qint32 DataCount = 0;             // elements in the table
    qint32 DataAddress = 0;           // byte offset of the first element
    qint32 ElementSize = 0;           // bytes per element
    qint32 ExcessBytes = 0;           // bytes skipped after each element
    qint32 IndexCount = 0;            // reference indices
    qint32 IndexAddress = 0;          // byte offset of the first index
    ReorganizeIndexType IndexType = ReorganizeIndexType::UInt8;
    qint32 IndexExcessBytes = 0;      // bytes skipped after each index
    bool BigEndian = false;           // byte order of the indices and of the Interpret values
    QString OutputPath;               // empty: DataPath + ".out"
};

// The outcome of a run, one value per check, in the order the checks run.
enum class ReorganizeStatus : int {
    Done,
    InvalidInputFile,     // data or index path empty
    InvalidDataCount,     // data count 0 (or below)
    InvalidIndexCount,    // index count 0 (or below)
    InvalidParameter,     // an address, size or excess outside its field's range
    CannotInterpret,      // Interpret with an element size unlike the chosen type
    TooManyToInterpret,   // the Interpret text would pass ReorganizeLimits::textLimit
    CannotOpenData,       // the data file cannot be opened (or is not a regular file)
    CannotOpenIndex,      // the index file cannot be opened (or is not a regular file)
    DataFileTooSmall,     // the table reaches past the end of the data file
    IndexFileTooSmall,    // the index stream reaches past the end of the index file
    OutOfRangeIndex,      // an index not below the data count
    ReadFailed,           // an input file delivered fewer bytes than its size promised
    CannotOpenOutput,     // the output file cannot be created
    WriteFailed,          // writing or committing the output file failed
    OutputIsInput,        // the output path names the data or the index file
    Cancelled,            // the run was cancelled; nothing was written
};

// The message of a status ("Invalid Input File!", ...); empty for Done.
QString reorganizeMessage(ReorganizeStatus status);
// Whether the status is a file that could not be opened, read or written
// (as opposed to input refused by a check).
bool reorganizeIsFileError(ReorganizeStatus status);

struct ReorganizeLimits {
    // Largest size of each of the three whole buffers; larger runs stream.
    qint64 bufferLimit = qint64{256} << 20;
    // Size of the blocks a streamed run reads indices in and writes output in
    // (rounded down to a multiple of 4, from 4 to 64 KiB).
    qint64 blockBytes = qint64{64} << 10;
    // Longest Interpret text, in characters.
    qint64 textLimit = qint64{1} << 28;
};

struct ReorganizeResult {
    ReorganizeStatus status = ReorganizeStatus::Done;
    QString message;      // reorganizeMessage(status)
    // Why the output could not be opened or written, naming it ("cannot
    // write x.out: No space left on device"); empty otherwise.
    QString reason;
    QString outputPath;   // the file written (set once the paths are read)
    QString text;         // the Interpret text; empty without interpretation
    qint64 outputBytes = 0;
    bool streamed = false;  // the output was written block by block
    // Position in the index stream of the index that failed the range check.
    qint64 failedIndexPosition = -1;

    bool ok() const { return status == ReorganizeStatus::Done; }
};

// The default output file of a data file: the path with ".out" appended.
QString reorganizeOutputPath(const QString &dataPath);
// The output file of a run: params.OutputPath, or the default one.
QString reorganizeOutputPath(const ReorganizeParams &params);

// Bytes from the start of the data file to the end of the last element:
// address + (count - 1) * (size + excess) + size. Exact in 64 bits for every
// value of the fields' ranges; a count below 1 counts as 1.
qint64 reorganizeRequiredDataBytes(const ReorganizeParams &params);
// Bytes from the start of the index file to the end of the last index:
// address + w + (count - 1) * (w + excess).
qint64 reorganizeRequiredIndexBytes(const ReorganizeParams &params);

// Runs the reorganizer: checks, reads, writes the output file and, unless
// `interpretation` is None, builds the Interpret text. `progress` may be null.
ReorganizeResult reorganizeData(const ReorganizeParams &params,
                                ReorganizeInterpretation interpretation = ReorganizeInterpretation::None,
                                const ReorganizeLimits &limits = ReorganizeLimits(), Progress *progress = nullptr);

// Bytes a run reads and writes, the measure of its progress; the window and
// the command-line tool show progress for runs above
// kReorganizeProgressBytes.
qint64 reorganizeWorkBytes(const ReorganizeParams &params);
constexpr qint64 kReorganizeProgressBytes = qint64{100} << 20;

// Appends the decimal values of the `bytes / elementSize` elements at `data`
// to `text`, each after a "," unless `text` is empty: elements of size 1 and
// 2 as unsigned numbers, of size 4 as signed 32-bit numbers; with
// `bigEndian` each element of size 2 or 4 is taken with its bytes reversed.
// Other element sizes append nothing.
void appendReorganizeInterpretation(std::string &text, const unsigned char *data, qint64 bytes, int elementSize,
                                    bool bigEndian);
