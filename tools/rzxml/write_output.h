// Encoding the library's UTF-16 text for standard output.
#ifndef RZXML_TOOL_WRITE_OUTPUT_H
#define RZXML_TOOL_WRITE_OUTPUT_H

#include <string>
#include <string_view>

namespace rzxml_tool {

enum class Encoding { Utf8, Utf16LE };

// Appends text in the encoding. The library never pairs or checks
// surrogates, so an unpaired one (from a reference such as &#xD800;) is
// written as U+FFFD and the output is always well formed.
void AppendEncoded(std::u16string_view text, Encoding encoding, std::string* out);

// The byte order mark that starts UTF-16LE output.
inline constexpr std::string_view kUtf16LEMark("\xFF\xFE", 2);

}  // namespace rzxml_tool

#endif
