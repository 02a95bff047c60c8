/*
 * Tests and escapes whole names byte by byte, both by the same predicate, so a name that passes
 * the test comes out of the escape unchanged.
 */
#include "fbx/fbx_names.h"

namespace CompactFbxBuilder {

bool isPlainFbxName(std::string_view name)
{
    for (const char c : name)
        if (needsFbxEscape(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string escapeFbxName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (!needsFbxEscape(u)) {
            out.push_back(c);
            continue;
        }
        out += "FBXASC";
        // Leading zeros are kept so that the code is three digits long: a line feed, 10, becomes
        // 010.
        out.push_back(static_cast<char>('0' + u / 100));
        out.push_back(static_cast<char>('0' + u / 10 % 10));
        out.push_back(static_cast<char>('0' + u % 10));
    }
    return out;
}

}  // namespace CompactFbxBuilder
