/*
 * Turns JSON text into a tree of Value nodes and gives typed access to that tree. parse() builds a
 * JsonParser over the caller's bytes; it descends recursively from parseValue() with one shared
 * cursor, and the first failure unwinds every level and is turned into a line and column. Numbers
 * may also be hexadecimal, and such values keep sign and magnitude apart from decimal doubles.
 * Reading a Value as the wrong type gives a zero or empty result, while the mutable elements() and
 * members() change its type. Repeated keys stay in the tree; firstDuplicateKey() finds them in a
 * separate pass.
 */
#include "plc/json.h"

#include <QCoreApplication>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace json {

// ---- Value -------------------------------------------------------------------

Value::Value(const Value &other) = default;
Value::Value(Value &&other) noexcept = default;
Value &Value::operator=(const Value &other) = default;
Value &Value::operator=(Value &&other) noexcept = default;
Value::~Value() = default;

Value Value::boolean(bool on)
{
    Value v;
    v.m_data = on;
    return v;
}

Value Value::number(double d)
{
    Value v;
    v.m_data = d;
    return v;
}

Value Value::hex(std::uint32_t u)
{
    Value v;
    v.m_data = HexNumber{u, false};
    return v;
}

Value Value::hexNumber(HexNumber h)
{
    Value v;
    v.m_data = h;
    return v;
}

Value Value::string(std::string utf8)
{
    Value v;
    v.m_data = std::move(utf8);
    return v;
}

Value Value::string(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The size is passed on explicitly, so a zero character inside the text does not end the
    // string.
    return string(std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

Value Value::array()
{
    Value v;
    v.m_data = Array();
    return v;
}

Value Value::object()
{
    Value v;
    v.m_data = Object();
    return v;
}

Type Value::type() const
{
    // The numbers are positions in the variant m_data, so reordering its alternatives breaks this
    // switch without a compile error. Decimal and hex numbers are separate alternatives that both
    // report Type::Number; isHex() tells them apart.
    switch (m_data.index()) {
    case 1: return Type::Bool;
    case 2:
    case 3: return Type::Number;
    case 4: return Type::String;
    case 5: return Type::Array;
    case 6: return Type::Object;
    default: return Type::Null;
    }
}

bool Value::isHex() const { return std::holds_alternative<HexNumber>(m_data); }

bool Value::toBool() const
{
    const bool *b = std::get_if<bool>(&m_data);
    return b && *b;
}

double Value::toDouble() const
{
    if (const double *d = std::get_if<double>(&m_data))
        return *d;
    if (const HexNumber *h = std::get_if<HexNumber>(&m_data)) {
        const double magnitude = static_cast<double>(h->Magnitude);
        return h->Negative ? -magnitude : magnitude;
    }
    return 0;
}

// Tells whether toInt32() gives the integer part without clamping. The fraction is dropped first,
// so 2147483647.9 fits and 2147483648 does not. A non-negative hex number may use all 32 bits,
// because toInt32() takes it as a bit pattern: 0xFFFFFFFF fits although the decimal 4294967295
// does not.
bool Value::fitsInt32() const
{
    if (const double *d = std::get_if<double>(&m_data)) {
        const double t = std::trunc(*d);
        return std::isfinite(t) && t >= -2147483648.0 && t <= 2147483647.0;
    }
    if (const HexNumber *h = std::get_if<HexNumber>(&m_data))
        return h->Negative ? h->Magnitude <= (std::uint64_t(1) << 31) : h->Magnitude <= 0xFFFFFFFFu;
    return false;
}

// Clamps what does not fit instead of failing; NaN and values that are not numbers give 0. Decimal
// and hex differ above 2147483647: decimal 4294967295 is clamped to 2147483647, while 0xFFFFFFFF
// becomes -1.
std::int32_t Value::toInt32() const
{
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    if (const double *d = std::get_if<double>(&m_data)) {
        if (std::isnan(*d))
            return 0;
        const double t = std::trunc(*d);
        // Both limits are tested before the cast, since converting a double outside the int32
        // range is undefined behaviour. Infinities end here too.
        if (t <= static_cast<double>(kMin))
            return kMin;
        if (t >= static_cast<double>(kMax))
            return kMax;
        return static_cast<std::int32_t>(t);
    }
    if (const HexNumber *h = std::get_if<HexNumber>(&m_data)) {
        if (h->Negative) {
            // -magnitude, clamped at the minimum.
            if (h->Magnitude >= std::uint64_t(1) << 31)
                return kMin;
            // Negated in 64 bits and then narrowed; the test above leaves magnitudes below 2^31,
            // so the result fits.
            return static_cast<std::int32_t>(-static_cast<std::int64_t>(h->Magnitude));
        }
        // More than 32 bits cannot be a 32-bit pattern, so 0x100000000 is clamped like a large
        // decimal.
        if (h->Magnitude > 0xFFFFFFFFu)
            return kMax;
        const std::uint32_t bits = static_cast<std::uint32_t>(h->Magnitude);
        std::int32_t result;
        std::memcpy(&result, &bits, sizeof result);  // two's complement pattern
        return result;
    }
    return 0;
}

HexNumber Value::toHexNumber() const
{
    if (const HexNumber *h = std::get_if<HexNumber>(&m_data))
        return *h;
    return HexNumber{};
}

const std::string &Value::toStdString() const
{
    // A static, because the function returns a reference and needs something that outlives the
    // call when the value is not a string.
    static const std::string empty;
    const std::string *s = std::get_if<std::string>(&m_data);
    return s ? *s : empty;
}

QString Value::toQString() const
{
    const std::string &s = toStdString();
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

const std::vector<Value> &Value::elements() const
{
    static const Array empty;
    const Array *a = std::get_if<Array>(&m_data);
    return a ? *a : empty;
}

// Makes the value an array if it is not one, discarding what it held. append() relies on this, so
// appending to a null value starts a new array, and appending to a string replaces the string.
std::vector<Value> &Value::elements()
{
    if (!std::holds_alternative<Array>(m_data))
        m_data = Array();
    return std::get<Array>(m_data);
}

Value &Value::append(Value v)
{
    elements().push_back(std::move(v));
    return *this;
}

const std::vector<Member> &Value::members() const
{
    static const Object empty;
    const Object *o = std::get_if<Object>(&m_data);
    return o ? *o : empty;
}

// As with the mutable elements(), a value that is not an object loses its content and becomes an
// empty object.
std::vector<Member> &Value::members()
{
    if (!std::holds_alternative<Object>(m_data))
        m_data = Object();
    return std::get<Object>(m_data);
}

// Adds at the end without looking for an equal key, so insertion order and duplicates are both
// kept. With duplicates, find() returns the one inserted first.
Value &Value::insert(std::string key, Value v)
{
    members().push_back(Member{std::move(key), std::move(v)});
    return *this;
}

// Linear search with ASCII case ignored: find("name") matches a member "Name". The pointer refers
// into this value's member vector, so inserting a member can invalidate it.
const Value *Value::find(std::string_view key) const
{
    const Object *o = std::get_if<Object>(&m_data);
    if (!o)
        return nullptr;
    for (const Member &m : *o)
        if (keyEquals(m.Key, key))
            return &m.Val;
    return nullptr;
}

bool Value::operator==(const Value &other) const { return m_data == other.m_data; }

namespace {

// Must fold exactly as keyEquals() does, or firstDuplicateKey() and find() would disagree on which
// keys are the same. Bytes outside A to Z stay as they are, so non-ASCII letters remain
// case-sensitive.
std::string foldedKey(const std::string &key)
{
    std::string folded = key;
    for (char &c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

}  // namespace

// Looks for two keys of one object that differ at most in ASCII case; equal keys in different
// objects do not count. "First" follows the search, not the text: objects are taken from a stack,
// and within one object the folded keys are sorted. For the keys b, a, B, A the sorted order is a,
// A, b, B, so the pair reported is a and A.
std::optional<DuplicateKey> firstDuplicateKey(const Value &root)
{
    // Depth-first with a stack of its own (the parser bounds the depth, but
    // a tree built in code need not).
    std::vector<const Value *> pending{&root};
    while (!pending.empty()) {
        const Value *value = pending.back();
        pending.pop_back();
        if (value->isArray()) {
            for (const Value &element : value->elements())
                pending.push_back(&element);
            continue;
        }
        if (!value->isObject())
            continue;
        const std::vector<Member> &members = value->members();
        std::vector<std::pair<std::string, std::size_t>> keys;
        keys.reserve(members.size());
        for (std::size_t i = 0; i < members.size(); ++i)
            keys.emplace_back(foldedKey(members[i].Key), i);
        // Sorting puts equal keys side by side, so comparing neighbours is enough and large
        // objects avoid a comparison of every pair. The index is the second sort key and leads
        // back to the original spelling.
        std::sort(keys.begin(), keys.end());
        for (std::size_t i = 1; i < keys.size(); ++i)
            if (keys[i].first == keys[i - 1].first) {
                const std::size_t a = std::min(keys[i].second, keys[i - 1].second);
                const std::size_t b = std::max(keys[i].second, keys[i - 1].second);
                return DuplicateKey{members[a].Key, members[b].Key};
            }
        for (const Member &member : members)
            pending.push_back(&member.Val);
    }
    return std::nullopt;
}

bool keyEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

QString ParseError::toString() const
{
    // The message goes in last, so a percent sign followed by a digit inside it is not taken for a
    // placeholder by a later arg().
    return QCoreApplication::translate("JsonParser", "line %1, column %2: %3").arg(Line).arg(Column).arg(Message);
}

// ---- parser ------------------------------------------------------------------

namespace {

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int hexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Characters that continue a number text once it has started.
bool isNumberChar(unsigned char c)
{
    // The set is wider than any valid number on purpose: parseNumber() takes the whole run as one
    // text, so "1-2" is refused as one invalid number instead of being split.
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x' || c == 'X' || c == '.' ||
           c == '+' || c == '-';
}

// Tells whether a character proves a number to be hexadecimal. The letter e is left out because it
// also starts a decimal exponent: "1e5" is 100000, while "1E5F" is hex because of its F.
bool marksHex(unsigned char c)
{
    return (c >= 'a' && c <= 'd') || (c >= 'A' && c <= 'D') || c == 'f' || c == 'F' || c == 'x' || c == 'X';
}

// Expects a code point up to 0x10FFFF that is not a surrogate, and does not check it;
// parseString() sorts those out first. Example: 0x1F600 takes the last branch and gives the bytes
// F0 9F 98 80.
void appendUtf8(std::string &out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

class JsonParser {
public:
    JsonParser(const unsigned char *data, std::size_t size) : m_begin(data), m_p(data), m_end(data + size) {}

    // Parses one value and, unless trailing data is ignored, demands that only white space
    // follows. The error is filled in on failure only; on success the caller's object is left
    // untouched.
    std::optional<Value> run(const ParseOptions &options, ParseError *error)
    {
        if (options.SkipByteOrderMark && m_end - m_p >= 3 && m_p[0] == 0xEF && m_p[1] == 0xBB && m_p[2] == 0xBF)
            m_p += 3;
        skipSpace();
        std::optional<Value> v = parseValue(0);
        if (v && !options.IgnoreTrailingData) {
            skipSpace();
            if (m_p != m_end) {
                fail(m_p, tr("unexpected data after the value"));
                v.reset();
            }
        }
        if (!v && error) {
            const unsigned char *at = m_failAt ? m_failAt : m_p;
            error->Offset = at - m_begin;
            error->Line = 1;
            error->Column = 1;
            for (const unsigned char *q = m_begin; q < at; ++q) {
                if (*q == '\n') {
                    ++error->Line;
                    error->Column = 1;
                } else {
                    ++error->Column;
                }
            }
            error->Message = m_message;
        }
        return v;
    }

private:
    static QString tr(const char *text) { return QCoreApplication::translate("JsonParser", text); }

    // Keeps the first failure, so a later call cannot replace the position and message. The
    // nullopt it returns lets callers that return an optional fail in one statement.
    std::nullopt_t fail(const unsigned char *at, const QString &message)
    {
        if (!m_failAt) {
            m_failAt = at;
            m_message = message;
        }
        return std::nullopt;
    }

    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    // Moves the cursor only on a match, so a misspelt word is reported at its first letter. It
    // does not look at what follows: in "truex" the word is accepted and the caller then fails on
    // the x.
    bool literal(const char *word)
    {
        const std::size_t n = std::strlen(word);
        if (static_cast<std::size_t>(m_end - m_p) < n || std::memcmp(m_p, word, n) != 0)
            return false;
        m_p += n;
        return true;
    }

    // Expects the cursor on the value's first character, so callers skip white space before the
    // call. The depth is the number of containers already open; opening another passes depth + 1,
    // and the outermost container has depth 1.
    std::optional<Value> parseValue(int depth)
    {
        // Counts values over the whole text, not per container, which bounds the size of the tree
        // that can be built.
        if (++m_values > kMaxValues)
            return fail(m_p, tr("too many values"));
        if (m_p >= m_end)
            return fail(m_p, tr("unexpected end of text"));
        const unsigned char c = *m_p;
        switch (c) {
        case '{': return parseObject(depth + 1);
        case '[': return parseArray(depth + 1);
        case '"': {
            std::string s;
            if (!parseString(s))
                return std::nullopt;
            return Value::string(std::move(s));
        }
        case 't':
            if (literal("true"))
                return Value::boolean(true);
            break;
        case 'f':
            if (literal("false"))
                return Value::boolean(false);
            break;
        case 'n':
            if (literal("null"))
                return Value();
            break;
        default:
            if (c == '-' || isDigit(c))
                return parseNumber();
            break;
        }
        return fail(m_p, tr("invalid value"));
    }

    std::optional<Value> parseObject(int depth)
    {
        // Checked before anything is read, since each level of nesting uses a level of the call
        // stack.
        if (depth > kMaxDepth)
            return fail(m_p, tr("nesting too deep"));
        ++m_p;  // '{'
        Value obj = Value::object();
        skipSpace();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            return obj;
        }
        for (;;) {
            skipSpace();
            if (m_p >= m_end)
                return fail(m_p, tr("unexpected end of text"));
            if (*m_p != '"')
                return fail(m_p, tr("expected a member name"));
            std::string key;
            if (!parseString(key))
                return std::nullopt;
            skipSpace();
            if (m_p >= m_end || *m_p != ':')
                return fail(m_p, tr("expected ':'"));
            ++m_p;
            skipSpace();
            std::optional<Value> v = parseValue(depth);
            if (!v)
                return std::nullopt;
            obj.insert(std::move(key), std::move(*v));
            skipSpace();
            if (m_p >= m_end)
                return fail(m_p, tr("unexpected end of text"));
            if (*m_p == ',') {
                ++m_p;
                // After a comma the loop demands another name, so a trailing comma as in {"a":1,}
                // fails with "expected a member name". Only an object that is empty from the start
                // may close without a member.
                continue;
            }
            if (*m_p == '}') {
                ++m_p;
                return obj;
            }
            return fail(m_p, tr("expected ',' or '}'"));
        }
    }

    std::optional<Value> parseArray(int depth)
    {
        if (depth > kMaxDepth)
            return fail(m_p, tr("nesting too deep"));
        ++m_p;  // '['
        Value arr = Value::array();
        skipSpace();
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            return arr;
        }
        for (;;) {
            skipSpace();
            std::optional<Value> v = parseValue(depth);
            if (!v)
                return std::nullopt;
            arr.append(std::move(*v));
            skipSpace();
            if (m_p >= m_end)
                return fail(m_p, tr("unexpected end of text"));
            if (*m_p == ',') {
                ++m_p;
                // Going round again requires another value: in "[1,]" parseValue() meets the
                // bracket and reports an invalid value.
                continue;
            }
            if (*m_p == ']') {
                ++m_p;
                return arr;
            }
            return fail(m_p, tr("expected ',' or ']'"));
        }
    }

    // Reads exactly four hex digits. On failure the cursor and the output are unchanged and no
    // error is recorded; the caller does that, with the position of the backslash.
    bool readHex4(std::uint32_t &out)
    {
        if (m_end - m_p < 4)
            return false;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(m_p[i]);
            if (d < 0)
                return false;
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        m_p += 4;
        out = v;
        return true;
    }

    // Length of the valid UTF-8 sequence at m_p, 0 when it is not valid.
    int utf8Length() const
    {
        const std::ptrdiff_t left = m_end - m_p;
        const unsigned char c = m_p[0];
        int n = 0;
        // The limits for the second byte, narrowed below for certain first bytes. ED A0 80 would
        // be a surrogate: ED lowers the upper limit to 9F, A0 is above it, and the result is 0. E2
        // 82 AC passes with length 3.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            if (c == 0xE0)
                lo = 0xA0;  // no overlong forms
            else if (c == 0xED)
                hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;  // nothing above U+10FFFF
        } else {
            return 0;
        }
        if (left < n)
            return 0;
        if (m_p[1] < lo || m_p[1] > hi)
            return 0;
        for (int i = 2; i < n; ++i)
            if (m_p[i] < 0x80 || m_p[i] > 0xBF)
                return 0;
        return n;
    }

    // Expects the cursor on the opening quote and leaves it after the closing one. Escapes are
    // decoded and other characters copied after checking, so the result is valid UTF-8. On false
    // the error is already recorded and the output may hold part of the string.
    bool parseString(std::string &out)
    {
        ++m_p;  // opening quote
        for (;;) {
            if (m_p >= m_end) {
                fail(m_p, tr("unterminated string"));
                return false;
            }
            const unsigned char c = *m_p;
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c < 0x20) {
                fail(m_p, tr("control character in a string"));
                return false;
            }
            if (c == '\\') {
                // Remembered so that a bad escape is reported at its backslash, although the
                // cursor has moved on by then.
                const unsigned char *escape = m_p;
                ++m_p;
                if (m_p >= m_end) {
                    fail(m_p, tr("unterminated string"));
                    return false;
                }
                const unsigned char e = *m_p++;
                switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (!readHex4(cp)) {
                        fail(escape, tr("invalid \\u escape"));
                        return false;
                    }
                    // A low surrogate is valid only as the second half of a pair, which the code
                    // below consumes together with the first.
                    if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        fail(escape, tr("unpaired surrogate"));
                        return false;
                    }
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        std::uint32_t low = 0;
                        if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u') {
                            fail(escape, tr("unpaired surrogate"));
                            return false;
                        }
                        m_p += 2;
                        if (!readHex4(low)) {
                            fail(escape, tr("invalid \\u escape"));
                            return false;
                        }
                        if (low < 0xDC00 || low > 0xDFFF) {
                            fail(escape, tr("unpaired surrogate"));
                            return false;
                        }
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    fail(escape, tr("invalid escape"));
                    return false;
                }
                continue;
            }
            if (c < 0x80) {
                out += static_cast<char>(c);
                ++m_p;
                continue;
            }
            const int n = utf8Length();
            if (n == 0) {
                fail(m_p, tr("invalid UTF-8"));
                return false;
            }
            out.append(reinterpret_cast<const char *>(m_p), static_cast<std::size_t>(n));
            m_p += n;
        }
    }

    // Collects the whole run of number characters first and then picks the notation, because the
    // character that marks hex may come late: "12AB" looks decimal for two digits. The prefix 0x
    // is not needed, but a number must start with a digit or a minus sign to get here.
    std::optional<Value> parseNumber()
    {
        const unsigned char *start = m_p;
        const unsigned char *q = m_p;
        bool hex = false;
        while (q < m_end && isNumberChar(*q)) {
            if (q - start >= kMaxNumberLength)
                return fail(start, tr("number too long"));
            hex = hex || marksHex(*q);
            ++q;
        }
        m_p = q;
        return hex ? hexValue(start, q) : decimalValue(start, q);
    }

    // Accepts an optional minus and an optional 0x, then at least one digit, so "0x" alone is
    // refused. Example: "12AB" builds up 1, 18, 298, 4779. A point or plus sign in the text has no
    // digit value and makes it invalid.
    std::optional<Value> hexValue(const unsigned char *s, const unsigned char *e)
    {
        const unsigned char *start = s;
        HexNumber h;
        if (s < e && *s == '-') {
            h.Negative = true;
            ++s;
        }
        if (e - s >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
            s += 2;
        if (s == e)
            return fail(start, tr("invalid number"));
        for (; s < e; ++s) {
            const int d = hexDigit(*s);
            if (d < 0)
                return fail(start, tr("invalid number"));
            // Above this limit another factor of 16 would overflow 64 bits, so the magnitude
            // sticks at the maximum. It stays there for the remaining digits, which are still
            // checked, and toInt32() then clamps.
            if (h.Magnitude > (std::numeric_limits<std::uint64_t>::max() >> 4))
                h.Magnitude = std::numeric_limits<std::uint64_t>::max();
            else
                h.Magnitude = h.Magnitude * 16 + static_cast<std::uint64_t>(d);
        }
        return Value::hexNumber(h);
    }

    // Checks the grammar by hand before converting, since from_chars alone accepts forms that JSON
    // does not, such as "01" or "1.".
    std::optional<Value> decimalValue(const unsigned char *s, const unsigned char *e)
    {
        // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
        const unsigned char *p = s;
        if (p < e && *p == '-')
            ++p;
        if (p == e || !isDigit(*p))
            return fail(s, tr("invalid number"));
        if (*p == '0') {
            // Nothing but a point or an exponent may follow a leading zero; "01" therefore stops
            // here and fails at the check for leftover characters.
            ++p;
        } else {
            while (p < e && isDigit(*p))
                ++p;
        }
        if (p < e && *p == '.') {
            ++p;
            if (p == e || !isDigit(*p))
                return fail(s, tr("invalid number"));
            while (p < e && isDigit(*p))
                ++p;
        }
        // Needed after the conversion: from_chars reports too large and too small values with the
        // same error code.
        bool negativeExponent = false;
        if (p < e && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < e && (*p == '+' || *p == '-')) {
                negativeExponent = *p == '-';
                ++p;
            }
            if (p == e || !isDigit(*p))
                return fail(s, tr("invalid number"));
            while (p < e && isDigit(*p))
                ++p;
        }
        if (p != e)
            return fail(s, tr("invalid number"));
        double v = 0;
        const char *first = reinterpret_cast<const char *>(s);
        const char *last = reinterpret_cast<const char *>(e);
        // Unlike strtod, from_chars ignores the locale and takes an end pointer, so the text needs
        // no terminating zero.
        const std::from_chars_result r = std::from_chars(first, last, v);
        if (r.ec == std::errc::result_out_of_range) {
            // Too large gives infinity, too small zero, as strtod does.
            const bool negative = *s == '-';
            v = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
            if (negative)
                v = -v;
        } else if (r.ec != std::errc() || r.ptr != last) {
            return fail(s, tr("invalid number"));
        }
        return Value::number(v);
    }

    const unsigned char *m_begin;
    const unsigned char *m_p;
    const unsigned char *m_end;
    std::int64_t m_values = 0;
    // Null until something fails, which is how fail() recognises the first failure.
    const unsigned char *m_failAt = nullptr;
    QString m_message;
};

}  // namespace

// The bytes are read in place and must stay valid during the call. Each call has its own parser,
// so no state carries over from one text to the next.
std::optional<Value> parse(const char *data, std::size_t size, const ParseOptions &options, ParseError *error)
{
    JsonParser parser(reinterpret_cast<const unsigned char *>(data), size);
    return parser.run(options, error);
}

std::optional<Value> parse(const QByteArray &text, const ParseOptions &options, ParseError *error)
{
    // Passing the size means that a zero byte inside the text is parsed, and refused, instead of
    // ending the text early.
    return parse(text.constData(), static_cast<std::size_t>(text.size()), options, error);
}

}  // namespace json
