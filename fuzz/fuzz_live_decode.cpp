// The live preview's decode on arbitrary lists and sources: the same input
// layout as the export target (2 bytes little-endian length L, L bytes of
// list text, the rest the source). Whatever the bytes, the decode answers
// with a mesh or a message (indices past the vertices are the preview's to
// mark, not an error); a decoded mesh's face ranges lie inside its corners.
#include "model/list_views.h"
#include "plc/plc_reader.h"
#include "scene/live_decode.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QString workFolder()
{
    static QTemporaryDir dir;
    return dir.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t listLength = std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
    const QByteArray text(reinterpret_cast<const char *>(data + 2), static_cast<int>(listLength));
    const QString source = workFolder() + QStringLiteral("/source.bin");
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data + 2 + listLength), static_cast<qint64>(size - 2 - listLength));
    }
    ParameterList list;
    if (plc::parseParameterList(text, workFolder() + QLatin1Char('/'), list) != 0 || list.MeshParamSets.empty())
        return 0;
    useSharedSource(list, source);
    LiveDecodeOptions options;
    options.listFolder = workFolder();
    int steps = 0;
    const LiveDecodeResult result = decodeLive(list, options, [&steps] { return ++steps > 10000; });
    if (!result.Decoded)
        return 0;
    const std::vector<std::int32_t> &starts = result.Mesh.FaceStarts;
    for (std::size_t f = 1; f < starts.size(); ++f)
        if (starts[f] < starts[f - 1])
            std::abort();  // face ranges out of order
    if (!starts.empty() &&
        (starts.front() < 0 || static_cast<std::size_t>(starts.back()) > result.Mesh.FaceVertices.size()))
        std::abort();  // a face range past the corners
    return 0;
}
