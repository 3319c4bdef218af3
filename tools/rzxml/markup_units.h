// The unit classes of the library's markup reader, for the tool's own
// readings of a text (failure explanations, reading notes).
#ifndef RZXML_TOOL_MARKUP_UNITS_H
#define RZXML_TOOL_MARKUP_UNITS_H

namespace rzxml_tool {

// White space: exactly these four units.
inline bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The units that end a tag or attribute name.
inline bool IsNameDelimiter(char16_t c) {
    return IsSpace(c) || c == u'=' || c == u';' || c == u'>' || c == u'/' || c == u'\'' || c == u'"';
}

// The units an attribute can begin with inside a start tag.
inline bool IsAttributeStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':';
}

}  // namespace rzxml_tool

#endif
