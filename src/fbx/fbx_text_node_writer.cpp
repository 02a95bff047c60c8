/*
 * Turns a sequence of node and property calls into indented text lines. A node's line is held
 * back, with its properties collected as tokens, because only the next nested node or the node's
 * end shows whether it needs an opening brace. The pending name and tokens belong to the innermost
 * node alone, so they are flushed before another node starts. Arrays skip the tokens and go
 * straight to the stream. Calls made out of order mark the stream as failed.
 */
#include "fbx/fbx_text_node_writer.h"

#include "common/number_format.h"
#include "fbx/fbx_output_stream.h"

#include <algorithm>

namespace CompactFbxBuilder {

namespace {

constexpr std::string_view kEol = "\r\n";
// Eight spaces, overwritten by the count when the file is finished.
constexpr std::string_view kSlotText = "        ";

// Nodes without properties are written "Name:  {"; these few, as the text
// form has always had them, "Name: {".
bool opensWithOneSpace(std::string_view name)
{
    return name == "Properties70" || name == "CreationTimeStamp" || name == "PoseNode" || name == "Connections";
}

}  // namespace

void FbxTextNodeWriter::beginFile()
{
    m_stream.put("; FBX 7.1.0 project file\r\n; ----------------------------------------------------\r\n");
}

void FbxTextNodeWriter::endFile()
{
    // A node still open here lacks its closing brace, and possibly its whole line.
    if (!m_frames.empty())
        m_stream.markFailed();
}

void FbxTextNodeWriter::beginNode(std::string_view name)
{
    if (m_frames.empty()) {
        // The text before a top-level node already ends its line, so this one line end produces
        // the blank line.
        m_stream.put(kEol);
    } else if (!m_frames.back().written) {
        // Must come before the name is replaced below: the parent's name and tokens share the same
        // members and would be lost or mixed with the child's.
        writeLine(true);
    } else if (m_frames.back().array) {
        m_stream.markFailed();  // an array node holds nothing else
    }
    m_frames.emplace_back();
    m_pendingName.assign(name.data(), name.size());
}

void FbxTextNodeWriter::endNode()
{
    if (m_frames.empty()) {
        m_stream.markFailed();
        return;
    }
    // A copy taken before writeLine sets the flag. An array node already counts as written, so it
    // goes on to the closing brace.
    const Frame frame = m_frames.back();
    if (!frame.written) {
        // A node with properties and nothing nested is one line; one
        // without either opens and closes at once.
        const bool empty = m_tokens.empty();
        writeLine(empty);
        if (!empty) {
            m_frames.pop_back();
            return;
        }
    }
    // The node's own frame is still on the stack, so size minus one is its depth: 0 for a
    // top-level node, which gets no tab.
    m_stream.putTabs(static_cast<int>(m_frames.size() - 1));
    m_stream.put('}');
    m_stream.put(kEol);
    m_frames.pop_back();
}

void FbxTextNodeWriter::writeLine(bool open)
{
    Frame &frame = m_frames.back();
    m_stream.putTabs(static_cast<int>(m_frames.size() - 1));
    m_stream.put(m_pendingName);
    m_stream.put(':');
    if (m_tokens.empty()) {
        if (open)
            m_stream.put(opensWithOneSpace(m_pendingName) ? " {" : "  {");
    } else {
        m_stream.put(' ');
        writeProperties();
        if (open)
            m_stream.put(" {");
    }
    m_stream.put(kEol);
    frame.written = true;
    // Token offsets point into m_tokenText, so both are emptied together, leaving the next node
    // without properties.
    m_tokens.clear();
    m_tokenText.clear();
}

void FbxTextNodeWriter::writeProperties()
{
    const std::size_t n = m_tokens.size();
    std::size_t runEnd = 0;  // one past the run of numbers token i lies in
    bool inRun = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Token &t = m_tokens[i];
        const bool isNumber = t.kind == Kind::Number;
        // Each run is measured once, at its first number. Measuring again at its last number would
        // give a length of one and the wrong separator. For the tokens "OO", 5, 6 the run starts
        // at 1 and ends at 3, giving "OO",5,6; with a lone 5 it would be "OO", 5.
        if (isNumber && i >= runEnd) {
            runEnd = i;
            while (runEnd < n && m_tokens[runEnd].kind == Kind::Number)
                ++runEnd;
            inRun = runEnd - i >= 2;
        }
        if (i != 0)
            m_stream.put(isNumber && inRun ? std::string_view(",") : std::string_view(", "));
        const std::string_view text(m_tokenText.data() + t.begin, t.end - t.begin);
        switch (t.kind) {
        case Kind::Number:
        case Kind::Word:
            m_stream.put(text);
            break;
        case Kind::Text:
            m_stream.put('"');
            m_stream.putName(text);
            m_stream.put('"');
            break;
        case Kind::Slot:
            // For a slot token, begin is an index into m_slots, not a text offset. The position is
            // taken before the spaces so that the digits land on them.
            m_slots[t.begin] = m_stream.pos();
            m_stream.put(kSlotText);
            break;
        }
    }
}

void FbxTextNodeWriter::token(Kind kind, std::string_view text)
{
    if (m_frames.empty() || m_frames.back().written) {
        m_stream.markFailed();  // properties come before nested nodes
        return;
    }
    // The text is copied, so callers may pass local buffers. Offsets are kept instead of pointers
    // because appending can move the string's storage.
    const auto begin = static_cast<std::uint32_t>(m_tokenText.size());
    m_tokenText.append(text.data(), text.size());
    m_tokens.push_back({kind, begin, static_cast<std::uint32_t>(m_tokenText.size())});
}

void FbxTextNodeWriter::number(const char *begin, const char *end)
{
    token(Kind::Number, std::string_view(begin, static_cast<std::size_t>(end - begin)));
}

void FbxTextNodeWriter::propInt(std::int32_t v)
{
    char digits[24];
    number(digits, numfmt::formatInt(digits, v));
}

void FbxTextNodeWriter::propInt64(std::int64_t v)
{
    char digits[24];
    number(digits, numfmt::formatInt(digits, v));
}

void FbxTextNodeWriter::propDouble(double v)
{
    char digits[32];
    // Six significant digits: 0.1234567 becomes 0.123457, and 1234567 becomes 1.23457e+06.
    number(digits, numfmt::formatG(digits, v, 6));
}

// A word is not a number, so it goes unquoted but ends a run of numbers.
void FbxTextNodeWriter::propBool(bool v) { token(Kind::Word, v ? "T" : "F"); }

void FbxTextNodeWriter::propString(std::string_view text) { token(Kind::Text, text); }

void FbxTextNodeWriter::propName(std::string_view cls, std::string_view name)
{
    if (cls.empty()) {
        token(Kind::Text, name);
        return;
    }
    std::string text;
    text.reserve(cls.size() + 2 + name.size());
    text.append(cls.data(), cls.size());
    text.append("::");
    text.append(name.data(), name.size());
    token(Kind::Text, text);
}

void FbxTextNodeWriter::propRaw(std::string_view bytes)
{
    // The text form has no raw bytes; they are written as the text they
    // hold, escaped like any other.
    token(Kind::Text, bytes);
}

int FbxTextNodeWriter::propCountSlot()
{
    const int slot = static_cast<int>(m_slots.size());
    // The entry stays -1 until the node's line is written, or for good if the call is refused, so
    // patchCount can tell that there is nothing to overwrite.
    m_slots.push_back(-1);
    if (m_frames.empty() || m_frames.back().written) {
        m_stream.markFailed();
        return slot;
    }
    m_tokens.push_back({Kind::Slot, static_cast<std::uint32_t>(slot), static_cast<std::uint32_t>(slot)});
    return slot;
}

// Works only once the slot's line is out, that is after a nested node has begun or the node has
// ended. Eight characters fit: 99999999 is accepted, 100000000 is refused.
bool FbxTextNodeWriter::patchCount(int slot, std::int32_t value)
{
    char digits[24];
    const char *end = numfmt::formatInt(digits, value);
    const auto length = static_cast<std::size_t>(end - digits);
    // A count wider than its place would overwrite the line end.
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_slots.size() || m_slots[std::size_t(slot)] < 0 ||
        length > kSlotText.size()) {
        m_stream.markFailed();
        return false;
    }
    return m_stream.patch(m_slots[std::size_t(slot)], std::string_view(digits, length));
}

bool FbxTextNodeWriter::arrayHead(std::size_t count)
{
    if (m_frames.empty() || m_frames.back().written || !m_tokens.empty()) {
        m_stream.markFailed();  // an array is its node's only property
        return false;
    }
    const int depth = static_cast<int>(m_frames.size() - 1);
    m_stream.putTabs(depth);
    m_stream.put(m_pendingName);
    m_stream.put(": *");
    m_stream.putUInt(count);
    m_stream.put(" {");
    m_stream.put(kEol);
    m_stream.putTabs(depth + 1);
    m_stream.put("a: ");
    // Marking the line as written makes later properties fail and endNode add the brace; the array
    // flag makes nested nodes fail.
    m_frames.back().written = true;
    m_frames.back().array = true;
    return true;
}

// Ends only the line of values; the closing brace comes from endNode.
void FbxTextNodeWriter::arrayEnd() { m_stream.put(kEol); }

void FbxTextNodeWriter::propArray(const std::int32_t *values, std::size_t count)
{
    if (!arrayHead(count))
        return;
    m_stream.putInts(values, count);
    arrayEnd();
}

void FbxTextNodeWriter::propArray(const std::int64_t *values, std::size_t count)
{
    if (!arrayHead(count))
        return;
    m_stream.putInts(values, count);
    arrayEnd();
}

void FbxTextNodeWriter::propArray(const double *values, std::size_t count)
{
    if (!arrayHead(count))
        return;
    m_stream.putDoubles(values, count);
    arrayEnd();
}

void FbxTextNodeWriter::propArray(const float *values, std::size_t count)
{
    if (!arrayHead(count))
        return;
    m_stream.putFloats(values, count);
    arrayEnd();
}

}  // namespace CompactFbxBuilder
