// A printf-style line template of a print listing ("%%1d:  %f  %f  %f\n"),
// compiled once per print and then applied to every line.
//
// The templates are translatable texts. The first step is the one the window
// has always applied: "%1" receives the index column width, so "%%1d" becomes
// "%<w>d". The result is then read as a printf format holding only "%d" / "%i"
// (integer) and "%f" / "%F" (real) conversions with their flags, width and
// precision, and "%%". Numbers are written with std::to_chars: the bytes are
// those printf writes in the "C" locale, whatever the process locale is.
//
// A translation is used only when it has the same conversions, in the same
// order and of the same kinds, as the source text; otherwise the source text
// is used, so a faulty translation can never misplace or drop a value.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class ListingTemplate {
public:
    // One value of a line: an integer for "%d", a real for "%f".
    struct Value {
        Value(int v) : isInteger(true), integer(v) {}
        Value(std::int64_t v) : isInteger(true), integer(v) {}
        Value(double v) : isInteger(false), real(v) {}
        bool isInteger;
        std::int64_t integer = 0;
        double real = 0.0;
    };

    // `source` is the untranslated template, `translated` what the translator
    // made of it; `width` replaces "%1" in both.
    static ListingTemplate compile(const char *source, const QString &translated, int width);

    // Number of values one application takes.
    int valueCount() const { return static_cast<int>(m_kinds.size()); }
    // "d" or "f" per conversion, in order ("dfff" for "%2d:  %f  %f  %f\n").
    const std::string &signature() const { return m_kinds; }

    // Appends the template with `count` values; values beyond the template's
    // conversions are ignored, missing ones print as 0.
    void append(std::string &out, const Value *values, std::size_t count) const;
    void append(std::string &out, std::initializer_list<Value> values) const
    {
        append(out, values.begin(), values.size());
    }

private:
    struct Segment {
        std::string literal;  // text before the conversion (UTF-8)
        bool hasConversion = false;
        bool integer = false;
        int width = 0;
        int precision = 6;
        bool leftAlign = false;
        bool zeroPad = false;
        bool space = false;
        bool plus = false;
    };

    // False when the text holds a conversion other than the supported ones.
    static bool parse(const QString &format, std::vector<Segment> &segments, std::string &kinds);

    std::vector<Segment> m_segments;
    std::string m_kinds;
};

// Replaces every "%1" of a template with `text`, as QString::arg does for a
// template whose lowest place marker is %1 (a "%1" followed by another digit
// is a different marker and stays).
QString insertFieldWidth(const QString &templ, const QString &text);
