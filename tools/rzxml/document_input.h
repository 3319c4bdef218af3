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

namespace rzxml_tool {

struct InputFailure {
    std::string message;                         // plain words, without the file's name
    std::optional<rzxml::LineColumn> where;      // the place of a bad byte or a NUL in the text
    std::size_t byteOffset = std::string::npos;  // that byte's offset in the document
};

// Decodes a document's bytes fed in pieces of any size, in the encoding
// its byte order mark and declaration tell (the encodings, the messages
// and the places of rzxml::DecodeDocument, whose reading of the first
// bytes it shares), into *text.
class DocumentDecoder {
public:
    explicit DocumentDecoder(std::u16string* text, std::size_t maxUnits = rzxml::kMaxTextUnits)
        : text_(text), maxUnits_(maxUnits) {
        text_->clear();
    }

    // False once the bytes so far are refused; failure() says why.
    bool Feed(std::string_view bytes);
    // After the last bytes: false when they end in the middle of a
    // sequence, or when there were too few to tell the encoding by.
    bool Finish();

    // The fewest and the most units that a document of total bytes can
    // decode to, by the encoding its first bytes told (until then, as for
    // UTF-8 without a byte order mark).
    std::size_t FewestUnits(std::size_t total) const;
    std::size_t MostUnits(std::size_t total) const;
    bool EncodingKnown() const { return state_ != State::Sniffing; }
    const InputFailure& failure() const { return failure_; }

private:
    enum class State { Sniffing, Decoding, Failed };

    bool Sniff(bool last);
    void Grow(std::size_t needed);
    bool Decode(std::string_view bytes, bool last);
    bool DecodeHeld();
    bool DecodeUtf8(std::string_view bytes, bool last);
    bool DecodeUtf16(std::string_view bytes, bool last);
    bool DecodeSingleByte(std::string_view bytes);
    bool Fail(std::string message, bool located);
    bool FailAt(const char* what, std::size_t byteOffset);
    bool TooLarge();

    std::u16string* text_;
    std::size_t maxUnits_;
    State state_ = State::Sniffing;
    rzxml::Encoding form_ = rzxml::Encoding::Utf8;
    std::size_t markLength_ = 0;
    char16_t highHalf_ = 0;           // UTF-16: a high surrogate waiting for its low half
    std::size_t highHalfOffset_ = 0;  // its byte offset
    std::string pending_;             // bytes of a sequence (or, while sniffing, of the start) not yet decoded
    std::string held_;                // the first bytes after the encoding was told, not yet decoded
    std::size_t consumed_ = 0;        // bytes before pending_
    InputFailure failure_;
};

// Reads and decodes the file at path, or standard input for "-". False,
// with *failure filled, when the file cannot be read, is too large or its
// bytes are refused.
bool ReadDocument(const std::string& path, std::u16string* text, InputFailure* failure);

}  // namespace rzxml_tool

#endif
