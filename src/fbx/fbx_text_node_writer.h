// The FBX 7.1 text form of the node tree.
//
// A node is one line "Name: properties" or, with nested nodes, a line
// "Name: properties {" and a closing "}" line, indented by one tab a level;
// every line ends with CR LF; a top-level node follows a blank line. An
// array node is "Name: *count {", the line "a: v,v,..." and "}". Texts are
// quoted, their bytes a quoted string cannot hold escaped (fbx_names.h); an
// object name is "Class::Name"; doubles take the "%.6g" form, integers the
// decimal form, independent of the process locale; a true bool is "T".
// Properties are joined by ", ", except that a run of two or more numbers
// (a vector, a connection's ids) is joined by "," and follows its node's
// texts with "," alone. A count slot is eight spaces, overwritten by the
// count's digits.
#pragma once

#include "fbx/fbx_node_writer.h"

#include <string>
#include <vector>

namespace CompactFbxBuilder {

class FbxTextNodeWriter final : public FbxNodeWriter {
public:
    explicit FbxTextNodeWriter(FbxOutputStream &stream) : m_stream(stream) {}

    Form form() const override { return Form::Text; }
    std::int32_t version() const override { return 7100; }
    void beginFile() override;
    void endFile() override;
    void beginNode(std::string_view name) override;
    void endNode() override;
    void propInt(std::int32_t v) override;
    void propInt64(std::int64_t v) override;
    void propDouble(double v) override;
    void propBool(bool v) override;
    void propString(std::string_view text) override;
    void propName(std::string_view cls, std::string_view name) override;
    void propRaw(std::string_view bytes) override;
    void propArray(const std::int32_t *values, std::size_t count) override;
    void propArray(const std::int64_t *values, std::size_t count) override;
    void propArray(const double *values, std::size_t count) override;
    void propArray(const float *values, std::size_t count) override;
    int propCountSlot() override;
    bool patchCount(int slot, std::int32_t value) override;

private:
    enum class Kind : std::uint8_t { Number, Text, Word, Slot };
    struct Token {
        Kind kind;
        std::uint32_t begin, end;  // in m_tokenText; for a slot, its number
    };
    struct Frame {
        bool written = false;  // its line is out
        bool array = false;    // its line is an array's "Name: *count {"
    };

    void number(const char *begin, const char *end);
    void token(Kind kind, std::string_view text);
    // Writes the line of the innermost node, ending in " {" when `open`.
    void writeLine(bool open);
    void writeProperties();
    bool arrayHead(std::size_t count);
    void arrayEnd();

    FbxOutputStream &m_stream;
    std::vector<Frame> m_frames;
    std::string m_pendingName;  // the innermost node's, while its line is not written
    std::vector<Token> m_tokens;
    std::string m_tokenText;
    std::vector<std::int64_t> m_slots;  // stream positions; -1 until written
};

}  // namespace CompactFbxBuilder
