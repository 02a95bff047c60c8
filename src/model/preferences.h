// The program's preferences and their configuration file QRN.cfg.
//
// QRN.cfg is 12 bytes: the eight flags in option order, one byte each (0
// off, anything else on), then UnitDivisor as a 32-bit signed little-endian
// integer; a 13th byte, written only when there is one, is DefaultUnit (0
// not stated, 1 m, 2 cm, 3 mm, 4 in; any other value: not stated). A file
// of any other size is ignored.
#pragma once

#include <QByteArray>
#include <QString>

#include "model/parameter_list.h"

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
    // 9: the unit of lists that state none, in the window's and the command
    // line's exports; not stated: such lists are written as stored.
    std::optional<SourceUnit> DefaultUnit;

    static constexpr int kFlagCount = 8;
    static constexpr int kDivisorOption = 8;
    static constexpr int kUnitOption = 9;
    static constexpr int kFileSize = 12;
    static constexpr int kFileSizeWithUnit = 13;

    // Flag by option number 0 to 7; std::nullopt for any other number.
    std::optional<bool> flag(int option) const;
    // False (nothing changed) for a number outside 0 to 7.
    bool setFlag(int option, bool on);
};

bool operator==(const Preferences &a, const Preferences &b);
inline bool operator!=(const Preferences &a, const Preferences &b) { return !(a == b); }

constexpr const char *kPreferencesFileName = "QRN.cfg";

// The bytes of the configuration file: 12, or 13 with a default unit.
QByteArray encodePreferences(const Preferences &preferences);
// std::nullopt unless `bytes` is 12 or 13 bytes long.
std::optional<Preferences> decodePreferences(const QByteArray &bytes);

// Reads the file into `preferences`. A missing or unreadable file, or one
// whose size is not 12 or 13 bytes, leaves `preferences` unchanged and gives
// false.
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
