// The command line of quarrion-cli: one table of commands, each with its own
// options and usage text, and the parser that holds every command to its
// own options.
//
//   quarrion-cli [--help | --version]
//   quarrion-cli COMMAND [ARGUMENTS] [OPTIONS]      options anywhere after COMMAND
//   quarrion-cli COMMAND --help                     the command's usage
//
// An option is "--name", "--name VALUE" or "--name=VALUE"; an option of two
// values (find's --range START END) takes its first value either way and the
// next word as its second. "--" ends the options. An option the command
// does not take, a missing value or an unknown command is wrong usage
// (exit 2) with a message naming it.
#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace cli {

struct OptionSpec {
    const char *name;       // without the dashes
    int values;             // 0 (a switch), 1 or 2
    const char *valueName;  // "N", "START END"
    const char *help;
};

struct CommandSpec {
    const char *name;
    const char *arguments;  // "LIST.plc OUT"
    const char *summary;
    std::vector<const char *> options;  // names from the option table
};

const std::vector<OptionSpec> &optionTable();
const std::vector<CommandSpec> &commandTable();
const CommandSpec *findCommand(const QString &name);
const OptionSpec *findOption(const QString &name);

// "check LIST.plc [--mesh N] [--unit-divisor D] [--source FILE]"
QString commandSynopsis(const CommandSpec &command);
// The synopsis, the summary and one line per option.
QString commandUsage(const CommandSpec &command);
// The program's --help text: every command's synopsis and the exit codes.
QString programHelp();

struct ParsedArguments {
    QString command;  // empty with --help or --version before a command
    QStringList positional;
    std::map<QString, QStringList> values;  // option -> its values (the last given wins)
    bool help = false;
    bool version = false;

    bool has(const char *option) const { return values.count(QLatin1String(option)) != 0; }
    QString value(const char *option, int which = 0) const;
};

// Parses the arguments after the program's name. On wrong usage nullopt,
// with `error` naming what is wrong ("check takes no option --json").
std::optional<ParsedArguments> parseArguments(const QStringList &arguments, QString *error);

// Numbers as the options take them. Each refuses anything but the whole
// text as a number in range (no sign where none belongs, no spaces, no
// trailing letters).
// A byte address or count: decimal, or hexadecimal with 0x; 0 .. 2^62.
std::optional<qint64> parseAddress(const QString &text);
// A decimal integer from `minimum` to `maximum`.
std::optional<qint64> parseInteger(const QString &text, qint64 minimum, qint64 maximum);
// Hexadecimal, with or without 0x, from 0 to `maximum`.
std::optional<qint64> parseHex(const QString &text, qint64 maximum);

}  // namespace cli
