// Reading a document from a file or standard input and decoding it to the
// UTF-16 text the library reads.
#ifndef RZXML_TOOL_READ_INPUT_H
#define RZXML_TOOL_READ_INPUT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace rzxml_tool {

// Reads every byte of path ("-" is standard input). Refuses, without
// reading, a regular file longer than maxBytes, and stops reading a stream
// once it passes maxBytes. False with a message (no file name) on failure.
bool ReadBytes(const std::string& path, std::size_t maxBytes, std::string* bytes, std::string* message);

// Decodes UTF-8 (with or without a byte order mark) or UTF-16LE/BE (with
// one). Refuses other encodings, invalid sequences and NUL characters with
// the byte offset, and texts of more than maxUnits UTF-16 units.
bool DecodeText(std::string_view bytes, std::size_t maxUnits, std::u16string* text, std::string* message);

// The most bytes that can decode to maxUnits units (three UTF-8 bytes per
// unit at worst, plus a byte order mark).
std::size_t MaxBytesFor(std::size_t maxUnits);

}  // namespace rzxml_tool

#endif
