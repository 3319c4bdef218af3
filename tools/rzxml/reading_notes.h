// Where the library reads a well-formed document differently from XML 1.0,
// for check's warnings: the reader is lenient and small, and a user who
// trusts its tree, or a file written back from it, should know which of
// its rules the document meets.
#ifndef RZXML_TOOL_READING_NOTES_H
#define RZXML_TOOL_READING_NOTES_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rzxml_tool {

struct ReadingNote {
    std::size_t unit = 0;  // index in the text where the construct starts
    std::string text;      // plain words
};

// The notes for a text that the library parsed, in document order, up to
// the root's end. Some tell where the tree differs from what XML reads:
// decimal and capital-X character references, which stay text; "<" or ">"
// inside a comment, which the library counts as nesting; white space at the
// end of a text run or a value, which it drops (runs of white space alone,
// the usual indentation, are not noted). The others tell where the text
// written back from the tree differs from the document: named references
// other than the five, character references that give no character or
// another one, a ">" that ends a processing instruction early, an attribute
// without a value of its own, units in a start tag that begin no attribute,
// text after a child element, and CDATA sections.
std::vector<ReadingNote> FindReadingNotes(std::u16string_view text);

}  // namespace rzxml_tool

#endif
