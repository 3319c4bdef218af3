// rzxml/element_save.hpp: writing a subtree with options for the handles:
// Element::ToText, ToTextUtf16 and SaveFile, and the same on Document, on
// save.hpp's functions, which need no table of exports.
#ifndef RZXML_ELEMENT_SAVE_HPP
#define RZXML_ELEMENT_SAVE_HPP

#include <filesystem>
#include <optional>
#include <string>

#include "../rzxml.h"
#include "api.hpp"
#include "platform.hpp"
#include "result.hpp"
#include "markup_encoder.hpp"
#include "save.hpp"
#include "unicode.hpp"
#include "views.hpp"

namespace rzxml {
namespace detail {

inline std::optional<std::u16string> HandleToUtf16(RZXMLElement* element, const SaveOptions& options, Result* error) {
    std::optional<std::u16string> text = detail::ToText(element, options, error);
    if (text && error != nullptr) *error = Result();
    return text;
}

// The text in options.encoding as bytes, after the byte order mark that
// SaveFile writes (by default for UTF-16 only): the bytes of the file. A
// character a single-byte encoding lacks inside a name fails it, as it
// fails SaveFile.
inline std::optional<std::string> HandleToBytes(RZXMLElement* element, const SaveOptions& options, Result* error) {
    const std::optional<std::u16string> text = HandleToUtf16(element, options, error);
    if (!text) return std::nullopt;
    std::string bytes;
    if (options.byteOrderMark.value_or(IsUtf16(options.encoding))) bytes += ByteOrderMark(options.encoding);
    MarkupEncoder encoder(options.encoding);
    if (!encoder.Append(*text, &bytes, error)) return std::nullopt;
    return bytes;
}

inline Result HandleSaveFile(RZXMLElement* element, const std::filesystem::path& path, const SaveOptions& options) {
    Result result;
    detail::SaveFile(element, path, options, &result);
    return result;
}

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_ELEMENT_SAVE_HPP
