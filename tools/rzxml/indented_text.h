// format --indent: the library's text of a tree with each element on a
// line of its own.
#ifndef RZXML_TOOL_INDENTED_TEXT_H
#define RZXML_TOOL_INDENTED_TEXT_H

#include <cstddef>
#include <optional>
#include <string>

#include "rzxml.hpp"

namespace rzxml_tool {

// The text of root as the library writes it, each element starting a line
// indented by indent blanks per level (the root at none), its body text
// directly after its start tag and its end tag on a line of its own below
// its children. An element without children is written whole on its line.
// Read back, the text gives the same tree: the library drops the line
// breaks and blanks at the end of each text run. Walks with an explicit
// stack, so any depth is fine. Nothing when a piece is too long to write.
std::optional<std::u16string> IndentedText(const rzxml::Library& library, RZXMLElement* root, std::size_t indent);

}  // namespace rzxml_tool

#endif
