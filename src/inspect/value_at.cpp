/*
 * Turns the raw bytes at one offset into display text, as an element or as an index. Both
 * formatters take the type's width, give an empty string when the bytes don't cover it, and then
 * pick the matching load by type. load copies the bytes and puts them in order, and packed words
 * go on through an unpacker to three().
 */
#include "inspect/value_at.h"

#include <cstdint>
#include <cstring>

namespace {

// Works on a copy, so the input may lie at an unaligned address and is never changed by the swap.
// It reads sizeof(T) bytes unchecked: callers must have compared the width with the available
// count first.
template <typename T>
T load(const unsigned char *bytes, bool bigEndian)
{
    unsigned char copy[sizeof(T)];
    std::memcpy(copy, bytes, sizeof(T));
    if (bigEndian)
        swapElementBytes(copy, static_cast<int>(sizeof(T)), 1);
    T value;
    std::memcpy(&value, copy, sizeof(T));
    return value;
}

QString three(const std::int32_t *c)
{
    return QStringLiteral("%1, %2, %3").arg(c[0]).arg(c[1]).arg(c[2]);
}

}  // namespace

QString formatElementAt(const unsigned char *bytes, std::size_t available, ElementType type, bool bigEndian)
{
    const int width = elementWidth(type);
    // A width of 0 would pass the size test for any count, so it is refused separately.
    if (!bytes || width <= 0 || available < static_cast<std::size_t>(width))
        return QString();
    switch (type) {
    // 17 significant digits identify a double exactly, and 9 do so for a float.
    case ElementType::Double: return QString::number(load<double>(bytes, bigEndian), 'g', 17);
    case ElementType::Float: return QString::number(double(load<float>(bytes, bigEndian)), 'g', 9);
    case ElementType::HalfFloat: return QString::number(halfToDouble(load<std::uint16_t>(bytes, bigEndian)), 'g', 6);
    case ElementType::Short: return QString::number(load<std::int16_t>(bytes, bigEndian));
    case ElementType::Word: return QString::number(load<std::uint16_t>(bytes, bigEndian));
    // A single byte has no byte order, so the flag is not passed on.
    case ElementType::Char: return QString::number(load<std::int8_t>(bytes, false));
    case ElementType::Byte: return QString::number(load<std::uint8_t>(bytes, false));
    case ElementType::Int21:
    case ElementType::UInt21: {
        // The three components cross byte boundaries, so the whole word is put in order before it
        // is unpacked.
        const std::uint64_t word = load<std::uint64_t>(bytes, bigEndian);
        std::int32_t c[3];
        (type == ElementType::Int21 ? unpackInt21 : unpackUInt21)(c, &word, 1);
        return three(c);
    }
    case ElementType::Int10:
    case ElementType::UInt10: {
        const std::uint32_t word = load<std::uint32_t>(bytes, bigEndian);
        std::int32_t c[3];
        (type == ElementType::Int10 ? unpackInt10 : unpackUInt10)(c, &word, 1);
        return three(c);
    }
    }
    return QString();
}

QString formatIndexAt(const unsigned char *bytes, std::size_t available, IndexType type, bool bigEndian)
{
    const int width = indexTypeWidth(type);
    if (!bytes || width <= 0 || available < static_cast<std::size_t>(width))
        return QString();
    switch (type) {
    case IndexType::UINT8: return QString::number(load<std::uint8_t>(bytes, false));
    case IndexType::UINT16: return QString::number(load<std::uint16_t>(bytes, bigEndian));
    case IndexType::INT32: return QString::number(load<std::int32_t>(bytes, bigEndian));
    }
    return QString();
}

QString indexTypeName(IndexType type)
{
    switch (type) {
    case IndexType::UINT8: return QStringLiteral("UINT8");
    case IndexType::UINT16: return QStringLiteral("UINT16");
    case IndexType::INT32: return QStringLiteral("INT32");
    }
    return QString();
}
