// The viewer's socket request decoder on arbitrary bytes: a request line is
// decoded into a file and its options or refused; what it decodes goes
// through the viewer's own options parser, and an encoded request decodes
// back to what was encoded.
#include "render/viewer_channel.h"
#include "viewer/viewer_options.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray line(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const std::optional<QStringList> request = viewer::decodeReloadRequest(line);
    if (!request)
        return 0;
    if (request->isEmpty())
        std::abort();  // a request without its file
    viewer::parseViewerArguments(*request);
    const QByteArray again = viewer::encodeReloadRequest(request->front(), request->mid(1));
    const std::optional<QStringList> back = viewer::decodeReloadRequest(again);
    if (!back || *back != *request)
        std::abort();  // a decoded request does not encode back to itself
    return 0;
}
