// Locale-independent number forms for every text the program writes (FBX,
// parameter list JSON, print listings). All of them go through std::to_chars,
// so the process locale never changes a byte.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

namespace numfmt {

// Exactly what printf("%.*g", precision, v) writes in the "C" locale
// ("inf", "-inf", "nan", "-nan" for the special values).
// `buffer` must hold at least kMaxGLength characters; returns the end.
constexpr int kMaxGLength = 40;
//
// Precision 6 (the FBX form) takes a short path through one scaling by an
// exact power of ten whenever that alone decides the six digits; values whose
// seventh digit lies too close to a rounding tie, subnormals and extreme
// exponents go to formatGExact.
char *formatG(char *buffer, double v, int precision);
// The same bytes through std::to_chars for every value (the slow path).
char *formatGExact(char *buffer, double v, int precision);
void appendG(std::string &out, double v, int precision);
std::string toG(double v, int precision);
QString toQStringG(double v, int precision);

// printf "%1.15g", falling back to "%1.17g" when 15 digits do not read back
// as the same double.
void appendRoundTrip(std::string &out, double v);

// The shortest text that reads back (strtof, or any correctly rounding
// reader) as the same float: std::to_chars of the float, fixed or
// scientific notation ("0.1", "1e+20", "-3.5e-07"), whichever is shorter;
// "inf", "-inf", "nan" for the special values. At most kMaxFloatLength
// characters. For text formats whose readers hold 32-bit floats (OBJ).
constexpr int kMaxFloatLength = 16;
char *formatShortestFloat(char *buffer, float v);

// Decimal integers.
char *formatInt(char *buffer, std::int64_t v);
char *formatUInt(char *buffer, std::uint64_t v);
void appendInt(std::string &out, std::int64_t v);
void appendUInt(std::string &out, std::uint64_t v);

// "0x%X" of the 32-bit value.
void appendHex(std::string &out, std::uint32_t v);
std::string toHex(std::uint32_t v);

// Signed hexadecimal integers of at most 64 bits (addresses past 32 bits in
// the list file and the address fields): an optional '-', then digits, no
// prefix. hexInteger writes upper-case digits ("-1A", "100000000");
// parseHexInteger takes either case and says whether the text is a value,
// could still become one (empty, a sign alone) or cannot.
QString hexInteger(std::int64_t value);
enum class HexParse { Value, Partial, Invalid };
HexParse parseHexInteger(QStringView text, std::int64_t &value);

}  // namespace numfmt
