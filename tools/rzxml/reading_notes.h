// Where the library reads a well-formed document differently from XML 1.0,
// for check's warnings: the reader is lenient and small, and a user who
// trusts its tree should know which of its rules the document meets.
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
// rootEnd (the position the successful parse left): decimal and capital-X
// character references, which stay text; "<" or ">" inside a comment, which
// the library counts as nesting; CDATA sections, which become elements
// named CDATA; and white space at the end of a text run or a value, which
// the library drops (runs of white space alone, the usual indentation, are
// not noted).
std::vector<ReadingNote> FindReadingNotes(std::u16string_view text, std::size_t rootEnd);

}  // namespace rzxml_tool

#endif
