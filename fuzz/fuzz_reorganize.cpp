// The data reorganizer on arbitrary parameters and files. Layout: 24 bytes of
// parameters (data count, element size, index count, data address, index
// address: 4 bytes each, little-endian, taken modulo small ranges; then
// excess bytes, index excess, flags), the rest the data file (and the index
// file, the same bytes). Small buffer limits make half the runs stream. A
// finished run's output must be index count x element size bytes.
#include "reorganize/data_reorganizer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QString workFolder()
{
    static QTemporaryDir dir;
    return dir.path();
}

std::uint32_t word(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 24)
        return 0;
    const QString dataPath = workFolder() + QStringLiteral("/data.bin");
    {
        QFile file(dataPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data + 24), static_cast<qint64>(size - 24));
    }
    ReorganizeParams params;
    params.DataPath = dataPath;
    params.DataCount = static_cast<qint32>(word(data) % 4097) - 1;
    params.ElementSize = static_cast<qint32>(word(data + 4) % 65) - 1;
    params.IndexCount = static_cast<qint32>(word(data + 8) % 8193) - 1;
    params.DataAddress = static_cast<qint32>(word(data + 12) % 70000);
    params.IndexAddress = static_cast<qint32>(word(data + 16) % 70000);
    params.ExcessBytes = data[20] % 16;
    params.IndexExcessBytes = data[21] % 8;
    params.IndexType = static_cast<ReorganizeIndexType>(data[22] % 3);
    params.BigEndian = (data[23] & 1) != 0;
    params.SeparateIndexFile = (data[23] & 2) != 0;
    params.IndexPath = dataPath;
    params.OutputPath = workFolder() + QStringLiteral("/out.bin");
    const ReorganizeInterpretation interpretation =
        (data[23] & 4) ? ReorganizeInterpretation::UnsignedShort : ReorganizeInterpretation::None;
    ReorganizeLimits limits;
    if (data[23] & 8) {
        limits.bufferLimit = 256;
        limits.blockBytes = 16;
    }
    limits.textLimit = 1 << 16;
    const ReorganizeResult result = reorganizeData(params, interpretation, limits);
    if (result.ok() && QFileInfo(result.outputPath).size() != qint64(params.IndexCount) * params.ElementSize)
        std::abort();  // done, but the output is not the size it must be
    return 0;
}
