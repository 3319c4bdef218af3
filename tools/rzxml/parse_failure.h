// Explains where and why the parser refused a document. The parser answers
// only false and the position where it stopped; this reads the text around
// that position (and the partial tree) to name the construct at fault.
#ifndef RZXML_TOOL_PARSE_FAILURE_H
#define RZXML_TOOL_PARSE_FAILURE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rzxml.h"

namespace rzxml_tool {

struct LineColumn {
    std::size_t line = 1;    // from 1
    std::size_t column = 1;  // from 1, in characters (a surrogate pair is one)
};

// Line and column of a unit index; an index at the end gives the place
// just after the last character.
LineColumn Locate(std::u16string_view text, std::size_t index);

struct ParseFailure {
    std::size_t position = 0;  // where the parser stopped (clamped to the text)
    std::string reason;        // plain words
    // False when the text reads well where and up to where the parser
    // stopped: the parser's false then came from memory running out, which
    // it answers the same way.
    bool explained = true;
};

// Why the parse of text failed, given the position the parser left.
ParseFailure ExplainParseFailure(std::u16string_view text, int32_t position);

// Index of the first unit after the root element's end (rootEnd is the
// position a successful parse left) that is not white space, a comment or
// a processing instruction; npos when there is none. The parser stops at
// the root's end tag, so such content is not read.
std::size_t FindIgnoredContent(std::u16string_view text, std::size_t rootEnd);

}  // namespace rzxml_tool

#endif
