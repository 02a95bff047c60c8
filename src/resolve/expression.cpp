/*
 * Turns expression text into a flat list of operator nodes and computes a signed 64-bit value from
 * them. A recursive descent parser reads the text once, with one function per precedence level,
 * and appends each operator after its operands. The first failure ends the parse and is the one
 * reported. Evaluation walks the nodes from the root, operands first, and asks the environment for
 * names, source bytes and the read budget. The depth limit applied while nodes are built is what
 * bounds the recursion of that walk.
 */
#include "resolve/expression.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace resolve {

namespace {

// Shared by the parser and both describe functions, so their messages land in one translation
// context.
QString tr(const char *text) { return QCoreApplication::translate("Expression", text); }

// Deepest operator tree an expression may build: long sums are trees too.
constexpr int kMaxTreeDepth = 256;

// Packed into a Read node's value from bit 9 up: parsePrimary shifts it in and evalNode shifts it
// out, so both must change together.
enum ReadOrder : int { OrderOfList = 0, OrderLittle = 1, OrderBig = 2 };

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// "u32be" -> bytes 4, unsigned, big-endian. False for any other word.
bool readType(const QString &word, int &bytes, bool &isSigned, int &order)
{
    QString w = word;
    order = OrderOfList;
    // The suffix comes off before the lookup, so `table` is tried as `tab`, matches nothing and
    // stays an ordinary name. `order` is then set although the result is false.
    if (w.endsWith(QLatin1String("le"))) {
        order = OrderLittle;
        w.chop(2);
    } else if (w.endsWith(QLatin1String("be"))) {
        order = OrderBig;
        w.chop(2);
    }
    static const struct {
        const char *name;
        int bytes;
        bool isSigned;
    } kTypes[] = {{"u8", 1, false},  {"u16", 2, false}, {"u32", 4, false}, {"u64", 8, false},
                  {"i8", 1, true},   {"i16", 2, true},  {"i32", 4, true},  {"i64", 8, true}};
    // The match is exact and case-sensitive: `U32` is a field name, not a read.
    for (const auto &t : kTypes) {
        if (w == QLatin1String(t.name)) {
            bytes = t.bytes;
            isSigned = t.isSigned;
            return true;
        }
    }
    return false;
}

}  // namespace

// Holds the cursor and limits for a single parse; nothing resets the position, nesting or failure
// flag. The functions that build nodes return a node index, or -1 once a failure is recorded, and
// their callers pass the -1 up. It stays outside the unnamed namespaces because Expression's
// friend declaration names resolve::Parser.
class Parser {
public:
    // Both arguments are kept by reference and must outlive the parser.
    Parser(const QString &text, Expression &out) : m_text(text), m_out(out) {}

    // `error` may be null and is left alone on success. After a failure the output can hold
    // half-built nodes and names, so the caller has to drop it.
    bool parse(ParseError *error)
    {
        // Leading blanks go first so that blank text counts as empty: three spaces fail at column
        // 4 with "an expression".
        skipSpace();
        int root = -1;
        if (m_text.size() > kMaxExpressionLength) {
            fail(kMaxExpressionLength + 1, tr("at most %1 characters").arg(kMaxExpressionLength));
        } else if (atEnd()) {
            fail(m_pos + 1, tr("an expression"));
        } else {
            // parseSum skips blanks before it looks for an operator, so trailing spaces are
            // consumed by now and any text left is an error: `1 2` fails at column 3.
            root = parseSum(0);
            if (root >= 0 && !atEnd())
                fail(m_pos + 1, tr("an operator"));
        }
        if (m_failed) {
            if (error)
                *error = m_error;
            return false;
        }
        m_out.m_root = root;
        return true;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // At the end this gives a null QChar, which matches no operator, bracket or name test, so
    // callers can compare without a bounds check.
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }
    void skipSpace()
    {
        while (!atEnd() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }
    // Keeps the first failure and ignores later ones. Returning -1 lets a caller record the error
    // and give up in one statement.
    int fail(int column, const QString &expected)
    {
        if (!m_failed) {
            m_failed = true;
            m_error.Column = column;
            m_error.Expected = expected;
        }
        return -1;
    }
    // Appends a node and returns its index, or -1 when the tree would get too deep. A leaf has
    // depth 1 and an operator one more than its deeper operand, so `a + b + c` has depth 3 and a
    // plain sum can have 256 operands but not 257. The nesting limit doesn't catch such flat sums,
    // yet evalNode recurses once per level of them.
    int node(Expression::Op op, int first = -1, int second = -1, std::int64_t value = 0)
    {
        int depth = 1;
        if (first >= 0)
            depth = std::max(depth, m_depth[static_cast<std::size_t>(first)] + 1);
        if (second >= 0)
            depth = std::max(depth, m_depth[static_cast<std::size_t>(second)] + 1);
        if (depth > kMaxTreeDepth)
            return fail(m_pos + 1, tr("a shallower expression (at most %1 operations deep)").arg(kMaxTreeDepth));
        Expression::Node n;
        n.op = op;
        n.first = first;
        n.second = second;
        n.value = value;
        // Both vectors grow together, so one index serves for a node and its depth.
        m_out.m_nodes.push_back(n);
        m_depth.push_back(depth);
        return static_cast<int>(m_out.m_nodes.size()) - 1;
    }
    // Guards the parser's own recursion. A successful enter() is matched by leave() when parsing
    // goes on; paths that return -1 may skip it, since a failure ends the whole parse.
    bool enter()
    {
        if (++m_nesting > kMaxNesting) {
            fail(m_pos + 1, tr("at most %1 nested levels").arg(kMaxNesting));
            return false;
        }
        return true;
    }
    void leave() { --m_nesting; }

    // Folds to the left: `10 - 4 - 3` becomes Sub(Sub(10, 4), 3), which is 3. Products are parsed
    // as operands, which gives them the higher precedence.
    int parseSum(int)
    {
        int left = parseProduct();
        while (left >= 0) {
            skipSpace();
            const QChar c = peek();
            if (c != QLatin1Char('+') && c != QLatin1Char('-'))
                break;
            ++m_pos;
            const int right = parseProduct();
            if (right < 0)
                return -1;
            left = node(c == QLatin1Char('+') ? Expression::Op::Add : Expression::Op::Sub, left, right);
        }
        return left;
    }

    // Folds to the left like parseSum: `100 / 10 * 2` is 20. Operands are unaries, so `-a * b`
    // means (-a) * b.
    int parseProduct()
    {
        int left = parseUnary();
        while (left >= 0) {
            skipSpace();
            const QChar c = peek();
            Expression::Op op;
            if (c == QLatin1Char('*'))
                op = Expression::Op::Mul;
            else if (c == QLatin1Char('/'))
                op = Expression::Op::Div;
            else if (c == QLatin1Char('%'))
                op = Expression::Op::Mod;
            else
                break;
            ++m_pos;
            const int right = parseUnary();
            if (right < 0)
                return -1;
            left = node(op, left, right);
        }
        return left;
    }

    // Calls itself for each sign, so a chain such as `--5` counts against the nesting limit. A
    // plus adds no node and just passes its operand on.
    int parseUnary()
    {
        skipSpace();
        const QChar c = peek();
        if (c == QLatin1Char('-') || c == QLatin1Char('+')) {
            if (!enter())
                return -1;
            ++m_pos;
            const int operand = parseUnary();
            leave();
            if (operand < 0)
                return -1;
            return c == QLatin1Char('-') ? node(Expression::Op::Neg, operand) : operand;
        }
        return parsePrimary();
    }

    // Yields a value from 0 to 2^63 - 1; a minus sign becomes a Neg node around it. So
    // `-9223372036854775808` is refused, while `-9223372036854775807 - 1` reaches the same value.
    int parseNumber()
    {
        const int start = m_pos;
        int base = 10;
        if (peek() == QLatin1Char('0') && m_pos + 1 < m_text.size() &&
            (m_text.at(m_pos + 1) == QLatin1Char('x') || m_text.at(m_pos + 1) == QLatin1Char('X'))) {
            base = 16;
            m_pos += 2;
        }
        const int digitsStart = m_pos;
        std::uint64_t value = 0;
        bool tooLarge = false;
        while (!atEnd()) {
            const QChar ch = m_text.at(m_pos);
            int digit = -1;
            if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
                digit = ch.unicode() - '0';
            else if (base == 16 && ch >= QLatin1Char('a') && ch <= QLatin1Char('f'))
                digit = ch.unicode() - 'a' + 10;
            else if (base == 16 && ch >= QLatin1Char('A') && ch <= QLatin1Char('F'))
                digit = ch.unicode() - 'A' + 10;
            if (digit < 0)
                break;
            // Tests before multiplying, so `value` can't overflow. With 922337203685477580 read so
            // far, a next digit 7 still fits and 8 does not. The scan goes on after that to pass
            // over the remaining digits.
            if (value > (static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - digit) / base)
                tooLarge = true;
            else
                value = value * base + static_cast<std::uint64_t>(digit);
            ++m_pos;
        }
        if (m_pos == digitsStart)
            return fail(m_pos + 1, tr("a hexadecimal digit"));
        if (tooLarge)
            return fail(start + 1, tr("a number below 2^63"));
        // Catches digits that run into a word, so that `12ab` fails at column 3 with a message
        // about the number instead of the general one about a missing operator.
        if (!atEnd() && isNameChar(peek()))
            return fail(m_pos + 1, base == 16 ? tr("a hexadecimal digit or an operator") : tr("a digit or an operator"));
        return node(Expression::Op::Number, -1, -1, static_cast<std::int64_t>(value));
    }

    // A field path: word ( '[' digits ']' | '.' word )*
    QString parsePathRest(QString path)
    {
        // Blanks are not skipped inside a path, and digits are copied as typed, so `[00]` and
        // `[0]` give different names.
        for (;;) {
            if (peek() == QLatin1Char('[')) {
                path += QLatin1Char('[');
                ++m_pos;
                const int digitsStart = m_pos;
                while (!atEnd() && peek().isDigit())
                    path += m_text.at(m_pos++);
                // Nine digits at most keep an element number below 10^9, which fits an int.
                if (m_pos == digitsStart || m_pos - digitsStart > 9) {
                    fail(m_pos + 1, tr("an element number"));
                    return QString();
                }
                if (peek() != QLatin1Char(']')) {
                    fail(m_pos + 1, tr("']'"));
                    return QString();
                }
                path += QLatin1Char(']');
                ++m_pos;
            } else if (peek() == QLatin1Char('.')) {
                path += QLatin1Char('.');
                ++m_pos;
                if (!isNameStart(peek())) {
                    fail(m_pos + 1, tr("a field name"));
                    return QString();
                }
                while (!atEnd() && isNameChar(peek()))
                    path += m_text.at(m_pos++);
            } else {
                return path;
            }
        }
    }

    // Folds the arguments into two-operand nodes: min(a, b, c) becomes Min(Min(a, b), c). Each
    // further argument adds a level, so the depth limit also caps their number. `wordColumn`
    // points errors about the argument count at the function's name.
    int parseCall(Expression::Op op, int wordColumn)
    {
        ++m_pos;  // '('
        if (!enter())
            return -1;
        std::vector<int> args;
        for (;;) {
            const int arg = parseSum(0);
            if (arg < 0)
                return -1;
            args.push_back(arg);
            skipSpace();
            if (peek() == QLatin1Char(',')) {
                ++m_pos;
                continue;
            }
            if (peek() == QLatin1Char(')')) {
                ++m_pos;
                break;
            }
            return fail(m_pos + 1, tr("',' or ')'"));
        }
        leave();
        // The count is checked after all arguments are parsed, so a syntax error inside one of
        // them is reported first.
        if (op == Expression::Op::Align) {
            if (args.size() != 2)
                return fail(wordColumn, tr("align with two arguments: align(x, n)"));
            return node(op, args[0], args[1]);
        }
        if (args.size() < 2)
            return fail(wordColumn, tr("two or more arguments"));
        int left = args[0];
        for (std::size_t i = 1; i < args.size() && left >= 0; ++i)
            left = node(op, left, args[i]);
        return left;
    }

    // Tries a number, parentheses, a read, a function, a built-in name and last a field path. The
    // order decides what a word means, since the earlier forms reserve theirs.
    int parsePrimary()
    {
        skipSpace();
        if (atEnd())
            return fail(m_pos + 1, tr("an operand"));
        const QChar c = peek();
        if (c.isDigit())
            return parseNumber();
        if (c == QLatin1Char('(')) {
            if (!enter())
                return -1;
            ++m_pos;
            const int inner = parseSum(0);
            if (inner < 0)
                return -1;
            skipSpace();
            if (peek() != QLatin1Char(')'))
                return fail(m_pos + 1, tr("')'"));
            ++m_pos;
            leave();
            return inner;
        }
        if (!isNameStart(c))
            return fail(m_pos + 1, tr("an operand"));
        const int wordColumn = m_pos + 1;
        QString word;
        while (!atEnd() && isNameChar(peek()))
            word += m_text.at(m_pos++);
        int bytes = 0;
        bool isSigned = false;
        int order = 0;
        // Type words are reserved: `u32` without an '@' after it is an error, not a field name.
        if (readType(word, bytes, isSigned, order)) {
            skipSpace();
            if (peek() != QLatin1Char('@'))
                return fail(m_pos + 1, tr("'@' and an address after %1").arg(word));
            ++m_pos;
            if (!enter())
                return -1;
            // Taking a primary makes '@' bind tighter than any operator. `u32@-4` is therefore
            // refused and needs parentheses, while `u32@u32@base` reads an address from the source
            // and then reads there.
            const int address = parsePrimary();
            leave();
            if (address < 0)
                return -1;
            // Bits 0-7 hold the byte count, bit 8 the sign and the bits from 9 the order: `i16le`
            // gives 2 | 0x100 | 0x200 = 0x302. evalNode unpacks the same layout.
            return node(Expression::Op::Read, address, -1, bytes | (isSigned ? 0x100 : 0) | (order << 9));
        }
        // No blank is skipped here, so the '(' must touch the function's name: in `min (a, b)` the
        // word is taken as a field name and parsing fails at the '('.
        const QChar next = peek();
        if (next == QLatin1Char('(')) {
            if (word == QLatin1String("min"))
                return parseCall(Expression::Op::Min, wordColumn);
            if (word == QLatin1String("max"))
                return parseCall(Expression::Op::Max, wordColumn);
            if (word == QLatin1String("align"))
                return parseCall(Expression::Op::Align, wordColumn);
            return fail(wordColumn, tr("min, max or align before '('"));
        }
        // A built-in word followed by '[' or '.' starts a field path instead, such as `base.x`.
        if (next != QLatin1Char('[') && next != QLatin1Char('.')) {
            if (word == QLatin1String("index"))
                return node(Expression::Op::Index);
            if (word == QLatin1String("base"))
                return node(Expression::Op::Base);
            if (word == QLatin1String("size"))
                return node(Expression::Op::Size);
        }
        const QString path = parsePathRest(word);
        if (m_failed)
            return -1;
        // Equal paths share one entry: `a + a` makes two Name nodes with the same nameIndex, which
        // keeps fieldNames() free of duplicates.
        int nameIndex = m_out.m_names.indexOf(path);
        if (nameIndex < 0) {
            m_out.m_names << path;
            nameIndex = m_out.m_names.size() - 1;
        }
        const int n = node(Expression::Op::Name);
        if (n >= 0)
            m_out.m_nodes[static_cast<std::size_t>(n)].nameIndex = nameIndex;
        return n;
    }

    const QString &m_text;
    Expression &m_out;
    // Depth of the tree below each node of m_out, by the same index; needed only while building.
    std::vector<int> m_depth;
    int m_pos = 0;
    int m_nesting = 0;
    // Never cleared once set. parsePrimary checks it after parsePathRest, which returns a string
    // and so can't signal failure with -1.
    bool m_failed = false;
    ParseError m_error;
};

// Builds into a local Expression and returns it only after a complete parse, so a half-built one
// never gets out.
std::optional<Expression> Expression::parse(const QString &text, ParseError *error)
{
    Expression e;
    e.m_text = text;
    Parser parser(text, e);
    if (!parser.parse(error))
        return std::nullopt;
    return e;
}

QStringList Expression::fieldNames() const { return m_names; }

// Looks at this expression's own nodes only. A field name doesn't count, even if working out that
// field's value reads the source.
bool Expression::usesSource() const
{
    return std::any_of(m_nodes.begin(), m_nodes.end(),
                       [](const Node &n) { return n.op == Op::Read || n.op == Op::Size; });
}

// An expression without a root gives std::nullopt and leaves `error` as it was.
std::optional<std::int64_t> Expression::evaluate(EvalEnvironment &environment, EvalError &error) const
{
    std::int64_t value = 0;
    if (m_root < 0 || !evalNode(m_root, environment, error, value))
        return std::nullopt;
    return value;
}

namespace {

// Returns false so that evalNode can fill the error and fail in one statement.
bool outOfRange(EvalError &error, const QString &detail)
{
    error.Kind = EvalErrorKind::OutOfRange;
    error.Detail = detail;
    return false;
}

}  // namespace

// Evaluates both operands before the operator, first before second, so the first operand's error
// wins and reads reach the environment in that order. After a false return `out` may have been
// written and must not be used.
bool Expression::evalNode(int index, EvalEnvironment &env, EvalError &error, std::int64_t &out) const
{
    const Node &n = m_nodes[static_cast<std::size_t>(index)];
    std::int64_t a = 0;
    std::int64_t b = 0;
    if (n.first >= 0 && !evalNode(n.first, env, error, a))
        return false;
    if (n.second >= 0 && !evalNode(n.second, env, error, b))
        return false;
    switch (n.op) {
    case Op::Number:
        out = n.value;
        return true;
    case Op::Name:
        return env.nameValue(m_names.at(n.nameIndex), out, error);
    case Op::Index:
    case Op::Base: {
        const std::optional<std::int64_t> v = n.op == Op::Index ? env.index() : env.base();
        if (!v) {
            error.Kind = EvalErrorKind::UnknownName;
            error.Detail = n.op == Op::Index ? QStringLiteral("index") : QStringLiteral("base");
            return false;
        }
        out = *v;
        return true;
    }
    case Op::Size:
        out = env.sourceSize();
        return true;
    case Op::Neg:
        // -2^63 has no positive counterpart in 64 bits, and negating it would be undefined
        // behaviour.
        if (a == std::numeric_limits<std::int64_t>::min())
            return outOfRange(error, QStringLiteral("-(%1)").arg(a));
        out = -a;
        return true;
    case Op::Add:
        // The builtin stores the wrapped result even when it reports overflow; returning false
        // keeps that value from being used.
        if (__builtin_add_overflow(a, b, &out))
            return outOfRange(error, QStringLiteral("%1 + %2").arg(a).arg(b));
        return true;
    case Op::Sub:
        if (__builtin_sub_overflow(a, b, &out))
            return outOfRange(error, QStringLiteral("%1 - %2").arg(a).arg(b));
        return true;
    case Op::Mul:
        if (__builtin_mul_overflow(a, b, &out))
            return outOfRange(error, QStringLiteral("%1 * %2").arg(a).arg(b));
        return true;
    case Op::Div:
    case Op::Mod:
        if (b == 0) {
            error.Kind = EvalErrorKind::DivisionByZero;
            error.Detail = QStringLiteral("%1 %2 0").arg(a).arg(n.op == Op::Div ? QLatin1Char('/') : QLatin1Char('%'));
            return false;
        }
        // The quotient would be 2^63, which doesn't fit. C++ leaves the remainder undefined for
        // this pair too, so Mod stops here as well.
        if (a == std::numeric_limits<std::int64_t>::min() && b == -1)
            return outOfRange(error, QStringLiteral("%1 / -1").arg(a));
        // C++ truncates toward zero: -7 / 2 is -3 and -7 % 2 is -1.
        out = n.op == Op::Div ? a / b : a % b;
        return true;
    case Op::Min:
        out = std::min(a, b);
        return true;
    case Op::Max:
        out = std::max(a, b);
        return true;
    case Op::Align: {
        if (b <= 0)
            return outOfRange(error, QStringLiteral("align(%1, %2)").arg(a).arg(b));
        // The remainder takes the sign of `a`, so it is shifted into 0..b-1 to round up for
        // negative values too. align(13, 8) has remainder 5 and gives 13 + 3 = 16; align(-13, 8)
        // turns -5 into 3 and gives -13 + 5 = -8.
        std::int64_t rem = a % b;
        if (rem < 0)
            rem += b;
        if (rem == 0) {
            out = a;
            return true;
        }
        if (__builtin_add_overflow(a, b - rem, &out))
            return outOfRange(error, QStringLiteral("align(%1, %2)").arg(a).arg(b));
        return true;
    }
    case Op::Read: {
        const int bytes = static_cast<int>(n.value & 0xFF);
        const bool isSigned = (n.value & 0x100) != 0;
        const int order = static_cast<int>(n.value >> 9);
        const bool big = order == OrderOfList ? env.listIsBigEndian() : order == OrderBig;
        const QString what = QStringLiteral("%1%2 at 0x%3")
                                 .arg(isSigned ? QLatin1Char('i') : QLatin1Char('u'))
                                 .arg(bytes * 8)
                                 .arg(QString::number(static_cast<qulonglong>(a), 16).toUpper());
        // The budget is charged before the bytes are requested, so a read that then fails has
        // counted too.
        if (!env.takeRead()) {
            error.Kind = EvalErrorKind::TooManyReads;
            error.Detail = what;
            return false;
        }
        std::uint64_t raw = 0;
        // A negative address never reaches the environment. Its message shows it in decimal,
        // because the hexadecimal form in `what` is made from the unsigned cast.
        if (a < 0 || !env.readBytes(a, bytes, big, raw)) {
            error.Kind = EvalErrorKind::ReadOutside;
            error.Detail = a < 0 ? QStringLiteral("%1%2 at %3").arg(isSigned ? QLatin1Char('i') : QLatin1Char('u'))
                                       .arg(bytes * 8)
                                       .arg(a)
                                 : what;
            return false;
        }
        // An unsigned 8-byte value of 2^63 or more has no signed 64-bit form and fails; narrower
        // unsigned values always fit.
        if (bytes == 8) {
            if (!isSigned && raw > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return outOfRange(error, what);
            out = static_cast<std::int64_t>(raw);
        } else if (isSigned) {
            // Moves the sign bit to bit 63 and shifts back to copy it down: for a 2-byte 0xFFFE
            // the shift is 48 and the result -2.
            const int shift = 64 - bytes * 8;
            out = static_cast<std::int64_t>(raw << shift) >> shift;
        } else {
            out = static_cast<std::int64_t>(raw);
        }
        return true;
    }
    }
    return false;
}

QString describe(const ParseError &error)
{
    return tr("at column %1: expected %2").arg(error.Column).arg(error.Expected);
}

QString describe(const EvalError &error)
{
    switch (error.Kind) {
    case EvalErrorKind::DivisionByZero:
        return tr("division by zero (%1)").arg(error.Detail);
    case EvalErrorKind::OutOfRange:
        return tr("value out of range (%1)").arg(error.Detail);
    case EvalErrorKind::ReadOutside:
        return tr("read outside the source (%1)").arg(error.Detail);
    case EvalErrorKind::TooManyReads:
        return tr("more than %1 reads (%2)").arg(kMaxReadsPerField).arg(error.Detail);
    case EvalErrorKind::UnknownName:
        return tr("%1 has no value here").arg(error.Detail);
    // evalNode never sets this kind or Nesting itself; it passes on what the environment's
    // nameValue reports.
    case EvalErrorKind::Cycle:
        return tr("the fields refer to each other (%1)").arg(error.Detail);
    case EvalErrorKind::Nesting:
        return tr("fields refer to fields more than %1 deep (%2)").arg(kMaxNesting).arg(error.Detail);
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return QString();
}

}  // namespace resolve
