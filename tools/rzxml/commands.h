// The tool's four commands. Each returns the process exit code and writes
// results to standard output, messages to standard error.
#ifndef RZXML_TOOL_COMMANDS_H
#define RZXML_TOOL_COMMANDS_H

#include <optional>
#include <string>
#include <vector>

#include "reading_notes.h"
#include "rzxml.hpp"

namespace rzxml_tool {

// kStrictUnavailable: check --strict in a build without Expat, which can
// neither pass nor fail the document.
enum ExitCode { kSuccess = 0, kNothingOrMalformed = 1, kUsageOrInput = 2, kStrictUnavailable = 3 };

enum class SelectOutput { Markup, Count, Attribute, Outline };

// --threads: how many threads read the document; 0 (not given): the
// machine's cores for a document long enough to gain from them, else one.
// The tree, and so every output, is the same for any count.
struct Reading {
    unsigned threads = 0;
};

struct SelectOptions {
    std::string file;
    std::string pattern;
    bool recursive = false;
    std::optional<std::string> where;
    std::optional<std::string> sortKey;
    std::vector<std::string> refines;
    SelectOutput output = SelectOutput::Markup;
    std::string attribute;  // for SelectOutput::Attribute
};

// Checks the pattern and the conditions of a select; prints the problem and
// returns false when one is malformed. Needs no library.
bool CheckSelectArguments(const SelectOptions& options);

// Select and refine from root (a tree that is already there) and print the
// result as options ask.
int SelectFrom(const rzxml::Library& library, RZXMLElement* root, const SelectOptions& options);

int RunOutline(const rzxml::Library& library, const std::string& file, Reading reading);
int RunSelect(const rzxml::Library& library, const SelectOptions& options, Reading reading);
// Writes the document back as the library writes it, in the encoding
// (UTF-16 after a byte order mark, a single-byte one after a declaration
// that names it); with indent, each element on a line of its own, indent
// blanks per level.
int RunFormat(const rzxml::Library& library, const std::string& file, rzxml::Encoding encoding,
              std::optional<std::size_t> indent, Reading reading);
// Parses; on success warns (standard error, FILE:LINE:COLUMN: warning: ...)
// where the library reads the document differently from XML 1.0 or writes
// back something else, as notes asks, and with strict also requires Expat
// to find it well-formed.
int RunCheck(const rzxml::Library& library, const std::string& file, bool strict, NotesOutput notes, Reading reading);

}  // namespace rzxml_tool

#endif
