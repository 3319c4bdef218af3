#include "strict_check.h"

#include <memory>

#include <expat.h>

#include "rzxml.hpp"

namespace rzxml_tool {

namespace {

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// Units handed to Expat at a time, so that no second copy of a large text
// is made and no length passes Expat's int.
constexpr std::size_t kChunkUnits = std::size_t{1} << 20;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

StrictVerdict CheckWellFormed(std::u16string_view text) {
    StrictVerdict verdict;
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate("UTF-8"));
    if (!parser) {
        verdict.wellFormed = false;
        verdict.outOfMemory = true;
        return verdict;
    }
    std::size_t at = 0;
    do {
        std::size_t length = std::min(kChunkUnits, text.size() - at);
        // A surrogate pair stays in one chunk.
        if (at + length < text.size() && length > 1 && IsHighSurrogate(text[at + length - 1])) --length;
        const std::string chunk = rzxml::Utf16ToUtf8(text.substr(at, length));
        at += length;
        const bool last = at == text.size();
        if (XML_Parse(parser.get(), chunk.data(), static_cast<int>(chunk.size()), last) == XML_STATUS_ERROR) {
            const XML_Error error = XML_GetErrorCode(parser.get());
            verdict.wellFormed = false;
            verdict.outOfMemory = error == XML_ERROR_NO_MEMORY;
            verdict.line = static_cast<std::size_t>(XML_GetCurrentLineNumber(parser.get()));
            verdict.column = static_cast<std::size_t>(XML_GetCurrentColumnNumber(parser.get())) + 1;
            verdict.reason = XML_ErrorString(error);
            return verdict;
        }
    } while (at < text.size());
    return verdict;
}

}  // namespace rzxml_tool
