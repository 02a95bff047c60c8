// The parameter list container's JSON component: a document tree, a parser
// and a printer.
//
// The text form is JSON (objects, arrays, strings, numbers, true, false,
// null) with one extra number form: hexadecimal integers ("0x1A0", or any
// number text holding one of the letters A-D, F, X). Strings are UTF-8 both
// in the tree and in the text.
//
// Contract:
// - parse() accepts any byte sequence. Malformed text, invalid UTF-8, nesting
//   deeper than kMaxDepth, a number text longer than kMaxNumberLength and a
//   document of more than kMaxValues values are errors with an offset, never
//   a crash or an unbounded allocation.
// - print() writes the fixed layout of the container file: tabs for depth,
//   line feeds, arrays on one line with object elements on new lines, no
//   final line break. Non-finite numbers print as null.
// - Object members keep their order; duplicate keys are kept (a reader that
//   must refuse them asks firstDuplicateKey()). find() looks a key up
//   without regard to ASCII letter case; the first match wins.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace json {

constexpr int kMaxDepth = 64;
constexpr int kMaxNumberLength = 63;
constexpr std::int64_t kMaxValues = std::int64_t(1) << 24;

enum class Type { Null, Bool, Number, String, Array, Object };

// A hexadecimal integer as written: an optional minus sign and a magnitude
// (saturated at 2^64 - 1).
struct HexNumber {
    std::uint64_t Magnitude = 0;
    bool Negative = false;
};

struct Member;

class Value {
public:
    Value() = default;  // null
    // Out of line: keeps the variant's copies in one translation unit.
    Value(const Value &other);
    Value(Value &&other) noexcept;
    Value &operator=(const Value &other);
    Value &operator=(Value &&other) noexcept;
    ~Value();
    static Value boolean(bool on);
    static Value number(double v);
    // Printed as "0x%X" of the 32-bit value.
    static Value hex(std::uint32_t v);
    static Value hexNumber(HexNumber v);
    static Value string(std::string utf8);
    static Value string(const QString &text);
    static Value array();
    static Value object();

    Type type() const;
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isNumber() const { return type() == Type::Number; }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }
    // True for a number written in the hexadecimal form.
    bool isHex() const;

    // Values of the wrong type give false, 0, an empty string or an empty list.
    bool toBool() const;
    // A decimal number as parsed (infinite when it does not fit a double); a
    // hexadecimal number as its signed magnitude.
    double toDouble() const;
    // The value of a 32-bit integer field. Decimal: truncated toward zero and
    // clamped to the signed 32-bit range. Hexadecimal without a sign: a value
    // up to 0xFFFFFFFF is the 32-bit two's complement pattern (so a negative
    // address written as 0xFFFFFFF0 reads back as -16), larger ones clamp to
    // the maximum; with a minus sign the negated magnitude, clamped.
    std::int32_t toInt32() const;
    // A number toInt32 takes without clamping: a finite decimal whose whole
    // part lies in the signed 32-bit range, or a hexadecimal number up to
    // 0xFFFFFFFF (or down to -0x80000000).
    bool fitsInt32() const;
    HexNumber toHexNumber() const;
    const std::string &toStdString() const;
    QString toQString() const;

    // Arrays.
    const std::vector<Value> &elements() const;
    std::vector<Value> &elements();
    Value &append(Value v);

    // Objects.
    const std::vector<Member> &members() const;
    std::vector<Member> &members();
    Value &insert(std::string key, Value v);
    const Value *find(std::string_view key) const;

    bool operator==(const Value &other) const;
    bool operator!=(const Value &other) const { return !(*this == other); }

private:
    using Array = std::vector<Value>;
    using Object = std::vector<Member>;
    std::variant<std::monostate, bool, double, HexNumber, std::string, Array, Object> m_data;
};

struct Member {
    std::string Key;
    Value Val;
};

inline bool operator==(const HexNumber &a, const HexNumber &b)
{
    return a.Magnitude == b.Magnitude && a.Negative == b.Negative;
}
inline bool operator==(const Member &a, const Member &b) { return a.Key == b.Key && a.Val == b.Val; }

// ASCII case-insensitive comparison used for keys.
bool keyEquals(std::string_view a, std::string_view b);

// Two members of one object whose keys are equal under keyEquals: the key
// written first and the later one ("VertexCount", "vertexcount").
struct DuplicateKey {
    std::string First;
    std::string Second;
};
// The first object anywhere in the tree that holds two such keys.
std::optional<DuplicateKey> firstDuplicateKey(const Value &root);

struct ParseOptions {
    // Skip a leading UTF-8 byte order mark.
    bool SkipByteOrderMark = true;
    // Stop after the first value and ignore whatever follows it; otherwise
    // only white space may follow.
    bool IgnoreTrailingData = false;
};

struct ParseError {
    qint64 Offset = 0;  // byte offset of the problem
    int Line = 1;
    int Column = 1;     // in bytes, from 1
    QString Message;
    QString toString() const;
};

std::optional<Value> parse(const QByteArray &text, const ParseOptions &options = {}, ParseError *error = nullptr);
std::optional<Value> parse(const char *data, std::size_t size, const ParseOptions &options = {},
                           ParseError *error = nullptr);

// Appends the printed form of `value` (depth 0) to `out`.
void print(const Value &value, std::string &out);
QByteArray print(const Value &value);

}  // namespace json
