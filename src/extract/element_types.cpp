/*
 * Turns raw vertex elements into doubles and raw polygon indices into 32-bit integers. A data type
 * number is first resolved against the table of its attribute kind, which also settles widths and
 * scaling. Data then passes through a buffer: it is read and brought to little-endian order, its
 * components are reversed if wanted, and it is converted or widened. Byte swapping has to come
 * before conversion, because the converters load whole words in host order. Apart from constant
 * tables there is no shared state, so the caller carries type, kind and divisor from step to step.
 */
#include "extract/element_types.h"

#include "extract/source_file.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The position in each table is the data type number, so entries must not be reordered. Number 5,
// for example, is Int21 for a position, Char for a Tbn vector or a colour, and out of range for a
// texcoord. A new integer type also needs a case in intRule, or convertElements refuses it.
constexpr ElementType kPositionTypes[] = {ElementType::Double, ElementType::Float, ElementType::HalfFloat,
                                          ElementType::Short,  ElementType::Word,  ElementType::Int21,
                                          ElementType::UInt21};
constexpr ElementType kTbnTypes[] = {ElementType::Double, ElementType::Float, ElementType::HalfFloat,
                                     ElementType::Short,  ElementType::Word,  ElementType::Char,
                                     ElementType::Byte,   ElementType::Int10, ElementType::UInt10};
constexpr ElementType kColorTypes[] = {ElementType::Double, ElementType::Float, ElementType::HalfFloat,
                                       ElementType::Short,  ElementType::Word,  ElementType::Char,
                                       ElementType::Byte};
constexpr ElementType kTexcoordTypes[] = {ElementType::Double, ElementType::Float, ElementType::HalfFloat,
                                          ElementType::Short, ElementType::Word};

// N is deduced from the array, so the range check follows the table's length by itself. Negative
// numbers and numbers past the end give an empty result.
template <std::size_t N>
std::optional<ElementType> pick(const ElementType (&list)[N], int index)
{
    if (index < 0 || index >= static_cast<int>(N))
        return std::nullopt;
    return list[index];
}

// Copies the bytes instead of casting the pointer, since an element may start at an address that
// is not a multiple of its size.
template <typename T>
T load(const unsigned char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Masks off the neighbouring fields, then flips the sign bit and subtracts its weight. With 10
// bits, 0x3FF becomes 0x1FF (511), minus 512 gives -1; 0x1FF becomes 0x3FF (1023), minus 512 gives
// 511.
inline std::int32_t signExtend(std::uint64_t v, int bits)
{
    const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    v &= mask;
    return static_cast<std::int32_t>(static_cast<std::int64_t>((v ^ sign)) - static_cast<std::int64_t>(sign));
}

// Unpacked integer components of one kind and type: divisor and bias.
struct IntRule {
    // The integer that maps to 1.0 under either rule, up to rounding. For positions and texcoords
    // it is the caller's divisor, not the limit of the type.
    double maximum;
    bool biased;  // value * (2 / maximum) - 1
};

// Converts `count` integers (already widened or unpacked) by an integer rule.
template <typename T>
void applyIntRule(double *out, const T *in, std::size_t count, IntRule rule)
{
    // Stretches 0..maximum over -1..1. For a Byte, 0 gives -1 and 255 gives 1; no integer lands on
    // 0, as 127 and 128 give about -0.004 and 0.004.
    if (rule.biased) {
        const double factor = 2.0 / rule.maximum;
        for (std::size_t i = 0; i < count; ++i)
            out[i] = static_cast<double>(in[i]) * factor - 1.0;
    } else {
        // Nothing is clamped, so the lowest signed value goes slightly past -1: a Char of -128
        // gives -128/127, about -1.008.
        for (std::size_t i = 0; i < count; ++i)
            out[i] = static_cast<double>(in[i]) / rule.maximum;
    }
}

// The same arithmetic as applyIntRule, but it loads each integer from tightly packed bytes. It
// serves the types stored one component per element; packed words are unpacked first and go
// through applyIntRule.
template <typename T>
void applyIntRuleRaw(double *out, const unsigned char *raw, std::size_t count, IntRule rule)
{
    // Elements may be unaligned in the caller's buffer.
    if (rule.biased) {
        const double factor = 2.0 / rule.maximum;
        for (std::size_t i = 0; i < count; ++i)
            out[i] = static_cast<double>(load<T>(raw + i * sizeof(T))) * factor - 1.0;
    } else {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = static_cast<double>(load<T>(raw + i * sizeof(T))) / rule.maximum;
    }
}

// Chooses the scaling by kind as well as type. A Byte of 0 becomes -1 in a Tbn vector but 0 in a
// colour, because only the Tbn rules for unsigned types are biased. The divisor matters for
// positions and texcoords alone and must not be zero there. Floating types and pairs without a
// rule give an empty result.
std::optional<IntRule> intRule(ElementType type, AttributeKind kind, double divisor)
{
    switch (kind) {
    case AttributeKind::Position:
        switch (type) {
        case ElementType::Short:
        case ElementType::Word:
        case ElementType::Int21:
        case ElementType::UInt21:
            return IntRule{divisor, false};
        default:
            return std::nullopt;
        }
    case AttributeKind::Tbn:
        switch (type) {
        case ElementType::Short: return IntRule{32767.0, false};
        case ElementType::Word: return IntRule{65535.0, true};
        case ElementType::Char: return IntRule{127.0, false};
        case ElementType::Byte: return IntRule{255.0, true};
        case ElementType::Int10: return IntRule{511.0, false};
        case ElementType::UInt10: return IntRule{1023.0, true};
        default: return std::nullopt;
        }
    case AttributeKind::Color:
    case AttributeKind::BlendWeight:
        switch (type) {
        case ElementType::Short: return IntRule{32767.0, false};
        case ElementType::Word: return IntRule{65535.0, false};
        case ElementType::Char: return IntRule{127.0, false};
        case ElementType::Byte: return IntRule{255.0, false};
        default: return std::nullopt;
        }
    case AttributeKind::Texcoord:
        switch (type) {
        case ElementType::Short:
        case ElementType::Word:
            return IntRule{divisor, false};
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Searches the same tables that elementTypeOf indexes, so a type handed straight to
// convertElements is refused unless some data type number of that kind could have produced it.
bool kindAccepts(AttributeKind kind, ElementType type)
{
    switch (kind) {
    case AttributeKind::Position: return std::count(std::begin(kPositionTypes), std::end(kPositionTypes), type) > 0;
    case AttributeKind::Tbn: return std::count(std::begin(kTbnTypes), std::end(kTbnTypes), type) > 0;
    case AttributeKind::Color:
    case AttributeKind::BlendWeight: return std::count(std::begin(kColorTypes), std::end(kColorTypes), type) > 0;
    case AttributeKind::Texcoord: return std::count(std::begin(kTexcoordTypes), std::end(kTexcoordTypes), type) > 0;
    }
    return false;
}

}  // namespace

// Blend weights share the colour table, so the same number means the same type for both. An empty
// result means the number is not defined for this kind.
std::optional<ElementType> elementTypeOf(AttributeKind kind, int dataType)
{
    switch (kind) {
    case AttributeKind::Position: return pick(kPositionTypes, dataType);
    case AttributeKind::Tbn: return pick(kTbnTypes, dataType);
    case AttributeKind::Color:
    case AttributeKind::BlendWeight: return pick(kColorTypes, dataType);
    case AttributeKind::Texcoord: return pick(kTexcoordTypes, dataType);
    }
    return std::nullopt;
}

// The width of one stored unit, which is also the width at which its bytes are swapped. For the
// packed types that is the whole word holding three components, not a single component.
int elementWidth(ElementType type)
{
    switch (type) {
    case ElementType::Double: return 8;
    case ElementType::Float: return 4;
    case ElementType::HalfFloat:
    case ElementType::Short:
    case ElementType::Word: return 2;
    case ElementType::Char:
    case ElementType::Byte: return 1;
    case ElementType::Int21:
    case ElementType::UInt21: return 8;
    case ElementType::Int10:
    case ElementType::UInt10: return 4;
    }
    return 0;
}

bool isPackedType(ElementType type)
{
    return type == ElementType::Int21 || type == ElementType::UInt21 || type == ElementType::Int10 ||
           type == ElementType::UInt10;
}

// Three fields of 21 bits fill 63 of 64 bits, and three of 10 bits fill 30 of 32; the unpackers
// ignore the bits left over at the top.
int componentsPerWord(ElementType type) { return isPackedType(type) ? 3 : 1; }

QString elementTypeName(ElementType type)
{
    // Indexed by the numeric value of the enumerator, so the order here must match the declaration
    // of ElementType.
    static const char *const names[] = {"Double", "Float", "Half-float", "Short", "Word", "Char",
                                        "Byte",   "Int21", "UInt21",     "Int10", "UInt10"};
    const int i = static_cast<int>(type);
    if (i < 0 || i >= static_cast<int>(std::size(names)))
        return QString();
    return QString::fromLatin1(names[i]);
}

// A packed word holds the whole vertex, so `components` has no effect there: Int21 takes 8 bytes,
// while three Shorts take 6. Returns 0 when the kind has no such data type.
qint64 bytesPerVertex(AttributeKind kind, int dataType, int components)
{
    const std::optional<ElementType> type = elementTypeOf(kind, dataType);
    if (!type)
        return 0;
    if (isPackedType(*type))
        return elementWidth(*type);
    return static_cast<qint64>(elementWidth(*type)) * components;
}

int indexTypeWidth(IndexType type)
{
    switch (type) {
    case IndexType::UINT8: return 1;
    case IndexType::UINT16: return 2;
    case IndexType::INT32: return 4;
    }
    return 0;
}

// The all-ones index of each width as it looks after widenIndices, so compare it with widened
// indices, not raw ones. The 32-bit pattern 0xFFFFFFFF reads as -1 in a signed integer.
std::int32_t restartValue(IndexType type)
{
    switch (type) {
    case IndexType::UINT8: return 255;
    case IndexType::UINT16: return 65535;
    case IndexType::INT32: return -1;
    }
    return -1;
}

double uvFactorDivisor(UVFactor factor, ElementType type)
{
    switch (factor) {
    case UVFactor::Auto: return type == ElementType::Word ? 65536.0 : 32768.0;
    case UVFactor::F64k: return 65536.0;
    case UVFactor::F32k: return 32768.0;
    case UVFactor::F16k: return 16384.0;
    case UVFactor::F8k: return 8192.0;
    case UVFactor::F4k: return 4096.0;
    case UVFactor::F2k: return 2048.0;
    case UVFactor::F1k: return 1024.0;
    }
    return 1.0;
}

// UVFactors may be shorter than the number of UV sets; sets without an entry fall back to Auto.
UVFactor uvFactorOf(const VertexParamSet &set, int uvSet)
{
    if (uvSet < 0 || uvSet >= static_cast<int>(set.UVFactors.size()))
        return UVFactor::Auto;
    return set.UVFactors[static_cast<std::size_t>(uvSet)];
}

// `count` is in stored units, so a packed vertex counts once and its word is reversed as a whole,
// which keeps the bit fields intact. Width 1 needs no swap and falls to the default, as does any
// unsupported width.
void swapElementBytes(void *data, int width, std::size_t count)
{
    auto *p = static_cast<unsigned char *>(data);
    switch (width) {
    case 2:
        for (std::size_t i = 0; i < count; ++i, p += 2)
            std::swap(p[0], p[1]);
        break;
    case 4:
        for (std::size_t i = 0; i < count; ++i, p += 4) {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            v = __builtin_bswap32(v);
            std::memcpy(p, &v, 4);
        }
        break;
    case 8:
        for (std::size_t i = 0; i < count; ++i, p += 8) {
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            v = __builtin_bswap64(v);
            std::memcpy(p, &v, 8);
        }
        break;
    default:
        break;
    }
}

bool readElements(void *buffer, std::size_t capacity, int width, std::size_t count, SourceFile &stream,
                  bool bigEndian)
{
    if (width <= 0)
        return false;
    std::size_t bytes = 0;
    // The product is checked for overflow first, since a wrapped, small byte count would pass the
    // capacity test. A refusal here happens before the stream or the buffer is touched.
    if (__builtin_mul_overflow(static_cast<std::size_t>(width), count, &bytes) || capacity < bytes)
        return false;
    stream.read(buffer, static_cast<qint64>(bytes));
    if (bigEndian)
        swapElementBytes(buffer, width, count);
    return true;
}

// Swaps whole elements from both ends inwards, so x y z w becomes w z y x and the middle one of
// three stays put. It cannot reorder the bit fields inside a packed word. Other widths are left
// alone; the temporary holds at most 8 bytes.
void reverseComponents(void *buffer, std::size_t vertexCount, int components, int width)
{
    if (components < 2 || (width != 1 && width != 2 && width != 4 && width != 8))
        return;
    auto *p = static_cast<unsigned char *>(buffer);
    const std::size_t run = static_cast<std::size_t>(components) * static_cast<std::size_t>(width);
    unsigned char tmp[8];
    for (std::size_t v = 0; v < vertexCount; ++v, p += run) {
        for (int a = 0, b = components - 1; a < b; ++a, --b) {
            unsigned char *x = p + a * width;
            unsigned char *y = p + b * width;
            std::memcpy(tmp, x, static_cast<std::size_t>(width));
            std::memcpy(x, y, static_cast<std::size_t>(width));
            std::memcpy(y, tmp, static_cast<std::size_t>(width));
        }
    }
}

namespace {

// Per sign-and-exponent field of a half-float (its top six bits): the high
// bits of the double (sign, rebased exponent; all ones for infinity and NaN),
// and a mask that keeps the mantissa bits only where the exponent field is 0.
struct HalfTable {
    std::uint64_t high[64] = {};
    std::uint16_t subnormalMask[64] = {};
};

constexpr HalfTable makeHalfTable()
{
    HalfTable t;
    for (int i = 0; i < 64; ++i) {
        const int exponent = i & 0x1F;
        const std::uint64_t sign = static_cast<std::uint64_t>(i >> 5) << 63;
        if (exponent == 0) {
            // With the sign alone, a zero mantissa already yields a correct signed zero. The full
            // mask lets a nonzero mantissa flag the element as subnormal.
            t.high[i] = sign;
            t.subnormalMask[i] = 0x3FF;
        } else if (exponent == 0x1F) {
            t.high[i] = sign | (std::uint64_t{0x7FF} << 52);
        } else {
            t.high[i] = sign | (static_cast<std::uint64_t>(exponent - 15 + 1023) << 52);
        }
    }
    return t;
}

constexpr HalfTable kHalfTable = makeHalfTable();

// Converts `count` half-floats (possibly unaligned). One table look-up per
// element gives normal values, zeros, infinities and NaNs (payload moved to
// the top of the mantissa) exactly; subnormals, which need normalising, are
// redone afterwards, only when the first pass met one.
void convertHalves(double *output, const unsigned char *raw, std::size_t count)
{
    unsigned subnormal = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto h = load<std::uint16_t>(raw + 2 * i);
        const unsigned top = h >> 10;
        // Shifting by 42 lines the 10-bit mantissa up with the top of the double's 52 bits. For
        // 0x3E00, mantissa 0x200 lands on bit 51 and the result is 1.5.
        const std::uint64_t bits = kHalfTable.high[top] | (static_cast<std::uint64_t>(h & 0x3FFu) << 42);
        std::memcpy(output + i, &bits, sizeof bits);
        // Collects the flags without a branch; one subnormal anywhere makes the sum nonzero and
        // triggers the second pass.
        subnormal |= h & kHalfTable.subnormalMask[top];
    }
    if (!subnormal)
        return;
    for (std::size_t j = 0; j < count; ++j) {
        const auto h = load<std::uint16_t>(raw + 2 * j);
        // Zeros are skipped because the first pass already got them right.
        if ((h & 0x7C00u) == 0 && (h & 0x3FFu) != 0)
            output[j] = halfToDouble(h);
    }
}

}  // namespace

double halfToDouble(std::uint16_t h)
{
    const std::uint64_t sign = static_cast<std::uint64_t>(h >> 15) << 63;
    std::uint32_t exponent = (h >> 10) & 0x1F;
    std::uint64_t mantissa = h & 0x3FF;
    std::uint64_t bits;
    if (exponent == 0x1F) {
        // Infinity or NaN: all-ones exponent, payload moved to the top.
        bits = sign | (std::uint64_t{0x7FF} << 52) | (mantissa << 42);
    } else if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            // Subnormal: normalise.
            int e = -14;
            // Ends because the mantissa is not zero here. For 0x0001 it shifts ten times, e falls
            // from -14 to -24, and the result is 2^-24.
            while ((mantissa & 0x400) == 0) {
                mantissa <<= 1;
                --e;
            }
            mantissa &= 0x3FF;
            bits = sign | (static_cast<std::uint64_t>(e + 1023) << 52) | (mantissa << 42);
        }
    } else {
        bits = sign | (static_cast<std::uint64_t>(static_cast<int>(exponent) - 15 + 1023) << 52) | (mantissa << 42);
    }
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void halfToDouble(double *output, const std::uint16_t *input, std::size_t count)
{
    convertHalves(output, reinterpret_cast<const unsigned char *>(input), count);
}

// The first component sits in the lowest bits. signExtend drops everything above its field, so
// shifting is enough: the word 0x1FFFFF gives -1, 0, 0. The output needs room for three integers
// per word.
void unpackInt21(std::int32_t *output, const std::uint64_t *input, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t w = input[i];
        output[3 * i] = signExtend(w, 21);
        output[3 * i + 1] = signExtend(w >> 21, 21);
        output[3 * i + 2] = signExtend(w >> 42, 21);
    }
}

// Same layout as unpackInt21, but the fields stay unsigned: the word 0x1FFFFF gives 2097151, 0, 0.
void unpackUInt21(std::int32_t *output, const std::uint64_t *input, std::size_t count)
{
    constexpr std::uint64_t mask = (1u << 21) - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t w = input[i];
        output[3 * i] = static_cast<std::int32_t>(w & mask);
        output[3 * i + 1] = static_cast<std::int32_t>((w >> 21) & mask);
        output[3 * i + 2] = static_cast<std::int32_t>((w >> 42) & mask);
    }
}

// Same order as the 21-bit form, lowest bits first; the top two bits of the word are dropped.
void unpackInt10(std::int32_t *output, const std::uint32_t *input, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t w = input[i];
        output[3 * i] = signExtend(w, 10);
        output[3 * i + 1] = signExtend(w >> 10, 10);
        output[3 * i + 2] = signExtend(w >> 20, 10);
    }
}

void unpackUInt10(std::int32_t *output, const std::uint32_t *input, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t w = input[i];
        output[3 * i] = static_cast<std::int32_t>(w & 0x3FF);
        output[3 * i + 1] = static_cast<std::int32_t>((w >> 10) & 0x3FF);
        output[3 * i + 2] = static_cast<std::int32_t>((w >> 20) & 0x3FF);
    }
}

// Expects tightly packed elements in host byte order, without a stride. The output needs
// vertexCount * componentsPerVertex doubles, but three per vertex for packed types, whatever
// componentsPerVertex says. False is returned before anything is written, so the output is then
// unchanged.
bool convertElements(double *output, const void *rawData, std::size_t vertexCount, int componentsPerVertex,
                     ElementType type, AttributeKind kind, double divisor)
{
    if (!kindAccepts(kind, type) || componentsPerVertex < 0)
        return false;
    const auto *raw = static_cast<const unsigned char *>(rawData);
    const std::size_t count = vertexCount * static_cast<std::size_t>(componentsPerVertex);
    switch (type) {
    case ElementType::Double:
        if (count)  // an empty buffer may be null, which memcpy does not allow even for no bytes
            std::memcpy(output, raw, count * sizeof(double));
        return true;
    case ElementType::Float:
        for (std::size_t i = 0; i < count; ++i)
            output[i] = static_cast<double>(load<float>(raw + 4 * i));
        return true;
    case ElementType::HalfFloat:
        convertHalves(output, raw, count);
        return true;
    default:
        break;
    }
    // The floating types have returned by now, so an empty rule means an integer type this kind
    // cannot scale.
    const std::optional<IntRule> rule = intRule(type, kind, divisor);
    if (!rule)
        return false;
    switch (type) {
    case ElementType::Short: applyIntRuleRaw<std::int16_t>(output, raw, count, *rule); return true;
    case ElementType::Word: applyIntRuleRaw<std::uint16_t>(output, raw, count, *rule); return true;
    case ElementType::Char: applyIntRuleRaw<std::int8_t>(output, raw, count, *rule); return true;
    case ElementType::Byte: applyIntRuleRaw<std::uint8_t>(output, raw, count, *rule); return true;
    case ElementType::Int21:
    case ElementType::UInt21: {
        // One word per vertex, three components out.
        std::int32_t parts[3];
        for (std::size_t v = 0; v < vertexCount; ++v) {
            const std::uint64_t w = load<std::uint64_t>(raw + 8 * v);
            if (type == ElementType::Int21)
                unpackInt21(parts, &w, 1);
            else
                unpackUInt21(parts, &w, 1);
            applyIntRule(output + 3 * v, parts, 3, *rule);
        }
        return true;
    }
    case ElementType::Int10:
    case ElementType::UInt10: {
        std::int32_t parts[3];
        for (std::size_t v = 0; v < vertexCount; ++v) {
            const std::uint32_t w = load<std::uint32_t>(raw + 4 * v);
            if (type == ElementType::Int10)
                unpackInt10(parts, &w, 1);
            else
                unpackUInt10(parts, &w, 1);
            applyIntRule(output + 3 * v, parts, 3, *rule);
        }
        return true;
    }
    default:
        return false;
    }
}

// The small types are widened without sign, so 65535 stays 65535, while 32-bit indices are copied
// bit for bit and may come out negative. This is what restartValue relies on. The input must
// already be in host byte order.
void widenIndices(std::int32_t *output, const void *rawData, std::size_t count, IndexType type)
{
    const auto *raw = static_cast<const unsigned char *>(rawData);
    switch (type) {
    case IndexType::UINT8:
        for (std::size_t i = 0; i < count; ++i)
            output[i] = raw[i];
        break;
    case IndexType::UINT16:
        for (std::size_t i = 0; i < count; ++i)
            output[i] = load<std::uint16_t>(raw + 2 * i);
        break;
    case IndexType::INT32:
        if (count)  // an empty buffer may be null, which memcpy does not allow even for no bytes
            std::memcpy(output, raw, count * 4);
        break;
    }
}
