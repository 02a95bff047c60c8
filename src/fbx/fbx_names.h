// Names in the FBX text form.
//
// A name is written between double quotes on one line, so a double quote, a
// line break or any other control character inside it would end the string
// or the line early. Each such byte (0x00-0x1F, 0x22 and 0x7F) is written as
// "FBXASC" followed by its three-digit decimal code, the form FBX readers
// already know from other writers ("a\"b" becomes "aFBXASC034b"). All other
// bytes, UTF-8 sequences included, are written as they are.
#pragma once

#include <string>
#include <string_view>

namespace CompactFbxBuilder {

inline bool needsFbxEscape(unsigned char c) { return c < 0x20 || c == 0x22 || c == 0x7F; }

// True when the name would be written unchanged.
bool isPlainFbxName(std::string_view name);

std::string escapeFbxName(std::string_view name);

}  // namespace CompactFbxBuilder
