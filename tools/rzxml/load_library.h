// Finding and opening librzxml at run time.
#ifndef RZXML_TOOL_LOAD_LIBRARY_H
#define RZXML_TOOL_LOAD_LIBRARY_H

#include <optional>
#include <string>

#include "rzxml.hpp"

namespace rzxml_tool {

// Opens the library named by RZXML_LIBRARY, or else the one next to the
// executable, or else the one in the installed library folder, and checks
// that it serves this interface version. On failure returns nothing and
// sets *message.
std::optional<rzxml::Library> LoadLibrary(std::string* message);

}  // namespace rzxml_tool

#endif
