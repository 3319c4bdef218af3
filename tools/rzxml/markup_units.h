// The unit classes of the library's markup reader, for the tool's own
// readings of a text (failure explanations, reading notes).
#ifndef RZXML_TOOL_MARKUP_UNITS_H
#define RZXML_TOOL_MARKUP_UNITS_H

#include "rzxml/syntax.hpp"

namespace rzxml_tool {

// The library's own classes (rzxml/syntax.hpp), under the tool's names.
// White space: exactly four units.
inline bool IsSpace(char16_t c) { return rzxml::syntax::IsWhiteSpace(c); }

// The units that end a tag or attribute name.
inline bool IsNameDelimiter(char16_t c) { return rzxml::syntax::IsNameDelimiter(c); }

// The units an attribute can begin with inside a start tag.
inline bool IsAttributeStart(char16_t c) { return rzxml::syntax::BeginsAttribute(c); }

}  // namespace rzxml_tool

#endif
