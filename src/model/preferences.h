// The program's preferences and their configuration file QRN.cfg.
//
// QRN.cfg is exactly 12 bytes: the eight flags in option order, one byte
// each (0 off, anything else on), then UnitDivisor as a 32-bit signed
// little-endian integer. A file of any other size is ignored.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

struct Preferences {
    bool StripSourcePaths = false;           // 0
    bool SortMeshesByNames = false;          // 1
    bool MinimumStorage = true;              // 2: on writes the full form
    bool DisableTangentBinormal = false;     // 3
    bool DisableVertexColor = false;         // 4
    bool DisableSkinningInfo = false;        // 5
    bool HideWeightlessBoneIndices = false;  // 6
    bool DisplayBoneNodeNames = false;       // 7
    std::int32_t UnitDivisor = 4096;         // 8

    static constexpr int kFlagCount = 8;
    static constexpr int kDivisorOption = 8;
    static constexpr int kFileSize = 12;

    // Flag by option number 0 to 7; std::nullopt for any other number.
    std::optional<bool> flag(int option) const;
    // False (nothing changed) for a number outside 0 to 7.
    bool setFlag(int option, bool on);
};

bool operator==(const Preferences &a, const Preferences &b);
inline bool operator!=(const Preferences &a, const Preferences &b) { return !(a == b); }

constexpr const char *kPreferencesFileName = "QRN.cfg";

// The 12 bytes of the configuration file.
QByteArray encodePreferences(const Preferences &preferences);
// std::nullopt unless `bytes` is exactly 12 bytes long.
std::optional<Preferences> decodePreferences(const QByteArray &bytes);

// Reads the file into `preferences`. A missing or unreadable file, or one
// whose size is not 12 bytes, leaves `preferences` unchanged and gives false.
bool readPreferencesFile(const QString &path, Preferences &preferences);
// Creates or replaces the file through QSaveFile; false with a reason when
// it cannot be written (the old file is then kept).
bool writePreferencesFile(const QString &path, const Preferences &preferences, QString *error = nullptr);

// Where QRN.cfg is kept: beside the executable (`applicationFolder`) when
// that folder is writable; otherwise in the per-user configuration folder,
// where reading falls back to the file beside the executable as long as no
// per-user file exists yet.
QString preferencesReadPath(const QString &applicationFolder);
QString preferencesWritePath(const QString &applicationFolder);
