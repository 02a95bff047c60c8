// The command line's parser and number forms on arbitrary words. The input
// is split at NUL bytes into the words after the program's name. Whatever
// they are, the parser answers with a command and its options or a message;
// a command it accepts takes only its own options with their number of
// values. Each number form agrees with a plain reading of its digits.
#include "cli/cli_arguments.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// The digits of `text` in `base` as a value up to `maximum`, or -1.
qint64 reference(const QByteArray &text, int base, qint64 maximum)
{
    if (text.isEmpty())
        return -1;
    qint64 value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return -1;
        if (value > (maximum - digit) / base)
            return -1;
        value = value * base + digit;
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    QStringList words;
    for (const QByteArray &word : bytes.split('\0'))
        words << QString::fromUtf8(word);
    QString error;
    const std::optional<cli::ParsedArguments> parsed = cli::parseArguments(words, &error);
    if (parsed && !parsed->command.isEmpty()) {
        const cli::CommandSpec *command = cli::findCommand(parsed->command);
        if (!command)
            std::abort();  // an unknown command accepted
        for (const auto &[name, values] : parsed->values) {
            const cli::OptionSpec *option = cli::findOption(name);
            if (!option || values.size() != option->values)
                std::abort();  // an option with the wrong number of values
            bool taken = false;
            for (const char *own : command->options)
                taken = taken || name == QLatin1String(own);
            if (!taken)
                std::abort();  // an option the command does not take
        }
    } else if (!parsed && error.isEmpty()) {
        std::abort();  // a refusal without a message
    }

    // The number forms, on the first word.
    const QByteArray first = bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
    const QString text = QString::fromUtf8(first);
    const std::optional<qint64> address = cli::parseAddress(text);
    const bool hexForm = first.startsWith("0x") || first.startsWith("0X");
    const qint64 expected = hexForm ? reference(first.mid(2), 16, qint64(1) << 62) : reference(first, 10, qint64(1) << 62);
    if ((address ? *address : -1) != expected)
        std::abort();  // the address form read otherwise
    const std::optional<qint64> integer = cli::parseInteger(text, -1000, 1000000);
    const bool negative = first.startsWith('-');
    qint64 plain = reference(negative ? first.mid(1) : first, 10, std::numeric_limits<qint64>::max());
    if (plain >= 0 && negative)
        plain = -plain;
    const bool inRange = (plain >= 0 || negative) && reference(negative ? first.mid(1) : first, 10, std::numeric_limits<qint64>::max()) >= 0 &&
                         plain >= -1000 && plain <= 1000000;
    if (integer.has_value() != inRange || (integer && *integer != plain))
        std::abort();  // the integer form read otherwise
    return 0;
}
