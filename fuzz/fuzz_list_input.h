// The input of the targets that take a parameter list with its source:
// 2 bytes little-endian length L, L bytes of list text, the rest is the
// source file. The list is read against a work folder and its shared source
// set to the file written there.
#pragma once

#include "model/list_views.h"
#include "plc/plc_reader.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace fuzzinput {

inline QString workFolder()
{
    static QTemporaryDir dir;
    return dir.path();
}

// The list of the input, its source written beside it; nothing when the
// input holds no list the reader takes.
inline std::optional<ParameterList> listWithSource(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return std::nullopt;
    const std::size_t listLength = std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
    const QByteArray text(reinterpret_cast<const char *>(data + 2), static_cast<int>(listLength));
    const QString source = workFolder() + QStringLiteral("/source.bin");
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return std::nullopt;
        file.write(reinterpret_cast<const char *>(data + 2 + listLength), static_cast<qint64>(size - 2 - listLength));
    }
    ParameterList list;
    if (plc::parseParameterList(text, workFolder() + QLatin1Char('/'), list) != 0)
        return std::nullopt;
    useSharedSource(list, source);
    return list;
}

}  // namespace fuzzinput
