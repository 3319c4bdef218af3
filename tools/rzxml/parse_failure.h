// Explains where and why the parser refused a document. The parser answers
// only false and the position where it stopped; this reads the text around
// that position (and the partial tree) to name the construct at fault.
#ifndef RZXML_TOOL_PARSE_FAILURE_H
#define RZXML_TOOL_PARSE_FAILURE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rzxml.hpp"

namespace rzxml_tool {

using rzxml::LineColumn;
using rzxml::Locate;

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

}  // namespace rzxml_tool

#endif
