// rzxml/element_save.hpp: writing a subtree with options for the handles,
// which have no table of exports: Element::ToText, ToTextUtf16 and
// SaveFile, and the same on Document, are built on save.hpp's functions
// with an empty table.
#ifndef RZXML_ELEMENT_SAVE_HPP
#define RZXML_ELEMENT_SAVE_HPP

#include <filesystem>
#include <optional>
#include <string>

#include "../rzxml.h"
#include "api.hpp"
#include "platform.hpp"
#include "result.hpp"
#include "save.hpp"
#include "unicode.hpp"
#include "views.hpp"

namespace rzxml {
namespace detail {

// save.hpp still makes a scratch element through the table for a body
// text written on its own: the root's, when streaming to a file, and that
// of every element with children in an indented text. Until it needs no
// table, such a tree is refused here (InvalidArgument) rather than handed
// an empty one.
inline bool SaveNeedsTable(RZXMLElement* root, const SaveOptions& options, bool toFile) {
    if (root == nullptr) return false;
    if (!options.indent) return toFile && !BodyText(root).empty();
    if (!BodyText(root).empty() && root->GetChildCount() > 0) return true;
    for (RZXMLElement* element : Descendants(root)) {
        if (!BodyText(element).empty() && element->GetChildCount() > 0) return true;
    }
    return false;
}

inline bool RefuseTableless(Result* error) {
    return Fail(error, Status::InvalidArgument,
                "a body text beside children cannot be written with these options without the library's table");
}

inline std::optional<std::u16string> HandleToUtf16(RZXMLElement* element, const SaveOptions& options, Result* error) {
    if (SaveNeedsTable(element, options, false)) {
        RefuseTableless(error);
        return std::nullopt;
    }
    std::optional<std::u16string> text = rzxml::ToText(Api(), element, options, error);
    if (text && error != nullptr) *error = Result();
    return text;
}

// The text in options.encoding as bytes, after the byte order mark that
// SaveFile writes (by default for UTF-16 only): the bytes of the file.
inline std::optional<std::string> HandleToBytes(RZXMLElement* element, const SaveOptions& options, Result* error) {
    const std::optional<std::u16string> text = HandleToUtf16(element, options, error);
    if (!text) return std::nullopt;
    std::string bytes;
    const bool utf16 = options.encoding == Encoding::Utf16LE;
    if (options.byteOrderMark.value_or(utf16)) bytes += utf16 ? std::string(kUtf16LEMark) : "\xEF\xBB\xBF";
    AppendEncoded(*text, options.encoding, &bytes);
    return bytes;
}

inline Result HandleSaveFile(RZXMLElement* element, const std::filesystem::path& path, const SaveOptions& options) {
    Result result;
    if (SaveNeedsTable(element, options, true)) {
        RefuseTableless(&result);
        return result;
    }
    rzxml::SaveFile(Api(), element, PathName(path).c_str(), options, &result);
    return result;
}

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_ELEMENT_SAVE_HPP
