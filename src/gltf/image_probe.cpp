/*
 * Decides whether a file's bytes form a PNG or JPEG image by walking its structure, without
 * decoding pixels. probeImage checks the file size and the first eight bytes, then hands over to
 * probePng or probeJpeg, which step from chunk to chunk or marker to marker through the caller's
 * read function. Each length is compared with the bytes left before the walk moves on. Failures
 * pass through refuse, which stores a translated reason and returns nullopt.
 */
#include "gltf/image_probe.h"

#include <QCoreApplication>

#include <zlib.h>

#include <array>
#include <cstring>

namespace Gltf {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("GltfSceneSink", text); }

std::uint32_t bigEndian32(const unsigned char *p)
{
    // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 as a plain
    // int would reach the sign bit. The bytes 00 00 01 00 give 256.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

std::uint32_t bigEndian16(const unsigned char *p) { return std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]); }

std::optional<ImageFacts> refuse(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}

bool sizeFits(std::uint32_t width, std::uint32_t height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

QString sizeRefusal(const ImageFacts &facts)
{
    return tr("its size %1 x %2 is not one an image may have here (at most %3 a side)")
        .arg(facts.width)
        .arg(facts.height)
        .arg(kMaxImageSide);
}

bool validPngFormat(unsigned depth, unsigned colour)
{
    // The cases are PNG colour types: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with
    // alpha. Palette images stop at depth 8, and depths below 8 exist only for grey and palette.
    switch (colour) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

std::optional<ImageFacts> probePng(std::int64_t size, const ReadAt &read, QString *why)
{
    // The signature, then IHDR: length 13, type, 13 bytes, CRC.
    std::array<unsigned char, 8 + 8 + 13 + 4> head{};
    // The head takes 33 bytes and the smallest possible chunk after it 12, so anything under 45
    // bytes is refused before a read.
    if (size < std::int64_t(head.size()) + 12 || !read(0, head.data(), head.size()))
        return refuse(why, tr("it is too short for a PNG image"));
    const unsigned char *ihdr = head.data() + 8;
    if (bigEndian32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0)
        return refuse(why, tr("its PNG header (IHDR) is missing"));
    const unsigned char *fields = ihdr + 8;
    // A PNG chunk's CRC covers its type and data but not its length field, hence 4 + 13 bytes
    // starting at the type.
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0L, ihdr + 4, 4 + 13));
    if (crc != bigEndian32(fields + 13))
        return refuse(why, tr("its PNG header (IHDR) is broken"));
    ImageFacts facts;
    facts.mimeType = "image/png";
    facts.width = bigEndian32(fields);
    facts.height = bigEndian32(fields + 4);
    if (!sizeFits(facts.width, facts.height))
        return refuse(why, sizeRefusal(facts));
    // PNG defines only compression method 0 and filter method 0; the interlace byte is 0 or 1.
    if (!validPngFormat(fields[8], fields[9]) || fields[10] != 0 || fields[11] != 0 || fields[12] > 1)
        return refuse(why, tr("its PNG header (IHDR) is broken"));

    // The chunks after it, each inside the file, up to IEND; image data
    // (IDAT) among them.
    std::int64_t at = std::int64_t(head.size());
    bool data = false;
    while (at + 12 <= size) {
        unsigned char chunk[8];
        if (!read(at, chunk, sizeof chunk))
            return refuse(why, tr("it ends inside a PNG chunk"));
        const std::uint32_t length = bigEndian32(chunk);
        for (int i = 4; i < 8; ++i) {
            const unsigned char c = chunk[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                return refuse(why, tr("it holds a broken PNG chunk"));
        }
        // The loop condition keeps size - at - 12 from going negative. With size 1000 and at 33, a
        // chunk may hold at most 955 data bytes, the 12 being its length, type and CRC.
        if (length > 0x7FFFFFFFu || std::int64_t(length) > size - at - 12)
            return refuse(why, tr("it ends inside a PNG chunk"));
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0)
            data = true;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) {
            if (!data)
                return refuse(why, tr("its PNG image data (IDAT) is missing"));
            return facts;
        }
        at += 12 + std::int64_t(length);
    }
    return refuse(why, tr("its PNG end (IEND) is missing"));
}

bool isFrameMarker(unsigned marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<ImageFacts> probeJpeg(std::int64_t size, const ReadAt &read, QString *why)
{
    // The markers after SOI, each segment inside the file, up to the first
    // scan (SOS); a frame header (SOFn) before it gives the size.
    ImageFacts facts;
    facts.mimeType = "image/jpeg";
    bool frame = false;
    // Skips the two SOI bytes. From here on the offset stands on the 0xFF of the next marker
    // whenever the loop starts again.
    std::int64_t at = 2;
    for (;;) {
        unsigned char marker[4];
        if (at + 4 > size || !read(at, marker, sizeof marker))
            return refuse(why, tr("it ends before its JPEG image data"));
        if (marker[0] != 0xFF)
            return refuse(why, tr("it holds a broken JPEG marker"));
        if (marker[1] == 0xFF) {
            // Moves one byte only, because the second 0xFF may itself open the marker: FF FF DB is
            // read as FF DB on the next pass.
            ++at;  // a fill byte
            continue;
        }
        const unsigned kind = marker[1];
        if (kind == 0x01 || (kind >= 0xD0 && kind <= 0xD7)) {
            at += 2;  // a marker without a segment
            continue;
        }
        if (kind == 0xD8 || kind == 0xD9 || kind == 0x00)
            return refuse(why, tr("it holds a broken JPEG marker"));
        const std::uint32_t length = bigEndian16(marker + 2);
        // A JPEG segment length counts its own two bytes but not the marker's two, so 2 is the
        // least valid value and the next marker lies 2 + length further on.
        if (length < 2 || std::int64_t(length) > size - at - 2)
            return refuse(why, tr("it ends inside a JPEG segment"));
        if (isFrameMarker(kind)) {
            unsigned char header[6];
            // Length 8 is the two length bytes plus the six read here: sample precision, height,
            // width and component count. Height comes before width.
            if (length < 8 || !read(at + 4, header, sizeof header))
                return refuse(why, tr("its JPEG frame header is broken"));
            facts.height = bigEndian16(header + 1);
            facts.width = bigEndian16(header + 3);
            if (!sizeFits(facts.width, facts.height))
                return refuse(why, sizeRefusal(facts));
            frame = true;
        }
        // Leaves the offset on the SOS marker, so the search for EOI below cannot reach back into
        // earlier segments.
        if (kind == 0xDA)
            break;
        at += 2 + std::int64_t(length);
    }
    if (!frame)
        return refuse(why, tr("its JPEG frame header is missing"));
    // The image ends with EOI (some writers pad a few bytes after it).
    unsigned char tail[16];
    const std::int64_t tailSize = std::min<std::int64_t>(sizeof tail, size - at);
    if (tailSize < 2 || !read(size - tailSize, tail, static_cast<std::size_t>(tailSize)))
        return refuse(why, tr("its JPEG end (EOI) is missing"));
    // Searches backwards through at most 16 bytes, so up to 14 padding bytes may follow EOI.
    for (std::int64_t i = tailSize - 2; i >= 0; --i)
        if (tail[i] == 0xFF && tail[i + 1] == 0xD9)
            return facts;
    return refuse(why, tr("its JPEG end (EOI) is missing"));
}

}  // namespace

std::optional<ImageFacts> probeImage(std::int64_t fileSize, const ReadAt &read, QString *why)
{
    // Tested first, so an oversized file is refused without a read.
    if (fileSize > kMaxEmbeddedImageBytes)
        return refuse(why, tr("it is larger than %1 MiB").arg(kMaxEmbeddedImageBytes >> 20));
    unsigned char signature[8];
    if (fileSize < 8 || !read(0, signature, sizeof signature))
        return refuse(why, tr("it is not a PNG or JPEG image"));
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(signature, kPng, 8) == 0)
        return probePng(fileSize, read, why);
    if (signature[0] == 0xFF && signature[1] == 0xD8 && signature[2] == 0xFF)
        return probeJpeg(fileSize, read, why);
    return refuse(why, tr("it is not a PNG or JPEG image"));
}

}  // namespace Gltf
