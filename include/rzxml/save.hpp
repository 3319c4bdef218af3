// rzxml/save.hpp: writing a document with options: each element on a line
// of its own, indented; an XML declaration; a byte order mark. Without
// options the text is the library's own, written straight to the file in
// pieces. Element's and Document's ToText, ToTextUtf16 and SaveFile take
// these options; the functions here are theirs.
#ifndef RZXML_SAVE_HPP
#define RZXML_SAVE_HPP

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../rzxml.h"
#include "api.hpp"
#include "content_end_tags.hpp"
#include "document.hpp"
#include "platform.hpp"
#include "ranges.hpp"
#include "result.hpp"
#include "syntax.hpp"
#include "tree_links.hpp"
#include "unicode.hpp"
#include "views.hpp"
#include "writing.hpp"

namespace rzxml {

struct SaveOptions {
    Encoding encoding = Encoding::Utf8;
    // Blanks per level when each element is to start a line of its own (see
    // IndentedText); none: the library's own text, on one line.
    std::optional<std::size_t> indent;
    // Starts with <?xml version="1.0" encoding="..."?> and a line feed, which
    // the library passes over when it reads the document again.
    bool declaration = false;
    // A byte order mark first; unset: for UTF-16 (which is read back only
    // with one), not for UTF-8.
    std::optional<bool> byteOrderMark;
    // Exactly the library's text. Otherwise a self-closing element that
    // holds a body text or children is written with an end tag instead
    // (`<CDATA>a&lt;b</CDATA>` for the library's `<CDATA/>a&lt;b`), so that
    // the text reads back as the same tree (content_end_tags.hpp).
    bool exact = false;
};

namespace detail {
// The start tag as the tag writes it.
inline bool AppendStartTag(const RZXMLTag* tag, std::u16string* out) {
    RZXMLTag* writable = const_cast<RZXMLTag*>(tag);  // the writing operations are not const
    const int32_t length = writable->GetSerializedLength();
    if (length < 0 || length >= kMaxOutputUnits) return false;
    const std::size_t start = out->size();
    out->resize(start + static_cast<std::size_t>(length));
    int32_t position = 0;
    writable->Serialize(&(*out)[start], &position);
    return position == length;
}

// Hides an element's tag and children for as long as it lives, and puts
// them back: the library writes an element without a tag or children as
// its body text alone, escaped, which is how the layer has the library's
// own escaping applied to one body text without a scratch element (and so
// without a table of exports to make one with).
class BodyTextAlone {
public:
    explicit BodyTextAlone(RZXMLElement* element)
        : element_(element), tag_(element->tag), children_(element->children), childCount_(element->childCount) {
        element->tag = nullptr;
        element->children = nullptr;
        element->childCount = 0;
    }
    BodyTextAlone(const BodyTextAlone&) = delete;
    BodyTextAlone& operator=(const BodyTextAlone&) = delete;
    ~BodyTextAlone() {
        element_->tag = tag_;
        element_->children = children_;
        element_->childCount = childCount_;
    }

private:
    RZXMLElement* element_;
    RZXMLTag* tag_;
    RZXMLElement** children_;
    int32_t childCount_;
};

// The element's body text escaped by the library's own writer; false when
// it is too long to write.
inline bool AppendBodyText(RZXMLElement* element, std::u16string* out) {
    if (element->bodyText == nullptr || element->bodyTextLength <= 0) return true;
    const BodyTextAlone alone(element);
    const int32_t length = element->GetSerializedLength();
    if (length < 0 || length >= kMaxOutputUnits) return false;
    const std::size_t start = out->size();
    out->resize(start + static_cast<std::size_t>(length));
    int32_t position = 0;
    element->Serialize(&(*out)[start], &position);
    return position == length;
}

// Only a tag whose emptyElement is 0 is closed by an end tag.
inline bool HasEndTag(const RZXMLElement* element) {
    return element->tag != nullptr && element->tag->emptyElement == 0;
}

inline void AppendEndTag(const RZXMLElement* element, std::u16string* out) {
    *out += u"</";
    *out += TagName(element);
    *out += u'>';
}
// IndentedText for a tree already checked.
inline std::optional<std::u16string> CheckedIndentedText(RZXMLElement* root, std::size_t indent, Result* error) {
    std::u16string out;
    struct Frame {
        RZXMLElement* element;
        int32_t next;  // the next child to write
    };
    std::vector<Frame> stack;
    auto startLine = [&](std::size_t depth) {
        if (!out.empty()) out += u'\n';
        out.append(depth * indent, u' ');
    };
    auto open = [&](RZXMLElement* element) -> bool {
        startLine(stack.size());
        const auto tooLarge = [&] { return detail::Fail(error, Status::TooLarge, "the text is too large to write"); };
        if (element->GetChildCount() == 0) {
            std::optional<std::u16string> whole = detail::LibraryText(element);
            if (!whole) return tooLarge();
            out += *whole;
            return true;
        }
        if (element->tag != nullptr && !detail::AppendStartTag(element->tag, &out)) return tooLarge();
        if (!detail::AppendBodyText(element, &out)) return tooLarge();
        stack.push_back({element, 0});
        return true;
    };
    if (root == nullptr) return out;
    if (!open(root)) return std::nullopt;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.element->GetChildCount()) {
            RZXMLElement* child = frame.element->GetChild(frame.next++);
            if (child != nullptr && !open(child)) return std::nullopt;
            continue;
        }
        RZXMLElement* element = frame.element;
        stack.pop_back();
        if (detail::HasEndTag(element)) {
            startLine(stack.size());
            detail::AppendEndTag(element, &out);
        }
    }
    return out;
}

// The text of root as the library writes it, each element starting a line
// indented by indent blanks per level (the root at none), its body text
// directly after its start tag and its end tag on a line of its own below
// its children. An element without children is written whole on its line.
// Read back, the text gives the same tree: the library drops the line
// breaks and blanks at the end of each text run. Walks with an explicit
// stack, so any depth is fine. Empty optional, with *error filled when
// given, for a tree whose links disagree (InvalidArgument) or when a piece
// is too long to write (TooLarge); an empty text for a null root.
inline std::optional<std::u16string> IndentedText(RZXMLElement* root, std::size_t indent, Result* error = nullptr) {
    if (!detail::TreeLinksAgree(root)) {
        detail::FailTreeLinks(error);
        return std::nullopt;
    }
    return detail::CheckedIndentedText(root, indent, error);
}

// The declaration that names the encoding, and the line feed after it.
inline std::u16string Declaration(Encoding encoding) {
    std::u16string declaration = u"<?xml version=\"1.0\" encoding=\"";
    // A byte order mark tells UTF-16's order, so either is UTF-16 without LE or BE.
    const char* name = IsUtf16(encoding) ? "UTF-16" : EncodingName(encoding);
    for (const char* c = name; *c != '\0'; ++c) declaration.push_back(static_cast<char16_t>(*c));
    return declaration + u"\"?>\n";
}

// What goes before the text: the byte order mark and the declaration, in
// the encoding.
inline std::string SavePrefix(const SaveOptions& options) {
    std::string prefix;
    if (options.byteOrderMark.value_or(IsUtf16(options.encoding))) prefix += ByteOrderMark(options.encoding);
    if (options.declaration) AppendEncoded(Declaration(options.encoding), options.encoding, &prefix);
    return prefix;
}

// Writes text to the file in the encoding: UTF-8 gathered in a Utf8Output,
// the others piece by piece as they come, through a MarkupEncoder (which
// refuses, with *error filled, a character a single-byte encoding lacks in
// a name).
class EncodedOutput {
public:
    EncodedOutput(FileWriter* file, Encoding encoding, Result* error = nullptr)
        : file_(file), encoder_(encoding), error_(error) {
        if (encoding == Encoding::Utf8) utf8_.emplace(file);
    }
    bool Put(std::string_view bytes) { return utf8_ ? utf8_->Put(bytes) : file_->Write(bytes); }
    bool Put(std::u16string_view text) {
        if (utf8_) return utf8_->Put(text);
        std::string bytes;
        return encoder_.Append(text, &bytes, error_) && file_->Write(bytes);
    }
    bool Flush() { return !utf8_ || utf8_->Flush(); }

private:
    FileWriter* file_;
    MarkupEncoder encoder_;
    Result* error_;
    std::optional<Utf8Output> utf8_;  // for UTF-8 only
};

// Writes root's own text to the file without holding the whole of it: its
// start tag and body text, then its children's text gathered in one buffer
// that is written out and reused whenever it holds kStreamUnits, then its
// end tag. A tree of many children (a catalog, a log) then never takes the
// memory of its whole text at once.
constexpr std::size_t kStreamUnits = 1 << 16;

// The most units that element's Serialize can write, without reading its
// text: each unit of a value or a body text escaped to a reference of at
// most 6 units ("&quot;", "&apos;"), names as they are, a start tag's and
// an end tag's markup both counted; or limit + 1 as soon as the sum passes
// limit or the walk passes kBoundElements elements. The library's
// GetSerializedLength gives the exact length, but looks at every unit of
// the text to find those it escapes: with the bound, a small piece of a
// document (an item of a catalog, a section of prose) is measured by the
// lengths of its strings alone. A large subtree is left to the library,
// whose own walk is the faster over many elements (three times over a
// chain of 100,000 nested elements). Walks with an explicit stack, so any
// depth is fine.
//
// The library's walk climbs through parent links, so a child whose parent
// link leads elsewhere (a host may set the member) would take its write
// outside what the bound counted: such a tree answers limit + 1 and is
// measured exactly.
constexpr std::uint64_t kEscapeUnits = syntax::kLongestEscape;
constexpr std::size_t kBoundElements = 4096;

inline std::uint64_t SerializedBound(const RZXMLElement* element, std::uint64_t limit) {
    struct Frame {
        const RZXMLElement* element;
        int32_t next;
    };
    std::vector<Frame> stack;
    std::uint64_t total = 0;
    std::size_t elements = 0;
    const RZXMLElement* at = element;
    for (;;) {
        if (at != nullptr) {
            if (++elements > kBoundElements) return limit + 1;
            if (at->tag != nullptr) {
                // "<" name "/>" (the longer start tag) and "</" name ">"
                total += syntax::kEmptyStartTagMarkup + syntax::kEndTagMarkup +
                         2 * static_cast<std::uint64_t>(at->tag->nameLength);
                for (const RZXMLAttribute* a = at->tag->firstAttribute; a != nullptr; a = a->next) {
                    total += syntax::kAttributeMarkup + static_cast<std::uint64_t>(a->nameLength) +
                             kEscapeUnits * static_cast<std::uint64_t>(a->valueLength);
                }
            }
            total += kEscapeUnits * static_cast<std::uint64_t>(at->bodyTextLength);
            if (total > limit) return limit + 1;
            if (at->children != nullptr && at->childCount > 0) stack.push_back({at, 0});
        }
        at = nullptr;
        while (!stack.empty() && stack.back().next >= stack.back().element->childCount) stack.pop_back();
        if (stack.empty()) return total;
        Frame& frame = stack.back();
        at = frame.element->children[frame.next++];
        if (at != nullptr && at->parent != frame.element) return limit + 1;
    }
}

// Pieces whose bound is above this are measured exactly: the room a bound
// asks for grows with the text's length, not with what it escapes.
constexpr std::uint64_t kBoundedPieceUnits = std::uint64_t(1) << 20;

// Writes root, a tree already checked (tree_links.hpp), as described at
// kStreamUnits.
inline bool WriteStreamed(RZXMLElement* root, EncodedOutput* out, Result* error) {
    std::u16string piece;
    if (root->tag != nullptr && !AppendStartTag(root->tag, &piece)) {
        return Fail(error, Status::TooLarge, "the text is too large to write");
    }
    if (!AppendBodyText(root, &piece)) return Fail(error, Status::TooLarge, "the text is too large to write");
    piece.reserve(2 * kStreamUnits);
    std::size_t used = piece.size();
    for (RZXMLElement* child : Children(root)) {
        if (child == nullptr) continue;
        // Room for the child's text: its bound when that is small, else its
        // exact length (which also says when it is too long to write).
        std::uint64_t room = SerializedBound(child, kBoundedPieceUnits);
        if (room > kBoundedPieceUnits) {
            const int32_t length = child->GetSerializedLength();
            if (length < 0 || length >= kMaxOutputUnits)
                return Fail(error, Status::TooLarge, "the text is too large to write");
            room = static_cast<std::uint64_t>(length);
        }
        if (used + room > piece.size()) piece.resize(used + static_cast<std::size_t>(room));
        int32_t position = 0;
        child->Serialize(&piece[used], &position);
        used += static_cast<std::size_t>(position);
        if (used >= kStreamUnits) {
            if (!out->Put(std::u16string_view(piece.data(), used))) return false;
            used = 0;
        }
    }
    piece.resize(used);
    if (HasEndTag(root)) AppendEndTag(root, &piece);
    return out->Put(std::u16string_view(piece)) && out->Flush();
}

// The element's text with the options (an indented text, a declaration;
// the byte order mark is a matter of bytes and left to SaveFile). Empty
// optional, with *error filled when given, for a null element or a tree
// whose links disagree (InvalidArgument), or a text too long to write.
inline std::optional<std::u16string> ToText(RZXMLElement* element, const SaveOptions& options,
                                            Result* error = nullptr) {
    if (element == nullptr) {
        detail::Fail(error, Status::InvalidArgument, "there is no element to write");
        return std::nullopt;
    }
    const detail::ContentEndTags tree(element, options.exact);
    if (!tree.Check(error)) return std::nullopt;
    std::optional<std::u16string> text =
        options.indent ? detail::CheckedIndentedText(element, *options.indent, error) : detail::LibraryText(element);
    if (!text) {
        if (!options.indent) detail::Fail(error, Status::TooLarge, "the text is too large to write");
        return std::nullopt;
    }
    if (options.declaration) {
        text->insert(0, detail::Declaration(options.encoding));
    }
    return text;
}

// Writes the element's markup to the file at path with the options:
// without an indent the library's own text, converted and written in
// pieces. The file is replaced whole or not at all (atomic_file.hpp).
// False, with *error filled when given, for a null element or a tree whose
// links disagree (InvalidArgument), a text too long to write (TooLarge),
// or a file that cannot be written (WriteError).
inline bool SaveFile(RZXMLElement* element, const char* path, const SaveOptions& options = SaveOptions(),
                     Result* error = nullptr) {
    if (element == nullptr) return detail::Fail(error, Status::InvalidArgument, "there is no element to write");
    const detail::ContentEndTags tree(element, options.exact);
    if (!tree.Check(error)) return false;
    const std::string prefix = detail::SavePrefix(options);
    if (!options.indent) {
        detail::FileWriter file(path, error);
        if (!file.Good()) return false;
        detail::EncodedOutput out(&file, options.encoding, error);
        return out.Put(std::string_view(prefix)) && detail::WriteStreamed(element, &out, error) && file.Close();
    }
    std::optional<std::u16string> text = detail::CheckedIndentedText(element, *options.indent, error);
    if (!text) return false;
    return detail::SaveText(*text, path, options.encoding, prefix, error);
}

// The same for a std::filesystem::path (on POSIX its native form is the
// bytes the system takes) and for the owning handle.
inline bool SaveFile(RZXMLElement* element, const std::filesystem::path& path,
                     const SaveOptions& options = SaveOptions(), Result* error = nullptr) {
    return SaveFile(element, detail::PathName(path).c_str(), options, error);
}
inline bool SaveFile(const ElementPtr& element, const std::filesystem::path& path,
                     const SaveOptions& options = SaveOptions(), Result* error = nullptr) {
    return SaveFile(element.get(), detail::PathName(path).c_str(), options, error);
}
inline std::optional<std::u16string> ToText(const ElementPtr& element, const SaveOptions& options,
                                            Result* error = nullptr) {
    return ToText(element.get(), options, error);
}

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_SAVE_HPP
