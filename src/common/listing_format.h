// printf-style number forms of the print listings, written through
// std::to_chars so that the process locale never changes a byte.
//
// Each function appends exactly what the named printf conversion writes in
// the "C" locale. The append functions grow `out`; they are meant for large
// listings built in one std::string.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

namespace listfmt {

// Longest text one fixed conversion of a finite double can produce
// ("-" + 309 integer digits + "." + up to 17 decimals, with room to spare).
constexpr int kMaxFixedLength = 360;

// The flags and field width of one printf conversion.
struct FieldSpec {
    int width = 0;           // minimum field width; 0 or less: none
    bool leftAlign = false;  // "-"
    bool zeroPad = false;    // "0" (ignored with "-")
    bool space = false;      // " ": blank in front of a non-negative value
    bool plus = false;       // "+": sign in front of a non-negative value (wins over " ")
};

// printf "%.*f" without padding (precision 0 to 17; clamped outside that
// range). Special values: "inf", "-inf", "nan", "-nan" (with the sign flags'
// prefix). `buffer` must hold kMaxFixedLength characters; returns the end.
char *formatFixed(char *buffer, double v, int precision = 6, bool flagSpace = false, bool flagPlus = false);

// printf "%f" and "% f".
void appendFixed(std::string &out, double v);
void appendFixedSpace(std::string &out, double v);
// printf "%<flags><width>.<precision>f".
void appendFixed(std::string &out, double v, int precision, const FieldSpec &field);

// printf "%<flags><width>d" (for 64-bit values: "%<flags><width>lld").
void appendDecimal(std::string &out, std::int64_t v, const FieldSpec &field);
// printf "%*d".
void appendDecimal(std::string &out, std::int64_t v, int width = 0);

// Upper-case hexadecimal digits without a prefix or leading zeros ("0" for 0).
void appendHexDigits(std::string &out, std::uint64_t v);
QString hexDigits(std::uint64_t v);

// Decimal text of an integer, as a QString.
QString decimal(std::int64_t v);

// Number of decimal digits of `count`; 0 when the count is below 1.
int decimalWidth(std::int64_t count);

}  // namespace listfmt
