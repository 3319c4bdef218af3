// check --strict: whether a text is well-formed XML 1.0, by Expat.
#ifndef RZXML_TOOL_STRICT_CHECK_H
#define RZXML_TOOL_STRICT_CHECK_H

#include <cstddef>
#include <string>
#include <string_view>

namespace rzxml_tool {

struct StrictVerdict {
    bool checked = true;  // false: this build of the tool has no Expat
    bool wellFormed = true;
    bool outOfMemory = false;  // Expat ran out before it could decide
    std::size_t line = 0;      // from 1, where Expat stopped
    std::size_t column = 0;    // from 1, in characters
    std::string reason;        // Expat's own words
};

// Reads the already decoded text with Expat as UTF-8 (any encoding
// declaration in it is overridden: the bytes were decoded already).
StrictVerdict CheckWellFormed(std::u16string_view text);

}  // namespace rzxml_tool

#endif
