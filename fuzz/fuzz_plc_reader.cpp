// Arbitrary bytes as a parameter list container: the reader must answer with
// a result code, never crash or hang; what it accepts must write and read back.
#include "plc/plc_reader.h"
#include "plc/plc_writer.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<int>(size));
    ParameterList list;
    const int result = plc::parseParameterList(text, QStringLiteral("/fuzz/"), list);
    if (result != 0)
        return 0;
    plc::PlcWriteOptions options;
    const std::optional<QByteArray> written = plc::serializeParameterList(list, options);
    if (!written)
        return 0;
    ParameterList again;
    if (plc::parseParameterList(*written, QStringLiteral("/fuzz/"), again) != 0)
        std::abort();  // a written list must read back
    return 0;
}
