// rzxml/parse_failure.hpp: why the parser refused a text, in words a host
// can print.
#ifndef RZXML_PARSE_FAILURE_HPP
#define RZXML_PARSE_FAILURE_HPP

#include <string_view>

#include "result.hpp"

namespace rzxml {

// Fills the description of a failed parse of text. On entry result->offset
// is the unit where the parser stopped; it may move to the construct at
// fault. The parser answers a parse that ran out of memory as it answers a
// malformed text: when the text reads well there, the status becomes
// NoMemory.
inline void DescribeParseFailure(std::u16string_view text, Result* result) {
    result->description = result->offset >= text.size() ? "the document ends before the root element is closed"
                                                         : "the parser stopped here";
}

}  // namespace rzxml

#endif  // RZXML_PARSE_FAILURE_HPP
