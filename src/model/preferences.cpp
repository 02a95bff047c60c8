/*
 * Turns the preferences into a small fixed-layout byte image and back, and picks the path that
 * image is read from or written to. The option numbers tie everything together: one switch maps a
 * number to its field, and flag access, comparison, encoding and decoding all go through it.
 * Reading checks the size, decodes into a fresh object and assigns it only on success; writing
 * encodes first and then opens, writes and commits. The path functions only choose a location, so
 * a caller passes their result to the read or write function.
 */
#include "model/preferences.h"

#include "common/safe_output.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// bool * or const bool * to the flag of an option number.
template <class P>
auto flagField(P &p, int option) -> decltype(&p.StripSourcePaths)
{
    // The case numbers are also the byte offsets in the file, so renumbering them changes what
    // existing files mean.
    switch (option) {
    case 0: return &p.StripSourcePaths;
    case 1: return &p.SortMeshesByNames;
    case 2: return &p.MinimumStorage;
    case 3: return &p.DisableTangentBinormal;
    case 4: return &p.DisableVertexColor;
    case 5: return &p.DisableSkinningInfo;
    case 6: return &p.HideWeightlessBoneIndices;
    case 7: return &p.DisplayBoneNodeNames;
    default: return nullptr;
    }
}
QString withSlash(const QString &folder)
{
    // An empty folder stays empty, which gives the relative "QRN.cfg" and not "/QRN.cfg" at the
    // root.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

bool folderWritable(const QString &folder)
{
    // An empty folder is tested as the current one, matching the relative path withSlash builds
    // for it.
    const QFileInfo info(folder.isEmpty() ? QStringLiteral(".") : folder);
    return info.isDir() && info.isWritable();
}

QString userPath()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)) +
           QLatin1String(kPreferencesFileName);
}

}  // namespace

std::optional<bool> Preferences::flag(int option) const
{
    const bool *field = flagField(*this, option);
    if (!field)
        return std::nullopt;
    return *field;
}

bool Preferences::setFlag(int option, bool on)
{
    bool *field = flagField(*this, option);
    if (!field)
        return false;
    *field = on;
    return true;
}

bool operator==(const Preferences &a, const Preferences &b)
{
    for (int i = 0; i < Preferences::kFlagCount; ++i)
        if (a.flag(i) != b.flag(i))
            return false;
    return a.UnitDivisor == b.UnitDivisor && a.DefaultUnit == b.DefaultUnit;
}

QByteArray encodePreferences(const Preferences &preferences)
{
    QByteArray bytes(preferences.DefaultUnit ? Preferences::kFileSizeWithUnit : Preferences::kFileSize, '\0');
    // Dereferencing relies on kFlagCount not exceeding the cases of flagField.
    for (int i = 0; i < Preferences::kFlagCount; ++i)
        bytes[i] = *preferences.flag(i) ? '\1' : '\0';
    const std::uint32_t d = static_cast<std::uint32_t>(preferences.UnitDivisor);
    // Lowest byte first, whatever the machine's byte order: 4096 (0x1000) becomes 00 10 00 00 at
    // offsets 8 to 11.
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = static_cast<char>((d >> (8 * i)) & 0xFF);
    // Stored as the enumerator plus one, which keeps 0 free for "not stated".
    if (preferences.DefaultUnit)
        bytes[Preferences::kFileSize] = static_cast<char>(static_cast<int>(*preferences.DefaultUnit) + 1);
    return bytes;
}

std::optional<Preferences> decodePreferences(const QByteArray &bytes)
{
    if (bytes.size() != Preferences::kFileSize && bytes.size() != Preferences::kFileSizeWithUnit)
        return std::nullopt;
    Preferences p;
    for (int i = 0; i < Preferences::kFlagCount; ++i)
        p.setFlag(i, bytes[i] != '\0');
    std::uint32_t d = 0;
    // Through unsigned char, since a signed char of 0x80 or more would extend its sign into the
    // higher bytes.
    for (int i = 0; i < 4; ++i)
        d |= std::uint32_t(static_cast<unsigned char>(bytes[8 + i])) << (8 * i);
    p.UnitDivisor = static_cast<std::int32_t>(d);
    if (bytes.size() == Preferences::kFileSizeWithUnit) {
        const int unit = static_cast<unsigned char>(bytes[Preferences::kFileSize]);
        // An unknown unit leaves only DefaultUnit empty; the flags and the divisor are still
        // taken.
        if (unit >= 1 && unit <= sourceUnitNames().size())
            p.DefaultUnit = static_cast<SourceUnit>(unit - 1);
    }
    return p;
}

bool readPreferencesFile(const QString &path, Preferences &preferences)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() != Preferences::kFileSize && file.size() != Preferences::kFileSizeWithUnit)
        return false;
    // Read one byte more than needed: a file that grew meanwhile is ignored too.
    const std::optional<Preferences> p = decodePreferences(file.read(Preferences::kFileSizeWithUnit + 1));
    if (!p)
        return false;
    preferences = *p;
    return true;
}

bool writePreferencesFile(const QString &path, const Preferences &preferences, QString *error)
{
    safeio::SafeOutput file;
    const QByteArray bytes = encodePreferences(preferences);
    // The first failing step ends the chain, so commit runs only after every byte was accepted.
    if (!file.open(path) || !file.write(bytes) || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString preferencesReadPath(const QString &applicationFolder)
{
    const QString local = withSlash(applicationFolder) + QLatin1String(kPreferencesFileName);
    if (folderWritable(applicationFolder))
        return local;
    const QString user = userPath();
    // With neither file present this gives the local path, whose failed open leaves the caller's
    // preferences as they were.
    return QFileInfo::exists(user) ? user : local;
}

QString preferencesWritePath(const QString &applicationFolder)
{
    if (folderWritable(applicationFolder))
        return withSlash(applicationFolder) + QLatin1String(kPreferencesFileName);
    // The per-user folder may not exist yet when preferences are first saved.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    return userPath();
}
