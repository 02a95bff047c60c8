// Whether a file is the image it claims to be, before its bytes are
// embedded in an export.
//
// A texture named in a parameter list is outside input: a file that starts
// with an image signature may be anything after it. probeImage reads the
// structure an image reader relies on — for PNG the signature, the IHDR
// header (its fields and its CRC) and the chain of chunks up to IEND, each
// inside the file; for JPEG the markers and segment lengths up to the first
// scan, a frame header with its size, and the end-of-image marker — and the
// image's width and height, within the caps below. It never decodes pixels
// and reads a bounded number of small pieces through `read`.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Gltf {

// The largest image file embedded, and the largest image.
constexpr std::int64_t kMaxEmbeddedImageBytes = std::int64_t(512) << 20;
constexpr std::uint32_t kMaxImageSide = 32768;

struct ImageFacts {
    std::string mimeType;  // "image/png", "image/jpeg"
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Reads exactly `size` bytes at `offset`; false when the file ends first or
// the read fails.
using ReadAt = std::function<bool(std::int64_t offset, unsigned char *dst, std::size_t size)>;

// The image in a file of `fileSize` bytes, or nullopt with `why` ("not a PNG
// or JPEG image", "its IHDR header is broken", "it is larger than ...").
std::optional<ImageFacts> probeImage(std::int64_t fileSize, const ReadAt &read, QString *why = nullptr);

}  // namespace Gltf
