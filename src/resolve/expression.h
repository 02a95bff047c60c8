// The expression language of computed layout fields.
//
//   expr    := term (('+' | '-') term)*
//   term    := unary (('*' | '/' | '%') unary)*
//   unary   := ('-' | '+') unary | primary
//   primary := NUMBER | NAME | '(' expr ')' | FUNC '(' expr (',' expr)* ')'
//            | READ '@' primary
//   NUMBER  := decimal digits | '0x' hexadecimal digits
//   FUNC    := min | max | align          (align(x, n): x rounded up to a multiple of n)
//   READ    := (u8 | u16 | u32 | u64 | i8 | i16 | i32 | i64) [le | be]
//   NAME    := index | base | size | a field path (VertexParamSets[0].PositionRec.Address)
//
// Values are signed 64-bit integers; an operation that leaves that range, a
// division by zero or a read outside the source fails the evaluation with a
// reason, never wraps. Parsing bounds the text's length and its nesting, and
// evaluation counts its reads, so no expression can run away with the stack,
// the time or the file.
//
// A read takes its byte order from the list unless its name says (u32be@...).
// `u32@base + 4` reads at base and adds 4; `u32@(base + 4)` reads at base + 4.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace resolve {

constexpr int kMaxExpressionLength = 4096;
constexpr int kMaxNesting = 64;         // parentheses, unary signs, reads and calls inside each other
constexpr int kMaxReadsPerField = 4096;  // reads one field's evaluation may make, its names included

struct ParseError {
    int Column = 0;    // 1-based column of the character where parsing stopped
    QString Expected;  // what would have been accepted there: "an operand", "')'", ...
};

enum class EvalErrorKind { DivisionByZero, OutOfRange, ReadOutside, TooManyReads, UnknownName, Cycle, Nesting };

struct EvalError {
    EvalErrorKind Kind = EvalErrorKind::OutOfRange;
    QString Detail;  // the failing part: the read ("u32 at 0x1000"), the name, ...
};

// What an evaluation reads: the source bytes and the values of names.
class EvalEnvironment {
public:
    virtual ~EvalEnvironment() = default;
    // `bytes` (1, 2, 4, 8) bytes at `address` as an unsigned little- or
    // big-endian number; false when they are not all inside the source.
    virtual bool readBytes(std::int64_t address, int bytes, bool bigEndian, std::uint64_t &value) = 0;
    // The value of a name that is not `index`, `base` or `size`; false with
    // `error` filled when it has none or its own evaluation failed.
    virtual bool nameValue(const QString &name, std::int64_t &value, EvalError &error) = 0;
    virtual std::int64_t sourceSize() const = 0;
    virtual bool listIsBigEndian() const = 0;
    // index and base exist inside a mesh table only.
    virtual std::optional<std::int64_t> index() const = 0;
    virtual std::optional<std::int64_t> base() const = 0;
    // Counts one read against the field's budget; false once it is spent.
    virtual bool takeRead() = 0;
};

class Expression {
public:
    // The parsed text, or std::nullopt with `error` saying where and what.
    static std::optional<Expression> parse(const QString &text, ParseError *error = nullptr);

    // The names (field paths) the expression refers to, without index, base
    // and size, each once.
    QStringList fieldNames() const;
    bool usesSource() const;

    std::optional<std::int64_t> evaluate(EvalEnvironment &environment, EvalError &error) const;

    const QString &text() const { return m_text; }

private:
    enum class Op : std::uint8_t { Number, Name, Index, Base, Size, Neg, Add, Sub, Mul, Div, Mod, Min, Max, Align, Read };
    struct Node {
        Op op = Op::Number;
        std::int64_t value = 0;  // Number: the value; Read: bytes | signed << 8 | order << 9
        int first = -1;          // operand nodes
        int second = -1;
        int nameIndex = -1;      // Name: index into m_names
    };
    friend class Parser;
    bool evalNode(int node, EvalEnvironment &env, EvalError &error, std::int64_t &out) const;

    QString m_text;
    std::vector<Node> m_nodes;
    QStringList m_names;
    int m_root = -1;
};

// One line for a parse error: "at column 7: expected ')'".
QString describe(const ParseError &error);
QString describe(const EvalError &error);

}  // namespace resolve
