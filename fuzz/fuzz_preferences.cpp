// The unit configuration file (QRN.cfg) as arbitrary bytes: the reader takes
// exactly the 12-byte form or nothing, and what it takes writes back to the
// same preferences.
#include "model/preferences.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/QRN.cfg");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    Preferences preferences;
    if (!readPreferencesFile(path, preferences))
        return 0;
    const QString again = dir.path() + QStringLiteral("/again.cfg");
    if (!writePreferencesFile(again, preferences))
        std::abort();  // what was read must write
    Preferences back;
    if (!readPreferencesFile(again, back) || !(back == preferences))
        std::abort();  // and read back the same
    return 0;
}
