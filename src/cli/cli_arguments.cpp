/*
 * Defines the command line's grammar as two tables and derives both the parser and the help texts
 * from them. The parser finds the command first, then checks each option against the option table
 * and against that command's list, collecting values as plain text. Turning text into numbers is a
 * separate step, done by strict parsers that give no value on bad input. An option added to both
 * tables is therefore parsed and documented without further code.
 */
#include "cli/cli_arguments.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace cli {

namespace {

// The context must be the one used in the tables' QT_TRANSLATE_NOOP marks, or their texts would be
// looked up in vain.
QString tr(const char *text) { return QCoreApplication::translate("quarrion-cli", text); }

}  // namespace

// Built on the first call and kept until the program ends, so pointers from findOption stay valid.
// Help texts are only marked for translation here and translated when printed.
const std::vector<OptionSpec> &optionTable()
{
    // Each row gives the name without dashes, the number of values, their placeholder and the
    // help. The number drives the parser, while the placeholder is only shown. An option has one
    // row, whichever commands share it.
    static const std::vector<OptionSpec> table = {
        {"mesh", 1, "N", QT_TRANSLATE_NOOP("quarrion-cli", "Mesh index N (counting from 0).")},
        {"attribute", 1, "A",
         QT_TRANSLATE_NOOP("quarrion-cli", "Attribute to print: positions, normals, tangents, binormals, texcoords, "
                                           "colors, blend-weights, blend-indices, polygon-indices.")},
        {"uv", 1, "K", QT_TRANSLATE_NOOP("quarrion-cli", "UV set K of the texcoords print (default 0).")},
        {"hide-weightless", 0, "",
         QT_TRANSLATE_NOOP("quarrion-cli", "Blend indices print: leave out indices whose weight is 0.")},
        {"format", 1, "fbx|fbx-binary|glb|gltf|obj",
         QT_TRANSLATE_NOOP("quarrion-cli", "Export format: fbx (FBX text), fbx-binary, glb, gltf or obj; without it "
                                           ".glb and .gltf names choose glTF, .obj names OBJ, every other name FBX "
                                           "text.")},
        {"no-skin", 0, "", QT_TRANSLATE_NOOP("quarrion-cli", "Export without skin deformers and bind pose.")},
        {"uv-layout", 0, "", QT_TRANSLATE_NOOP("quarrion-cli", "Export each mesh as its flat texture layout (UV set 0).")},
        {"strip-source-paths", 0, "", QT_TRANSLATE_NOOP("quarrion-cli", "Write source names without their folders.")},
        {"sort-meshes", 0, "", QT_TRANSLATE_NOOP("quarrion-cli", "Write meshes ordered by name.")},
        {"minimal", 0, "", QT_TRANSLATE_NOOP("quarrion-cli", "Leave out keys at their default value.")},
        {"unit-divisor", 1, "D",
         QT_TRANSLATE_NOOP("quarrion-cli", "Position unit divisor D, 1 to 65536 (default: QRN.cfg beside the "
                                           "executable, else 4096).")},
        {"source", 1, "FILE",
         QT_TRANSLATE_NOOP("quarrion-cli", "Use FILE as the shared source in place of the list's sources.")},
        {"up", 1, "y|z",
         QT_TRANSLATE_NOOP("quarrion-cli", "The source's up axis, in place of the list's (default y); z-up data is "
                                           "turned upright, never mirrored.")},
        {"unit", 1, "m|cm|mm|in",
         QT_TRANSLATE_NOOP("quarrion-cli", "The length one source unit stands for, in place of the list's: FBX states "
                                           "it, glTF and OBJ are written in metres (without a unit: as stored).")},
        {"sources", 1, "FILE...",
         QT_TRANSLATE_NOOP("quarrion-cli", "Apply the list to each FILE in turn (the files follow the option; a folder "
                                           "stands for its files), in place of the list's sources.")},
        {"output-dir", 1, "DIR",
         QT_TRANSLATE_NOOP("quarrion-cli", "With --sources: write DIR/<source name without extension>.<format>.")},
        {"data-count", 1, "N", QT_TRANSLATE_NOOP("quarrion-cli", "Number of elements in the table.")},
        {"element-size", 1, "S", QT_TRANSLATE_NOOP("quarrion-cli", "Bytes per element.")},
        {"index-count", 1, "N", QT_TRANSLATE_NOOP("quarrion-cli", "Number of reference indices.")},
        {"index-file", 1, "FILE",
         QT_TRANSLATE_NOOP("quarrion-cli", "Read the reference indices from FILE, not from the data file.")},
        {"data-address", 1, "HEX",
         QT_TRANSLATE_NOOP("quarrion-cli", "Byte offset of the first element, hexadecimal (default 0).")},
        {"excess-bytes", 1, "E",
         QT_TRANSLATE_NOOP("quarrion-cli", "Bytes skipped after each element, 0 to 999 (default 0).")},
        {"index-address", 1, "HEX",
         QT_TRANSLATE_NOOP("quarrion-cli", "Byte offset of the first index, hexadecimal (default 0).")},
        {"index-type", 1, "UINT8|UINT16|UINT32", QT_TRANSLATE_NOOP("quarrion-cli", "Index type UINT8, UINT16 or UINT32 (default UINT8).")},
        {"index-excess-bytes", 1, "E",
         QT_TRANSLATE_NOOP("quarrion-cli", "Bytes skipped after each index, 0 to 99 (default 0).")},
        {"big-endian", 0, "", QT_TRANSLATE_NOOP("quarrion-cli", "Indices (and interpreted values) are big-endian.")},
        {"interpret", 1, "uchar|ushort|uint",
         QT_TRANSLATE_NOOP("quarrion-cli", "Also print the output as numbers of that type.")},
        {"output", 1, "FILE", QT_TRANSLATE_NOOP("quarrion-cli", "Write the output to FILE (default: DATA.out).")},
        {"range", 2, "START END",
         QT_TRANSLATE_NOOP("quarrion-cli", "Scan only the bytes START to END (decimal or 0x hexadecimal).")},
        {"top", 1, "N", QT_TRANSLATE_NOOP("quarrion-cli", "Entries per list (default 10).")},
        {"json", 0, "", QT_TRANSLATE_NOOP("quarrion-cli", "Print one JSON object.")},
        {"explain", 0, "",
         QT_TRANSLATE_NOOP("quarrion-cli", "Also print each listed candidate's score card (why it ranks there).")},
        {"help", 0, "", QT_TRANSLATE_NOOP("quarrion-cli", "Show this command's usage.")},
    };
    return table;
}

// The option names must also stand in the option table: a name missing there is refused by the
// parser as unknown and left out of the usage. The help option is accepted without being listed.
const std::vector<CommandSpec> &commandTable()
{
    // The second column is more than display text: commandSynopsis searches it to tell required
    // options from optional ones, so a required option has to be spelled there with its dashes and
    // its value.
    static const std::vector<CommandSpec> table = {
        {"check", "LIST.plc", QT_TRANSLATE_NOOP("quarrion-cli", "run the export check; prints OK or the message (with --sources: a line per file and a summary)"),
         {"mesh", "unit-divisor", "source", "sources", "up", "unit"}},
        {"print", "LIST.plc --mesh N --attribute A",
         QT_TRANSLATE_NOOP("quarrion-cli", "print one attribute of a stored mesh (listing on stdout, digest on stderr)"),
         {"mesh", "attribute", "uv", "hide-weightless", "unit-divisor", "source"}},
        {"export", "LIST.plc OUT",
         QT_TRANSLATE_NOOP("quarrion-cli", "export the list (or one mesh) as FBX, glTF or OBJ; with --sources FILE... --output-dir DIR: one output per file"),
         {"format", "mesh", "no-skin", "uv-layout", "unit-divisor", "source", "sources", "output-dir", "up", "unit"}},
        {"dump", "LIST.plc OUT.bin --mesh N",
         QT_TRANSLATE_NOOP("quarrion-cli", "write the decoded polygon vertex indices"),
         {"mesh", "unit-divisor", "source"}},
        {"bones", "LIST.plc OUT.plc", QT_TRANSLATE_NOOP("quarrion-cli", "generate a skeleton from the skin data"),
         {"unit-divisor", "source"}},
        {"convert", "IN.plc OUT.plc",
         QT_TRANSLATE_NOOP("quarrion-cli", "read and write a list again with the writer's options"),
         {"strip-source-paths", "sort-meshes", "minimal", "unit-divisor", "source", "up", "unit"}},
        {"reorganize", "DATA --data-count N --element-size S --index-count N",
         QT_TRANSLATE_NOOP("quarrion-cli", "the data reorganizer: write DATA.out (or FILE)"),
         {"data-count", "element-size", "index-count", "index-file", "data-address", "excess-bytes", "index-address",
          "index-type", "index-excess-bytes", "big-endian", "interpret", "output"}},
        {"find", "SOURCE", QT_TRANSLATE_NOOP("quarrion-cli", "suggest vertex and index streams"),
         {"big-endian", "range", "top", "json", "explain"}},
    };
    return table;
}

// The match is exact and case-sensitive, and an unknown name gives null. The pointer leads into
// the static table.
const CommandSpec *findCommand(const QString &name)
{
    for (const CommandSpec &command : commandTable())
        if (name == QLatin1String(command.name))
            return &command;
    return nullptr;
}

// Abbreviations are not accepted: a shortened name gives null like any other unknown one.
const OptionSpec *findOption(const QString &name)
{
    for (const OptionSpec &option : optionTable())
        if (name == QLatin1String(option.name))
            return &option;
    return nullptr;
}

namespace {

bool takes(const CommandSpec &command, const QString &option)
{
    return option == QLatin1String("help") ||
           std::any_of(command.options.begin(), command.options.end(),
                       [&](const char *name) { return option == QLatin1String(name); });
}

// Gives "--range START END" for an option with values and the bare "--json" for one without.
QString optionForm(const OptionSpec &option)
{
    QString form = QStringLiteral("--") + QLatin1String(option.name);
    if (option.values > 0)
        form += QLatin1Char(' ') + QLatin1String(option.valueName);
    return form;
}

}  // namespace

// Appends the optional options in brackets to the fixed arguments. For print, --mesh and
// --attribute are found in the arguments and skipped, while uv becomes " [--uv K]".
QString commandSynopsis(const CommandSpec &command)
{
    QString text = QLatin1String(command.name) + QLatin1Char(' ') + QLatin1String(command.arguments);
    const QString arguments = QLatin1String(command.arguments);
    for (const char *name : command.options) {
        // Required options are part of the arguments already.
        if (arguments.contains(QStringLiteral("--") + QLatin1String(name) + QLatin1Char(' ')))
            continue;
        if (const OptionSpec *option = findOption(QLatin1String(name)))
            text += QStringLiteral(" [") + optionForm(*option) + QLatin1Char(']');
    }
    return text;
}

// Unlike the synopsis, the list below it also explains the required options. It does not show
// --help, which is in no command's list.
QString commandUsage(const CommandSpec &command)
{
    QString text = tr("usage: %1").arg(commandSynopsis(command)) + QLatin1Char('\n');
    text += QStringLiteral("  ") + tr(command.summary) + QLatin1Char('\n');
    for (const char *name : command.options) {
        const OptionSpec *option = findOption(QLatin1String(name));
        if (!option)
            continue;
        // Both texts go in with one arg call, so a percent sign followed by a digit in the first
        // is not taken for a placeholder of the second.
        text += QStringLiteral("  %1\n      %2\n").arg(optionForm(*option), tr(option->help));
    }
    return text;
}

QString programHelp()
{
    QString text = tr("Checks, prints, exports and converts Quarrion parameter lists.") + QStringLiteral("\n\n");
    text += tr("usage: quarrion-cli COMMAND ARGUMENTS [OPTIONS]   ('quarrion-cli COMMAND --help' for its options)") +
            QStringLiteral("\n\n");
    text += tr("Commands:") + QLatin1Char('\n');
    for (const CommandSpec &command : commandTable())
        text += QStringLiteral("  %1\n      %2\n").arg(commandSynopsis(command), tr(command.summary));
    text += QLatin1Char('\n') + tr("Exit codes: 0 done, 1 refused, 2 wrong usage, 3 file error, 130 interrupted.") +
            QLatin1Char('\n');
    return text;
}

// `which` counts from 0: after "--range 16 32", index 1 gives "32". An absent option, an index out
// of range and an empty value all read as empty; whether an option was given at all is seen by
// looking for its key in `values`.
QString ParsedArguments::value(const char *option, int which) const
{
    const auto found = values.find(QLatin1String(option));
    if (found == values.end() || which < 0 || which >= found->second.size())
        return QString();
    return found->second.at(which);
}

// Works in two phases, the words before the command and those after it, and stops at the first
// error. `error` must not be null, since a refusal writes through it. Values are stored unchecked,
// and required options or the number of positional words are not tested here.
std::optional<ParsedArguments> parseArguments(const QStringList &arguments, QString *error)
{
    ParsedArguments parsed;
    const auto refuse = [&](const QString &message) -> std::optional<ParsedArguments> {
        *error = message;
        return std::nullopt;
    };
    int at = 0;
    // Before the command: --help or --version alone.
    for (; at < arguments.size(); ++at) {
        const QString &word = arguments.at(at);
        if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
            parsed.help = true;
        } else if (word == QLatin1String("--version") || word == QLatin1String("-v")) {
            parsed.version = true;
        } else if (word.startsWith(QLatin1Char('-')) && word.size() > 1) {
            return refuse(tr("Unknown option '%1' before the command.").arg(word));
        } else {
            break;
        }
    }
    // Reached with --help, with --version or with no words at all; in the last case neither flag
    // is set and the command is empty, which the caller has to tell apart.
    if (at == arguments.size())
        return parsed;
    // "--help export" is refused, whereas "export --help" is accepted.
    if (parsed.help || parsed.version)
        return refuse(tr("--help and --version take no command."));
    parsed.command = arguments.at(at++);
    const CommandSpec *command = findCommand(parsed.command);
    if (!command)
        return refuse(tr("Unknown command '%1'.").arg(parsed.command));

    bool optionsEnded = false;
    while (at < arguments.size()) {
        const QString word = arguments.at(at++);
        // Options and positional words may be mixed. A lone "-" counts as positional, and so does
        // everything after "--", which allows file names that begin with a dash. With "--sources a
        // b c" only a is stored as the option's value; b and c arrive here.
        if (optionsEnded || !word.startsWith(QLatin1Char('-')) || word.size() == 1) {
            parsed.positional << word;
            continue;
        }
        if (word == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (word == QLatin1String("-h")) {
            parsed.help = true;
            continue;
        }
        if (!word.startsWith(QLatin1String("--")))
            return refuse(tr("Unknown option '%1'.").arg(word));
        QString name = word.mid(2);
        std::optional<QString> inlineValue;
        // Splits at the first equals sign, so "--source=a=b" gives the name source and the value
        // "a=b".
        if (const int equals = name.indexOf(QLatin1Char('=')); equals >= 0) {
            inlineValue = name.mid(equals + 1);
            name = name.left(equals);
        }
        // Two separate refusals follow: one for a name that no command knows, one for a known
        // option that this command does not take.
        const OptionSpec *option = findOption(name);
        if (!option)
            return refuse(tr("Unknown option '--%1'.").arg(name));
        if (!takes(*command, name))
            return refuse(tr("%1 does not take the option --%2.").arg(parsed.command, name));
        // Parsing goes on after --help, so a mistake later in the line is still refused.
        if (name == QLatin1String("help")) {
            if (inlineValue)
                return refuse(tr("--help takes no value."));
            parsed.help = true;
            continue;
        }
        QStringList values;
        if (option->values == 0) {
            if (inlineValue)
                return refuse(tr("--%1 takes no value.").arg(name));
        } else {
            // The inline value counts as the first one, and missing values come from the next
            // words: "--range=16 32" is the same as "--range 16 32".
            if (inlineValue)
                values << *inlineValue;
            while (values.size() < option->values) {
                if (at >= arguments.size())
                    return refuse(option->values == 1 ? tr("--%1 takes a value (%2).").arg(name, QLatin1String(option->valueName))
                                                      : tr("--%1 takes %2 values (%3).")
                                                            .arg(name)
                                                            .arg(option->values)
                                                            .arg(QLatin1String(option->valueName)));
                // The word is taken whatever it looks like, so "--mesh -1" stores "-1" and
                // "--output --json" stores "--json" as the file name.
                values << arguments.at(at++);
            }
        }
        // A repeated option replaces its earlier values. An option without values stores an empty
        // list, and its key alone shows that it was given.
        parsed.values[name] = values;
    }
    return parsed;
}

namespace {

// Accepts ASCII digits only. Signs, blanks, an empty text and digits of other scripts all fail,
// which is stricter than Qt's own number conversions.
bool allDigits(const QString &text, int base)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool digit = u >= '0' && u <= '9';
        const bool hex = (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!(digit || (base == 16 && hex)))
            return false;
    }
    return true;
}

// Expects a `maximum` of at least 0. Text that is not made up of digits of the base gives no
// value.
std::optional<qint64> digitsValue(const QString &text, int base, qint64 maximum)
{
    if (!allDigits(text, base))
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // allDigits has let only digits and hex letters through, so one comparison separates them.
        // Setting bit 0x20 turns capitals into small letters: 'F' becomes 'f' and gives 15.
        const int digit = u <= '9' ? u - '0' : (u | 0x20) - 'a' + 10;
        // Tested before multiplying, so that the product cannot overflow. With base 16 and maximum
        // 255, "FF" passes since 15 is not above (255 - 15) / 16 = 15; for "100" the value is 16
        // at the last digit, above 255 / 16 = 15, and it is refused.
        if (value > (maximum - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

}  // namespace

// The prefix chooses the base: "10" is 10 and "0x10" is 16. Hex letters without the prefix are
// refused, as is "0x" with nothing after it.
std::optional<qint64> parseAddress(const QString &text)
{
    constexpr qint64 kMax = qint64(1) << 62;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return digitsValue(text.mid(2), 16, kMax);
    return digitsValue(text, 10, kMax);
}

// Both bounds are included, and a reversed range gives no value. A leading minus is allowed but a
// plus is not; "-" alone and "--5" fail because the rest must be digits.
std::optional<qint64> parseInteger(const QString &text, qint64 minimum, qint64 maximum)
{
    if (minimum > maximum)
        return std::nullopt;
    const bool negative = text.startsWith(QLatin1Char('-'));
    const std::optional<qint64> magnitude =
        digitsValue(negative ? text.mid(1) : text, 10, std::numeric_limits<qint64>::max());
    if (!magnitude)
        return std::nullopt;
    // The magnitude is at most the largest qint64, so negating it cannot overflow. The one value
    // this leaves out is the smallest qint64, whose magnitude is one larger.
    const qint64 value = negative ? -*magnitude : *magnitude;
    if (value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

// The prefix is optional and does not change the base: "10" and "0x10" both give 16, unlike in
// parseAddress.
std::optional<qint64> parseHex(const QString &text, qint64 maximum)
{
    const QString digits = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2) : text;
    // A negative maximum is turned away here because digitsValue relies on one of at least 0.
    return maximum < 0 ? std::nullopt : digitsValue(digits, 16, maximum);
}

}  // namespace cli
