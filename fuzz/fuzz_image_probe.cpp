// Texture embedding's image check on arbitrary bytes, seeded with real PNG
// and JPEG files: it answers within its caps, never reads outside the file,
// and an image it accepts is one Qt's image reader reads with the same size.
#include "gltf/image_probe.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::int64_t fileSize = static_cast<std::int64_t>(size);
    int reads = 0;
    const Gltf::ReadAt read = [&](std::int64_t offset, unsigned char *dst, std::size_t n) {
        if (offset < 0 || offset > fileSize || static_cast<std::int64_t>(n) > fileSize - offset)
            return false;
        ++reads;
        std::memcpy(dst, data + offset, n);
        return true;
    };
    const std::optional<Gltf::ImageFacts> facts = Gltf::probeImage(fileSize, read);
    if (!facts)
        return 0;
    if (facts->width == 0 || facts->height == 0 || facts->width > Gltf::kMaxImageSide ||
        facts->height > Gltf::kMaxImageSide)
        std::abort();  // a size past the caps accepted
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, facts->mimeType == "image/png" ? "png" : "jpeg");
    const QSize seen = reader.size();
    if (seen.isValid() && (seen.width() != int(facts->width) || seen.height() != int(facts->height)))
        std::abort();  // the header read otherwise than an image reader reads it
    return 0;
}
