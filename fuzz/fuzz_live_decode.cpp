// The live preview's decode on arbitrary lists and sources: the same input
// layout as the export target (2 bytes little-endian length L, L bytes of
// list text, the rest the source). Whatever the bytes, the decode answers
// with a mesh or a message (indices past the vertices are the preview's to
// mark, not an error); a decoded mesh's face ranges lie inside its corners.
#include "fuzz_list_input.h"

#include "scene/live_decode.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::optional<ParameterList> input = fuzzinput::listWithSource(data, size);
    if (!input || input->MeshParamSets.empty())
        return 0;
    const ParameterList &list = *input;
    LiveDecodeOptions options;
    options.listFolder = fuzzinput::workFolder();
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
