// Reading a document from a file or standard input into the UTF-16 text
// the library reads. The bytes are decoded as they arrive, a chunk at a
// time, so that only the text is kept, the first fault (an invalid
// sequence, a NUL character) stops the reading where it stands, and a
// stream stops once its text outgrows the library's 32-bit positions; a
// regular file that cannot fit is refused by its size, unread.
#ifndef RZXML_TOOL_DOCUMENT_INPUT_H
#define RZXML_TOOL_DOCUMENT_INPUT_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "rzxml.hpp"
#include "rzxml/stream_decode.hpp"

namespace rzxml_tool {

struct InputFailure {
    std::string message;                         // plain words, without the file's name
    std::optional<rzxml::LineColumn> where;      // the place of a bad byte or a NUL in the text
    std::size_t byteOffset = std::string::npos;  // that byte's offset in the document
};

// Decodes a document's bytes fed in pieces of any size into *text, as
// the layer's rzxml::detail::StreamDecoder does (the encodings, the
// messages and the places of rzxml::DecodeDocument), and tells what the
// tool needs to measure a file by its encoding.
class DocumentDecoder {
public:
    explicit DocumentDecoder(std::u16string* text, std::size_t maxUnits = rzxml::kMaxTextUnits)
        : decoder_(text, maxUnits) {}

    // False once the bytes so far are refused; failure() says why.
    bool Feed(std::string_view bytes) { return decoder_.Feed(bytes) || Refused(); }
    // After the last bytes: false when they end in the middle of a
    // sequence, or when there were too few to tell the encoding by.
    bool Finish() { return decoder_.Finish() || Refused(); }

    // The fewest and the most units that a document of total bytes can
    // decode to, by the encoding its first bytes told (until then, as for
    // UTF-8 without a byte order mark).
    std::size_t FewestUnits(std::size_t total) const;
    std::size_t MostUnits(std::size_t total) const;
    bool EncodingKnown() const { return decoder_.EncodingKnown(); }
    const InputFailure& failure() const { return failure_; }

private:
    bool Refused();

    rzxml::detail::StreamDecoder decoder_;
    InputFailure failure_;
};

// Reads and decodes the file at path, or standard input for "-". False,
// with *failure filled, when the file cannot be read, is too large or its
// bytes are refused.
bool ReadDocument(const std::string& path, std::u16string* text, InputFailure* failure);

}  // namespace rzxml_tool

#endif
