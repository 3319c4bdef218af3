// check's warnings: the layer's reading notes (rzxml/reading_notes.hpp)
// printed on standard error, grouped by kind, every one, or none.
#ifndef RZXML_TOOL_READING_NOTES_H
#define RZXML_TOOL_READING_NOTES_H

#include <string>
#include <vector>

#include "rzxml.hpp"

namespace rzxml_tool {

enum class NotesOutput {
    Grouped,  // per kind: the first note's sentence, the count and the first places; then a summary
    All,      // every note, one line each
    Quiet     // none
};

// Prints notes for the document shown as name.
void PrintReadingNotes(const std::string& name, const std::vector<rzxml::ReadingNote>& notes, NotesOutput output);

}  // namespace rzxml_tool

#endif
