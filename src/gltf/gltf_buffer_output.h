// Where a glTF export's binary buffer goes while it is made: an unnamed
// scratch file (a .glb's binary chunk, which must follow the JSON that is
// known only at the end) and the writer that gathers the bytes in blocks for
// it or for the .bin output.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Gltf {

// An unnamed file: it has no name from the start, so it vanishes with its
// descriptor on every path, a crash included. It lies in the folder of the
// output it serves (the output's file system holds the bytes either way) or,
// for an output that is a device or a pipe, or whose folder takes none, in
// the temporary folder.
class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile() { close(); }
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    // False with the system's reason when no folder takes one.
    bool open(const QString &besidePath, QString *reason);
    void close();
    // Leaves the first `bytes` of an empty file as a hole: appending starts
    // after them.
    void reserveStart(std::uint64_t bytes);
    // Where appending started (what reserveStart left).
    std::uint64_t start() const { return m_start; }
    // Appends `size` bytes; false with the errno value in `error`.
    bool write(const unsigned char *data, std::size_t size, int *error);
    // Exactly `size` bytes from `offset`; false with the errno value.
    bool read(std::uint64_t offset, unsigned char *data, std::size_t size, int *error);
    // Exactly `size` bytes at `offset`; false with the errno value.
    bool writeAt(std::uint64_t offset, const unsigned char *data, std::size_t size, int *error);
    // The unit the file system inserts room in (its block size), 0 when
    // unknown.
    std::uint64_t insertUnit() const;
    // Moves the whole content `size` bytes on (a multiple of insertUnit())
    // and leaves a hole of that size at the start, without copying: the file
    // system shifts its extents (ext4, XFS). False with the errno value when
    // it cannot (EOPNOTSUPP on tmpfs and most others): the file is as it
    // was.
    bool insertAtStart(std::uint64_t size, int *error);
    // The open descriptor (-1 when closed), for giving the file a name.
    int descriptor() const { return m_fd; }

private:
    static constexpr std::uint64_t kWriteBehind = std::uint64_t(8) << 20;
    int m_fd = -1;
    std::uint64_t m_start = 0;    // the reserved room before what is appended
    std::uint64_t m_written = 0;  // the end of what is appended
    std::uint64_t m_flushed = 0;  // written back from here on (asked for)
};

// The binary buffer as it is made: small pieces gathered in one block and
// handed on whenever it fills, large ones (from kDirect bytes) handed on as
// they are.
class BufferWriter {
public:
    static constexpr std::size_t kBlock = std::size_t(1) << 20;
    static constexpr std::size_t kDirect = std::size_t(64) << 10;

    // `write(data, size)` takes each full block; false stops the writer.
    explicit BufferWriter(std::function<bool(const unsigned char *, std::size_t)> write);
    std::uint64_t size() const { return m_size; }
    bool failed() const { return m_failed; }

    bool put(const void *data, std::size_t size);
    // Zero bytes up to the next multiple of four.
    bool align();
    // Hands on what the block holds.
    bool flush();

private:
    std::function<bool(const unsigned char *, std::size_t)> m_write;
    std::vector<unsigned char> m_block;
    std::size_t m_used = 0;
    std::uint64_t m_size = 0;
    bool m_failed = false;
};

}  // namespace Gltf
