// Element types of vertex attributes and index streams, and the rules that
// turn raw bytes into numbers.
//
// Everything here is stateless. Conversions write doubles into the caller's
// output, one per component, in input order.
#pragma once

#include "model/parameter_list.h"

#include <cstddef>
#include <cstdint>
#include <optional>

class SourceFile;

enum class ElementType : int { Double, Float, HalfFloat, Short, Word, Char, Byte, Int21, UInt21, Int10, UInt10 };

// What a DataType number means depends on the attribute kind.
enum class AttributeKind : int { Position, Tbn, Texcoord, Color, BlendWeight };

// The element type of DataType `dataType` in the list of `kind`; nothing when
// the number is outside that list.
std::optional<ElementType> elementTypeOf(AttributeKind kind, int dataType);

// Bytes of one storage word (8 for the packed 21-bit types, 4 for the 10-bit ones).
int elementWidth(ElementType type);
// Components held by one storage word: 3 for packed types, else 1.
int componentsPerWord(ElementType type);
bool isPackedType(ElementType type);
QString elementTypeName(ElementType type);

// Bytes one vertex of the record occupies, the figure the size checks compare
// with the stride. `components` is the attribute's component count (3 for
// position and TBN, 2 for texcoords, 3 or 4 for colours, PerVertexBoneCount for
// blend weights); packed types take one word per vertex. 0 for an unknown type.
qint64 bytesPerVertex(AttributeKind kind, int dataType, int components);

int indexTypeWidth(IndexType type);          // 1, 2, 4 (0 for unknown values)
std::int32_t restartValue(IndexType type);   // 255, 65535, -1

// Divisor of a texture coordinate unit factor for Short or Word data.
double uvFactorDivisor(UVFactor factor, ElementType type);
// The factor of UV set `uvSet` of a vertex set ("Auto" when it has none).
UVFactor uvFactorOf(const VertexParamSet &set, int uvSet);

// ---- raw reading ----------------------------------------------------------

// Reverses the bytes of each element in place for widths 2, 4 and 8; other
// widths leave the data untouched.
void swapElementBytes(void *data, int elementWidth, std::size_t elementCount);

// Reads elementWidth * elementCount bytes from the stream's position into the
// buffer (swapping when bigEndian). False, reading nothing, when the capacity
// is too small. A read past the end of the file leaves the rest of the buffer
// as it was.
bool readElements(void *buffer, std::size_t capacity, int elementWidth, std::size_t elementCount,
                  SourceFile &stream, bool bigEndian);

// Within each vertex's run of components reverses the element order, for
// element widths 1, 2, 4 and 8.
void reverseComponents(void *buffer, std::size_t vertexCount, int componentsPerVertex, int elementWidth);

// ---- conversions -----------------------------------------------------------

// IEEE 754 binary16 to binary64, exact (subnormals normalised, NaN payload and
// the sign of zero kept).
double halfToDouble(std::uint16_t half);
void halfToDouble(double *output, const std::uint16_t *input, std::size_t count);

// value / maximum for Short, Word, Char and Byte data.
template <typename T>
void convertScaled(double *output, const T *input, std::size_t count, double maximum)
{
    for (std::size_t i = 0; i < count; ++i)
        output[i] = static_cast<double>(input[i]) / maximum;
}

// Three-component vectors: value / maximum ...
template <typename T>
void convertSignedNormal(double *output, const T *input, std::size_t vertexCount, double maximum)
{
    convertScaled(output, input, vertexCount * 3, maximum);
}

// ... and value * (2 / maximum) - 1.
template <typename T>
void convertBiasedNormal(double *output, const T *input, std::size_t vertexCount, double maximum)
{
    const double factor = 2.0 / maximum;
    for (std::size_t i = 0; i < vertexCount * 3; ++i)
        output[i] = static_cast<double>(input[i]) * factor - 1.0;
}

// Split packed words (already in host order) into three integer components each.
void unpackInt21(std::int32_t *output, const std::uint64_t *input, std::size_t count);
void unpackUInt21(std::int32_t *output, const std::uint64_t *input, std::size_t count);
void unpackInt10(std::int32_t *output, const std::uint32_t *input, std::size_t count);
void unpackUInt10(std::int32_t *output, const std::uint32_t *input, std::size_t count);

// Converts `vertexCount * components` raw elements (host order, after the
// byte swap and after any packed word unpacking is done here) of `type` as
// attribute `kind`. `raw` holds vertexCount runs of `componentsPerVertex *
// elementWidth(type)` bytes for unpacked types, vertexCount words for packed
// ones. `divisor` is D for positions and F for texcoords; other kinds ignore it.
// Returns false for a type the kind does not accept (output untouched).
bool convertElements(double *output, const void *raw, std::size_t vertexCount, int componentsPerVertex,
                     ElementType type, AttributeKind kind, double divisor);

// Widens `count` index elements of `type` (host order) to int32: UINT8 and
// UINT16 zero-extended, INT32 taken as signed.
void widenIndices(std::int32_t *output, const void *raw, std::size_t count, IndexType type);
