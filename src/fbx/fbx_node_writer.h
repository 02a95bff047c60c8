// The node writer: the one interface FBX content is written through.
//
// An FBX file is a tree of nodes; each node has a name, a list of typed
// properties and nested nodes. The content writer (CFbxBuilderBase) says
// what the tree holds once; a node writer says how it is spelled:
// FbxTextNodeWriter as the 7.1 text form, FbxBinaryNodeWriter as the 7.4
// binary node records. Both write into the builder's FbxOutputStream.
//
// Use: beginFile; then any number of beginNode / properties / nested nodes /
// endNode, properties always before the first nested node of their node;
// endFile. An array is the only property of its node. A count slot is a
// 32-bit integer property whose value is filled in later (patchCount), once
// the objects it counts are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace CompactFbxBuilder {

class FbxOutputStream;

class FbxNodeWriter {
public:
    enum class Form { Text, Binary };

    virtual ~FbxNodeWriter() = default;
    FbxNodeWriter(const FbxNodeWriter &) = delete;
    FbxNodeWriter &operator=(const FbxNodeWriter &) = delete;

    virtual Form form() const = 0;
    // The file format version the form is written in (FBXVersion).
    virtual std::int32_t version() const = 0;

    // What comes before the first node and after the last.
    virtual void beginFile() = 0;
    virtual void endFile() = 0;

    virtual void beginNode(std::string_view name) = 0;
    virtual void endNode() = 0;

    virtual void propInt(std::int32_t v) = 0;
    virtual void propInt64(std::int64_t v) = 0;
    virtual void propDouble(double v) = 0;
    virtual void propBool(bool v) = 0;
    virtual void propString(std::string_view text) = 0;
    // An object's name with its class ("Model", "Geometry", ...).
    virtual void propName(std::string_view cls, std::string_view name) = 0;
    // Bytes without a meaning to the form (the binary file id).
    virtual void propRaw(std::string_view bytes) = 0;

    virtual void propArray(const std::int32_t *values, std::size_t count) = 0;
    virtual void propArray(const std::int64_t *values, std::size_t count) = 0;
    virtual void propArray(const double *values, std::size_t count) = 0;
    virtual void propArray(const float *values, std::size_t count) = 0;

    // A 32-bit integer written now as a placeholder; its value comes with
    // patchCount(slot, value). Slots are numbered from 0 in the order taken.
    virtual int propCountSlot() = 0;
    // False (and the stream marked failed) when the slot was never written
    // or the value does not fit its place.
    virtual bool patchCount(int slot, std::int32_t value) = 0;

protected:
    FbxNodeWriter() = default;
};

}  // namespace CompactFbxBuilder
