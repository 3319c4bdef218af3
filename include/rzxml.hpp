/*
 * rzxml.hpp: a header-only C++17 layer over rzxml.h.
 *
 * It adds nothing to the binary interface: every call goes through the nine
 * exports and the objects' own operations. What it adds for the host:
 *   - rzxml::Api, the nine exports as a table of function pointers, filled
 *     from the linked symbols (rzxml::LinkedApi) or from a library opened
 *     at run time (rzxml::Library::Open, with dlopen and dlsym);
 *   - owning handles (std::unique_ptr with a deleter that calls the matching
 *     Delete export) for roots, lists, tags and attribute chains;
 *   - parsing from UTF-16 text with the failure position, its line and
 *     column, and whether anything but white space, comments and processing
 *     instructions follows the root; loading from a file or from UTF-8 or
 *     UTF-16 bytes, with the byte offset of an encoding fault;
 *   - writing to a std::u16string sized by GetSerializedLength, to UTF-8 or
 *     UTF-16LE bytes and to a file, and an outline sized by an iterative
 *     walk of the tree;
 *   - building: a child by name, an attribute on an element that may have
 *     no tag yet, the first child of a name;
 *   - ranges for range-for over children, attributes and list items;
 *   - UTF-8 <-> UTF-16 conversion;
 *   - CheckCondition and CheckPattern: whether Select and Refine take a
 *     condition or a tag pattern, and where and why not.
 *
 * A handle keeps a pointer to the Delete export it came from: a handle made
 * through a Library opened at run time must be released before that Library
 * is destroyed (which closes the shared object).
 *
 * Nothing here throws on its own; std::string and std::vector allocate as
 * usual. It compiles with and without exceptions.
 *
 * The library is built without RTTI, so a host built with
 * -fsanitize=undefined fails to link (no typeinfo for the four classes)
 * unless it adds -fno-sanitize=vptr.
 */
#ifndef RZXML_HPP
#define RZXML_HPP

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "rzxml.h"

#if defined(__has_include)
#if __has_include(<dlfcn.h>)
#include <dlfcn.h>
#define RZXML_HPP_DLOPEN 1
#endif
#if __has_include(<fcntl.h>) && __has_include(<sys/stat.h>) && __has_include(<unistd.h>)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define RZXML_HPP_POSIX_FILES 1
#endif
#endif

namespace rzxml {

// Longest text, in UTF-16 units, that the library's readers take: a little
// below the 32-bit limit, so that no position or look-ahead can overflow.
constexpr std::size_t kMaxTextUnits = 0x7FFFFFFF - 16;

// The furthest a 32-bit output position reaches. The library's measures
// saturate there, so a measure that reaches it means "too long to write".
constexpr int32_t kMaxOutputUnits = 0x7FFFFFFF;

// The nine exports. Filled by LinkedApi, by Library::Open, or by the host.
struct Api {
    int32_t (*CheckVersion)(const WideChar*) = nullptr;
    RZXMLAttribute* (*CreateRZXMLAttribute)() = nullptr;
    RZXMLElement* (*CreateRZXMLElement)(const RZXMLElement*) = nullptr;
    RZXMLListElement* (*CreateRZXMLListElement)() = nullptr;
    RZXMLTag* (*CreateRZXMLTag)() = nullptr;
    void (*DeleteRZXMLAttribute)(void*) = nullptr;
    void (*DeleteRZXMLElement)(void*) = nullptr;
    void (*DeleteRZXMLListElement)(void*) = nullptr;
    void (*DeleteRZXMLTag)(void*) = nullptr;

    // True when every slot is filled.
    bool Complete() const {
        return CheckVersion && CreateRZXMLAttribute && CreateRZXMLElement && CreateRZXMLListElement &&
               CreateRZXMLTag && DeleteRZXMLAttribute && DeleteRZXMLElement && DeleteRZXMLListElement &&
               DeleteRZXMLTag;
    }
};

// The table of a host linked against librzxml.so. Only a host that calls
// this needs the symbols at link time.
inline Api LinkedApi() {
    Api api;
    api.CheckVersion = &::CheckVersion;
    api.CreateRZXMLAttribute = &::CreateRZXMLAttribute;
    api.CreateRZXMLElement = &::CreateRZXMLElement;
    api.CreateRZXMLListElement = &::CreateRZXMLListElement;
    api.CreateRZXMLTag = &::CreateRZXMLTag;
    api.DeleteRZXMLAttribute = &::DeleteRZXMLAttribute;
    api.DeleteRZXMLElement = &::DeleteRZXMLElement;
    api.DeleteRZXMLListElement = &::DeleteRZXMLListElement;
    api.DeleteRZXMLTag = &::DeleteRZXMLTag;
    return api;
}

// Deleter for the owning handles: calls one Delete export; null is a no-op.
struct Release {
    void (*function)(void*) = nullptr;
    void operator()(void* object) const noexcept {
        if (object != nullptr && function != nullptr) function(object);
    }
};

template <class T>
using Owned = std::unique_ptr<T, Release>;
using ElementPtr = Owned<RZXMLElement>;
using ListPtr = Owned<RZXMLListElement>;
using TagPtr = Owned<RZXMLTag>;
using AttributePtr = Owned<RZXMLAttribute>;

// ---------------------------------------------------------------------------
// Strings

// A library string as a view; null reads as empty.
inline std::u16string_view View(const WideChar* text) {
    return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

namespace detail {
// A string member with its length member, as the library's writer reads
// them: a missing string or a negative length is empty.
inline std::u16string_view Member(const WideChar* text, int32_t length) {
    if (text == nullptr || length < 0) return {};
    return std::u16string_view(text, static_cast<std::size_t>(length));
}
}  // namespace detail

// The element's tag name; empty without a tag or a name.
inline std::u16string_view TagName(const RZXMLElement* element) {
    if (element == nullptr || element->tag == nullptr) return {};
    return detail::Member(element->tag->name, element->tag->nameLength);
}

// The element's body text; empty when it has none.
inline std::u16string_view BodyText(const RZXMLElement* element) {
    if (element == nullptr) return {};
    return detail::Member(element->bodyText, element->bodyTextLength);
}

// The attribute's name and value; empty when missing.
inline std::u16string_view Name(const RZXMLAttribute* attribute) {
    return attribute == nullptr ? std::u16string_view() : detail::Member(attribute->name, attribute->nameLength);
}
inline std::u16string_view Value(const RZXMLAttribute* attribute) {
    return attribute == nullptr ? std::u16string_view() : detail::Member(attribute->value, attribute->valueLength);
}

// ---------------------------------------------------------------------------
// UTF-8 <-> UTF-16

namespace detail {
// Walks strict UTF-8, calling push with each UTF-16 unit: refuses overlong
// forms, surrogates, values above U+10FFFF and cut-off sequences. On
// failure returns false and stores the offset of the bad sequence's first
// byte.
template <class Push>
bool WalkUtf8(std::string_view in, std::size_t* errorOffset, Push push) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t size = in.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            push(static_cast<char16_t>(lead));
            ++i;
            continue;
        }
        std::size_t extra;
        char32_t code;
        char32_t least;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, code = lead & 0x1Fu, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, code = lead & 0x0Fu, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, code = lead & 0x07u, least = 0x10000;
        } else {
            *errorOffset = i;
            return false;
        }
        if (size - i <= extra) {
            *errorOffset = i;
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char b = bytes[i + k];
            if ((b & 0xC0u) != 0x80u) {
                *errorOffset = i;
                return false;
            }
            code = (code << 6) | (b & 0x3Fu);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            *errorOffset = i;
            return false;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            push(static_cast<char16_t>(0xD800 + (code >> 10)));
            push(static_cast<char16_t>(0xDC00 + (code & 0x3FFu)));
        } else {
            push(static_cast<char16_t>(code));
        }
        i += extra + 1;
    }
    return true;
}

// Calls emit with each code point of text. The library never pairs or
// checks surrogates, so an unpaired one (from a reference such as
// &#xD800;) is given as U+FFFD and every encoding of it is well formed.
template <class Emit>
void ForEachCodePoint(std::u16string_view text, Emit emit) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDFFF) {
            if (code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
                ++i;
            } else {
                code = 0xFFFD;
            }
        }
        emit(code);
    }
}

inline void AppendUnitLE(char16_t unit, std::string* out) {
    out->push_back(static_cast<char>(unit & 0xFF));
    out->push_back(static_cast<char>(unit >> 8));
}
}  // namespace detail

// Strict UTF-8 to UTF-16 (see detail::WalkUtf8 for what is refused). On
// failure returns false and, when asked, stores the byte offset of the
// first byte of the bad sequence.
inline bool Utf8ToUtf16(std::string_view in, std::u16string* out, std::size_t* errorOffset = nullptr) {
    out->clear();
    out->reserve(in.size());
    std::size_t offset = 0;
    const bool ok = detail::WalkUtf8(in, &offset, [out](char16_t unit) { out->push_back(unit); });
    if (!ok && errorOffset != nullptr) *errorOffset = offset;
    return ok;
}

// UTF-8 to UTF-16 for text known to be valid (literals, arguments); a bad
// sequence gives an empty result.
inline std::u16string Utf8ToUtf16(std::string_view in) {
    std::u16string out;
    if (!Utf8ToUtf16(in, &out)) out.clear();
    return out;
}

// Appends text to *out as UTF-8. Surrogate pairs combine; an unpaired
// surrogate is written as U+FFFD.
inline void AppendUtf8(std::u16string_view text, std::string* out) {
    out->reserve(out->size() + text.size());
    detail::ForEachCodePoint(text, [out](char32_t code) {
        if (code < 0x80) {
            out->push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (code >> 6)));
            out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (code >> 12)));
            out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (code >> 18)));
            out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    });
}

// UTF-16 to UTF-8, as AppendUtf8.
inline std::string Utf16ToUtf8(std::u16string_view in) {
    std::string out;
    AppendUtf8(in, &out);
    return out;
}

// Appends text to *out as UTF-16LE bytes, without a byte order mark; an
// unpaired surrogate is written as U+FFFD.
inline void AppendUtf16LE(std::u16string_view text, std::string* out) {
    out->reserve(out->size() + 2 * text.size());
    detail::ForEachCodePoint(text, [out](char32_t code) {
        if (code < 0x10000) {
            detail::AppendUnitLE(static_cast<char16_t>(code), out);
        } else {
            detail::AppendUnitLE(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)), out);
            detail::AppendUnitLE(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)), out);
        }
    });
}

// The encodings a document is written in.
enum class Encoding { Utf8, Utf16LE };

// The byte order mark that starts a UTF-16LE document.
inline constexpr std::string_view kUtf16LEMark("\xFF\xFE", 2);

// Appends text to *out in the encoding (no byte order mark).
inline void AppendEncoded(std::u16string_view text, Encoding encoding, std::string* out) {
    if (encoding == Encoding::Utf8) {
        AppendUtf8(text, out);
    } else {
        AppendUtf16LE(text, out);
    }
}

// ---------------------------------------------------------------------------
// Ranges

// Index-based iterator over a container that answers Count() and At(i).
template <class Owner, class Item>
class IndexIterator {
public:
    IndexIterator(Owner* owner, int32_t index) : owner_(owner), index_(index) {}
    Item* operator*() const { return At(owner_, index_); }
    IndexIterator& operator++() {
        ++index_;
        return *this;
    }
    bool operator==(const IndexIterator& other) const { return index_ == other.index_; }
    bool operator!=(const IndexIterator& other) const { return index_ != other.index_; }

private:
    static RZXMLElement* At(RZXMLElement* element, int32_t i) { return element->GetChild(i); }
    static RZXMLElement* At(RZXMLListElement* list, int32_t i) { return list->GetElement(i); }
    Owner* owner_;
    int32_t index_;
};

// The children of an element, in order; the count is taken when the range
// is made, so do not add or remove children while iterating.
class ChildRange {
public:
    explicit ChildRange(RZXMLElement* element)
        : element_(element), count_(element == nullptr ? 0 : element->GetChildCount()) {}
    IndexIterator<RZXMLElement, RZXMLElement> begin() const { return {element_, 0}; }
    IndexIterator<RZXMLElement, RZXMLElement> end() const { return {element_, count_}; }
    int32_t size() const { return count_; }

private:
    RZXMLElement* element_;
    int32_t count_;
};

// The elements of a result list, in list order.
class ItemRange {
public:
    explicit ItemRange(RZXMLListElement* list) : list_(list), count_(list == nullptr ? 0 : list->GetCount()) {}
    IndexIterator<RZXMLListElement, RZXMLElement> begin() const { return {list_, 0}; }
    IndexIterator<RZXMLListElement, RZXMLElement> end() const { return {list_, count_}; }
    int32_t size() const { return count_; }

private:
    RZXMLListElement* list_;
    int32_t count_;
};

// An attribute chain from its head, following the next members.
class AttributeRange {
public:
    class iterator {
    public:
        explicit iterator(RZXMLAttribute* at) : at_(at) {}
        RZXMLAttribute* operator*() const { return at_; }
        iterator& operator++() {
            at_ = at_->next;
            return *this;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }
        bool operator!=(const iterator& other) const { return at_ != other.at_; }

    private:
        RZXMLAttribute* at_;
    };
    explicit AttributeRange(RZXMLAttribute* first) : first_(first) {}
    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(nullptr); }

private:
    RZXMLAttribute* first_;
};

inline ChildRange Children(RZXMLElement* element) { return ChildRange(element); }
inline ItemRange Items(RZXMLListElement* list) { return ItemRange(list); }
inline AttributeRange Attributes(RZXMLAttribute* first) { return AttributeRange(first); }
inline AttributeRange Attributes(RZXMLTag* tag) { return AttributeRange(tag == nullptr ? nullptr : tag->firstAttribute); }
inline AttributeRange Attributes(RZXMLElement* element) {
    return Attributes(element == nullptr ? nullptr : element->tag);
}

// The first child of parent whose tag name is exactly name; null when there
// is none or parent is null.
inline RZXMLElement* FindChild(RZXMLElement* parent, std::u16string_view name) {
    for (RZXMLElement* child : Children(parent)) {
        if (child != nullptr && child->tag != nullptr && child->tag->name != nullptr && TagName(child) == name) {
            return child;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Writing and outline

// The element's text, sized by GetSerializedLength. Empty optional for a
// null element and for a text too long for 32-bit positions (its measure
// saturates), which would otherwise come out cut short.
inline std::optional<std::u16string> ToText(RZXMLElement* element) {
    if (element == nullptr) return std::nullopt;
    const int32_t length = element->GetSerializedLength();
    if (length < 0 || length >= kMaxOutputUnits) return std::nullopt;
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const int32_t written = element->ToString(&text[0]);
    if (written != length) return std::nullopt;
    text.resize(static_cast<std::size_t>(length));
    return text;
}

namespace detail {
inline std::size_t DecimalDigits(std::size_t n) {
    std::size_t digits = 1;
    while (n >= 10) n /= 10, ++digits;
    return digits;
}
}  // namespace detail

// Units that AppendOutline appends for element: each tagged element gives
// digits(depth) + name + a line feed; an element without a tag hides its
// subtree. The depth counts from the root of the whole tree (a root is 1).
// Walks with an explicit stack, so any depth is fine.
inline std::size_t OutlineLength(const RZXMLElement* element) {
    if (element == nullptr || element->tag == nullptr) return 0;
    std::size_t baseDepth = 1;
    for (const RZXMLElement* up = element->parent; up != nullptr; up = up->parent) ++baseDepth;
    // A frame for each element whose children are being counted, with the
    // digits of their depth; a child without children of its own is
    // counted without a frame.
    struct Frame {
        const RZXMLElement* element;
        int32_t next;
        std::size_t childDigits;
    };
    std::vector<Frame> stack;
    stack.push_back({element, 0, detail::DecimalDigits(baseDepth + 1)});
    std::size_t total = detail::DecimalDigits(baseDepth) + TagName(element).size() + 1;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.element->children == nullptr || frame.next >= frame.element->childCount) {
            stack.pop_back();
            continue;
        }
        const RZXMLElement* child = frame.element->children[frame.next++];
        if (child == nullptr || child->tag == nullptr) continue;
        total += frame.childDigits + TagName(child).size() + 1;
        if (child->children != nullptr && child->childCount > 0) {
            const std::size_t grandchildDigits = detail::DecimalDigits(baseDepth + stack.size() + 1);
            stack.push_back({child, 0, grandchildDigits});
        }
    }
    return total;
}

// The element's outline from AppendOutline, in a buffer of exactly the
// measured size plus the terminator.
inline std::u16string Outline(RZXMLElement* element) {
    const std::size_t length = OutlineLength(element);
    if (length == 0) return {};
    std::u16string text(length + 1, u'\0');
    element->AppendOutline(&text[0]);
    text.resize(length);
    return text;
}

// ---------------------------------------------------------------------------
// Documents: positions, bytes, encodings and files

enum class ParseStatus {
    Ok,           // the root element was read and closed
    Malformed,    // the parser refused the text; position tells where it stopped
    TooLarge,     // more than kMaxTextUnits units (or more bytes than can decode to them)
    HoldsNul,     // a NUL character: from Parse, position is its unit; from Load, see error
    NoMemory,     // no root element could be created
    FileError,    // a file could not be read (or written); error says why
    BadEncoding   // Load: the bytes are not UTF-8 or UTF-16 as accepted; error says where
};

// Why a document's bytes were not read, decoded or written.
struct DocumentError {
    ParseStatus status = ParseStatus::Ok;       // FileError, BadEncoding, HoldsNul or TooLarge
    std::string message;                        // plain words, without the file's name
    std::size_t byteOffset = std::string::npos;  // the offending byte, for BadEncoding and HoldsNul
};

// A place in a text for people: line and column from 1.
struct LineColumn {
    std::size_t line = 1;
    std::size_t column = 1;  // in characters: a surrogate pair is one
};

// Line and column of the unit at index (a position the parser reported);
// an index at or past the end gives the place just after the last character.
// Lines end at each line feed.
inline LineColumn Locate(std::u16string_view text, std::size_t index) {
    LineColumn at;
    if (index > text.size()) index = text.size();
    for (std::size_t i = 0; i < index; ++i) {
        const char16_t c = text[i];
        if (c == u'\n') {
            ++at.line;
            at.column = 1;
        } else if (!(c >= 0xDC00 && c <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF)) {
            ++at.column;
        }
    }
    return at;
}

// The index of the first unit after the root element (rootEnd is the
// position a successful parse left, on the root's last unit) that is not
// white space, a comment or a processing instruction; npos when there is
// none. The parser stops at the root's end, so such content is never read.
inline std::size_t FindContentAfterRoot(std::u16string_view text, std::size_t rootEnd) {
    constexpr std::size_t npos = std::u16string_view::npos;
    std::size_t i = rootEnd + 1;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            ++i;
        } else if (text.substr(i, 4) == u"<!--") {
            const std::size_t end = text.find(u"-->", i + 4);
            if (end == npos) return i;
            i = end + 3;
        } else if (text.substr(i, 2) == u"<?") {
            const std::size_t end = text.find(u"?>", i + 2);
            if (end == npos) return i;
            i = end + 2;
        } else {
            return i;
        }
    }
    return npos;
}

// The most bytes that can decode to maxUnits units: three UTF-8 bytes per
// unit at worst, plus a byte order mark.
constexpr std::size_t MaxBytesFor(std::size_t maxUnits) { return maxUnits * 3 + 3; }

namespace detail {
inline bool Fail(DocumentError* error, ParseStatus status, std::string message,
                 std::size_t byteOffset = std::string::npos) {
    if (error != nullptr) {
        error->status = status;
        error->message = std::move(message);
        error->byteOffset = byteOffset;
    }
    return false;
}

inline bool FailAt(DocumentError* error, ParseStatus status, const char* what, std::size_t byteOffset) {
    return Fail(error, status, std::string(what) + " at byte offset " + std::to_string(byteOffset), byteOffset);
}

inline bool FailTooLarge(DocumentError* error, std::size_t maxUnits) {
    return Fail(error, ParseStatus::TooLarge,
                "the document is too large: more than " + std::to_string(maxUnits) +
                    " UTF-16 units do not fit 32-bit positions");
}

// UTF-8 after skip bytes (a byte order mark). Validates and counts first,
// so a text that cannot be parsed is never converted.
inline bool DecodeUtf8Document(std::string_view bytes, std::size_t skip, std::size_t maxUnits, std::u16string* text,
                               DocumentError* error) {
    const std::string_view body = bytes.substr(skip);
    std::size_t units = 0;
    std::size_t offset = 0;
    if (!WalkUtf8(body, &offset, [&units](char16_t) { ++units; })) {
        return FailAt(error, ParseStatus::BadEncoding, "invalid UTF-8", skip + offset);
    }
    const std::size_t nul = body.find('\0');
    if (nul != std::string_view::npos) return FailAt(error, ParseStatus::HoldsNul, "a NUL character", skip + nul);
    if (units > maxUnits) return FailTooLarge(error, maxUnits);
    text->clear();
    text->reserve(units);
    WalkUtf8(body, &offset, [text](char16_t unit) { text->push_back(unit); });
    return true;
}

// UTF-16 after its two-byte byte order mark.
inline bool DecodeUtf16Document(std::string_view bytes, bool bigEndian, std::size_t maxUnits, std::u16string* text,
                                DocumentError* error) {
    const std::size_t payload = bytes.size() - 2;
    if (payload % 2 != 0) {
        return FailAt(error, ParseStatus::BadEncoding, "truncated UTF-16: the last code unit is cut off",
                      bytes.size() - 1);
    }
    if (payload / 2 > maxUnits) return FailTooLarge(error, maxUnits);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    auto unitAt = [&](std::size_t at) {
        return bigEndian ? static_cast<char16_t>(data[at] << 8 | data[at + 1])
                         : static_cast<char16_t>(data[at + 1] << 8 | data[at]);
    };
    // Validate the pairs and refuse NUL before converting, reporting the
    // unit's byte offset.
    for (std::size_t at = 2; at < bytes.size(); at += 2) {
        const char16_t unit = unitAt(at);
        if (unit == 0) return FailAt(error, ParseStatus::HoldsNul, "a NUL character", at);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (at + 2 < bytes.size() && unitAt(at + 2) >= 0xDC00 && unitAt(at + 2) <= 0xDFFF) {
                at += 2;
                continue;
            }
            return FailAt(error, ParseStatus::BadEncoding, "invalid UTF-16: a high surrogate without its low half",
                          at);
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return FailAt(error, ParseStatus::BadEncoding, "invalid UTF-16: a low surrogate without its high half",
                          at);
        }
    }
    text->clear();
    text->reserve(payload / 2);
    for (std::size_t at = 2; at < bytes.size(); at += 2) text->push_back(unitAt(at));
    return true;
}

inline bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}
}  // namespace detail

// Decodes a document's bytes to the UTF-16 text the library reads: UTF-8
// with or without a byte order mark, or UTF-16LE or UTF-16BE with one.
// Refuses UTF-32, UTF-16 without a byte order mark, invalid sequences and
// NUL characters (with the byte offset), and texts of more than maxUnits
// units. False, with *error filled when given, on failure.
inline bool DecodeDocument(std::string_view bytes, std::u16string* text, DocumentError* error = nullptr,
                           std::size_t maxUnits = kMaxTextUnits) {
    using detail::StartsWith;
    if (StartsWith(bytes, std::string_view("\xFF\xFE\0\0", 4)) || StartsWith(bytes, std::string_view("\0\0\xFE\xFF", 4))) {
        return detail::Fail(error, ParseStatus::BadEncoding,
                            "UTF-32 is not supported; convert the document to UTF-8 or UTF-16", 0);
    }
    if (StartsWith(bytes, "\xFF\xFE")) return detail::DecodeUtf16Document(bytes, false, maxUnits, text, error);
    if (StartsWith(bytes, "\xFE\xFF")) return detail::DecodeUtf16Document(bytes, true, maxUnits, text, error);
    if (StartsWith(bytes, "\xEF\xBB\xBF")) return detail::DecodeUtf8Document(bytes, 3, maxUnits, text, error);
    if (bytes.size() >= 2 && (bytes[0] == 0) != (bytes[1] == 0)) {
        return detail::Fail(error, ParseStatus::BadEncoding,
                            std::string("the document looks like UTF-16") + (bytes[0] == 0 ? "BE" : "LE") +
                                " without a byte order mark; add one (FEFF) or convert it to UTF-8",
                            0);
    }
    return detail::DecodeUtf8Document(bytes, 0, maxUnits, text, error);
}

#ifdef RZXML_HPP_POSIX_FILES
// Reads every byte from the open descriptor fd (which stays open). Refuses,
// without reading, a regular file longer than maxBytes, and stops reading a
// stream once it passes maxBytes. False, with *error filled when given
// (status FileError or TooLarge), on failure.
inline bool ReadDescriptor(int fd, std::string* bytes, DocumentError* error = nullptr,
                           std::size_t maxBytes = MaxBytesFor(kMaxTextUnits)) {
    const auto tooLarge = [&](const std::string& size) {
        return detail::Fail(error, ParseStatus::TooLarge,
                            "the document is too large: " + size + " bytes cannot fit 32-bit positions");
    };
    struct stat info {};
    if (fstat(fd, &info) != 0) return detail::Fail(error, ParseStatus::FileError, std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return detail::Fail(error, ParseStatus::FileError, "is a directory");
    bytes->clear();
    if (S_ISREG(info.st_mode)) {
        if (static_cast<unsigned long long>(info.st_size) > maxBytes) return tooLarge(std::to_string(info.st_size));
        bytes->reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return detail::Fail(error, ParseStatus::FileError, std::strerror(errno));
        }
        if (bytes->size() + static_cast<std::size_t>(got) > maxBytes) {
            return tooLarge("more than " + std::to_string(maxBytes));
        }
        bytes->append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

// Reads every byte of the file at path, as ReadDescriptor.
inline bool ReadFile(const char* path, std::string* bytes, DocumentError* error = nullptr,
                     std::size_t maxBytes = MaxBytesFor(kMaxTextUnits)) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return detail::Fail(error, ParseStatus::FileError, std::strerror(errno));
    const bool ok = ReadDescriptor(fd, bytes, error, maxBytes);
    close(fd);
    return ok;
}
#endif

// Writes bytes to the file at path, replacing what it held. False, with
// *error filled when given (status FileError), when the file cannot be
// opened or written.
inline bool WriteFile(const char* path, std::string_view bytes, DocumentError* error = nullptr) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return detail::Fail(error, ParseStatus::FileError, std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        return detail::Fail(error, ParseStatus::FileError, std::strerror(written ? errno : writeError));
    }
    return true;
}

// The element's markup in the encoding, a UTF-16LE one after its byte
// order mark. Empty optional for a null element or a text too long to
// write (as ToText).
inline std::optional<std::string> ToBytes(RZXMLElement* element, Encoding encoding = Encoding::Utf8) {
    std::optional<std::u16string> text = ToText(element);
    if (!text) return std::nullopt;
    std::string bytes;
    if (encoding == Encoding::Utf16LE) bytes.append(kUtf16LEMark);
    AppendEncoded(*text, encoding, &bytes);
    return bytes;
}

// The element's markup as UTF-8.
inline std::optional<std::string> ToUtf8(RZXMLElement* element) { return ToBytes(element, Encoding::Utf8); }

// Writes the element's markup to the file at path. False, with *error
// filled when given, for a null element, a text too long to write, or a
// file that cannot be written.
inline bool SaveFile(RZXMLElement* element, const char* path, DocumentError* error = nullptr,
                     Encoding encoding = Encoding::Utf8) {
    std::optional<std::string> bytes = ToBytes(element, encoding);
    if (!bytes) {
        return detail::Fail(error, ParseStatus::TooLarge,
                            element == nullptr ? "there is no element to write" : "the text is too large to write");
    }
    return WriteFile(path, *bytes, error);
}

// ---------------------------------------------------------------------------
// The library: the table, factories and parsing

struct ParseResult {
    ElementPtr root;     // the tree, or whatever the parser built before it stopped
    ParseStatus status = ParseStatus::NoMemory;
    int32_t position = 0;  // success: the root's last unit; failure: where the parser stopped
    // After a success: the first unit after the root that is not white space,
    // a comment or a processing instruction (say, a second root), which the
    // parser never reads; npos when there is none.
    std::size_t contentAfterRoot = std::u16string_view::npos;
    // Line and column of position after Malformed, of contentAfterRoot after a
    // success that has some; line 1, column 1 otherwise.
    LineColumn location;
    // What went wrong before parsing, from the Load functions.
    DocumentError error;

    explicit operator bool() const { return status == ParseStatus::Ok; }
    bool HasContentAfterRoot() const { return contentAfterRoot != std::u16string_view::npos; }
};

class Library {
public:
    // A library over a table the host filled; check Valid().
    explicit Library(const Api& api) : api_(api) {}
    // The linked library.
    static Library Linked() { return Library(LinkedApi()); }

#ifdef RZXML_HPP_DLOPEN
    // Opens a shared object and looks up the nine exports. On failure the
    // result is not Valid() and *error (when given) says why.
    static Library Open(const char* path, std::string* error = nullptr) {
        Library library{Api()};
        void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            if (error != nullptr) {
                const char* reason = dlerror();
                *error = reason != nullptr ? reason : "cannot open library";
            }
            return library;
        }
        library.handle_ = handle;
        Api& api = library.api_;
        const char* missing = nullptr;
        auto find = [&](auto& slot, const char* name) {
            void* symbol = dlsym(handle, name);
            if (symbol == nullptr && missing == nullptr) missing = name;
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(symbol);
        };
        find(api.CheckVersion, "CheckVersion");
        find(api.CreateRZXMLAttribute, "CreateRZXMLAttribute");
        find(api.CreateRZXMLElement, "CreateRZXMLElement");
        find(api.CreateRZXMLListElement, "CreateRZXMLListElement");
        find(api.CreateRZXMLTag, "CreateRZXMLTag");
        find(api.DeleteRZXMLAttribute, "DeleteRZXMLAttribute");
        find(api.DeleteRZXMLElement, "DeleteRZXMLElement");
        find(api.DeleteRZXMLListElement, "DeleteRZXMLListElement");
        find(api.DeleteRZXMLTag, "DeleteRZXMLTag");
        if (missing != nullptr && error != nullptr) *error = std::string(path) + " has no export " + missing;
        return library;
    }
#endif

    Library(Library&& other) noexcept : api_(other.api_), handle_(std::exchange(other.handle_, nullptr)) {
        other.api_ = Api();
    }
    Library& operator=(Library&& other) noexcept {
        if (this != &other) {
            Close();
            api_ = std::exchange(other.api_, Api());
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library() { Close(); }

    // Every export is there.
    bool Valid() const { return api_.Complete(); }
    const Api& api() const { return api_; }

    // The library serves the interface version this header was built with.
    bool CheckVersion() const { return Valid() && api_.CheckVersion(RZXML_INTERFACE_VERSION) == 1; }

    ElementPtr NewElement(const RZXMLElement* source = nullptr) const {
        return ElementPtr(api_.CreateRZXMLElement(source), Release{api_.DeleteRZXMLElement});
    }
    ListPtr NewList() const { return ListPtr(api_.CreateRZXMLListElement(), Release{api_.DeleteRZXMLListElement}); }
    TagPtr NewTag() const { return TagPtr(api_.CreateRZXMLTag(), Release{api_.DeleteRZXMLTag}); }
    AttributePtr NewAttribute() const {
        return AttributePtr(api_.CreateRZXMLAttribute(), Release{api_.DeleteRZXMLAttribute});
    }

    // Takes ownership of an object that nothing else owns (say, a tag taken
    // back from an element with element->tag = nullptr).
    ElementPtr Own(RZXMLElement* element) const { return ElementPtr(element, Release{api_.DeleteRZXMLElement}); }
    TagPtr Own(RZXMLTag* tag) const { return TagPtr(tag, Release{api_.DeleteRZXMLTag}); }
    AttributePtr Own(RZXMLAttribute* attribute) const {
        return AttributePtr(attribute, Release{api_.DeleteRZXMLAttribute});
    }
    ListPtr Own(RZXMLListElement* list) const { return ListPtr(list, Release{api_.DeleteRZXMLListElement}); }

    // Parses a whole document from text[0 .. length), which must be followed
    // by a NUL unit (a std::u16string's c_str() is). No copy is made.
    ParseResult ParseTerminated(const WideChar* text, std::size_t length) const {
        ParseResult result;
        if (length > kMaxTextUnits) {
            result.status = ParseStatus::TooLarge;
            return result;
        }
        for (std::size_t i = 0; i < length; ++i) {
            if (text[i] == u'\0') {
                result.status = ParseStatus::HoldsNul;
                result.position = static_cast<int32_t>(i);
                return result;
            }
        }
        result.root = NewElement();
        if (!result.root) return result;
        int32_t position = 0;
        const bool ok = result.root->Parse(text, &position, static_cast<int32_t>(length));
        result.status = ok ? ParseStatus::Ok : ParseStatus::Malformed;
        result.position = position;
        const std::u16string_view view(text, length);
        if (ok) {
            result.contentAfterRoot = FindContentAfterRoot(view, static_cast<std::size_t>(position));
            if (result.HasContentAfterRoot()) result.location = Locate(view, result.contentAfterRoot);
        } else {
            result.location = Locate(view, position < 0 ? 0 : static_cast<std::size_t>(position));
        }
        return result;
    }

    // The same for any view; the text is copied once to terminate it.
    ParseResult Parse(std::u16string_view text) const {
        if (text.size() > kMaxTextUnits) {
            ParseResult result;
            result.status = ParseStatus::TooLarge;
            return result;
        }
        const std::u16string terminated(text);
        return ParseTerminated(terminated.c_str(), terminated.size());
    }

    // Decodes a document's bytes (DecodeDocument's encodings) and parses the
    // text. Positions count units of the decoded text, which *text keeps
    // when given.
    ParseResult Load(std::string_view bytes, std::u16string* text = nullptr) const {
        std::u16string decoded;
        std::u16string& kept = text != nullptr ? *text : decoded;
        ParseResult result;
        if (!DecodeDocument(bytes, &kept, &result.error)) {
            result.status = result.error.status;
            return result;
        }
        return ParseTerminated(kept.c_str(), kept.size());
    }

#ifdef RZXML_HPP_POSIX_FILES
    // Reads the file at path and loads it as Load does. The bytes are
    // released before the parse, so they and the tree never take memory
    // together.
    ParseResult LoadFile(const char* path, std::u16string* text = nullptr) const {
        std::u16string decoded;
        std::u16string& kept = text != nullptr ? *text : decoded;
        ParseResult result;
        {
            std::string bytes;
            if (!ReadFile(path, &bytes, &result.error) || !DecodeDocument(bytes, &kept, &result.error)) {
                result.status = result.error.status;
                return result;
            }
        }
        return ParseTerminated(kept.c_str(), kept.size());
    }
#endif

    // Appends a new last child of parent with a tag named name; the child,
    // or null (nothing changed) for a null parent, an empty name or one
    // holding a NUL, or when memory runs out. The name is stored as given.
    RZXMLElement* AppendChild(RZXMLElement* parent, std::u16string_view name) const {
        if (parent == nullptr) return nullptr;
        TagPtr tag = NewNamedTag(name);
        if (!tag) return nullptr;
        RZXMLElement* child = parent->AppendChildCopy(nullptr);
        if (child == nullptr) return nullptr;
        child->tag = tag.release();
        return child;
    }

    // A new element with a tag named name, for the root of a new tree; empty
    // for an empty name or one holding a NUL, or when memory runs out.
    ElementPtr NewRoot(std::u16string_view name) const {
        TagPtr tag = NewNamedTag(name);
        if (!tag) return Own(static_cast<RZXMLElement*>(nullptr));
        ElementPtr element = NewElement();
        if (element) element->tag = tag.release();
        return element;
    }

    // Gives element the attribute name with value, making its tag when it has
    // none. The library's rule applies: an attribute whose name matches
    // ignoring ASCII case takes the value, otherwise the pair is appended.
    // False (nothing changed) for a null element, an empty name, a name or
    // value holding a NUL, or when memory runs out.
    bool SetAttribute(RZXMLElement* element, std::u16string_view name, std::u16string_view value) const {
        constexpr std::size_t npos = std::u16string_view::npos;
        if (element == nullptr || name.empty() || name.find(u'\0') != npos || value.find(u'\0') != npos) {
            return false;
        }
        const std::u16string terminatedName(name);
        const std::u16string terminatedValue(value);
        if (element->tag != nullptr) return element->tag->SetAttribute(terminatedName.c_str(), terminatedValue.c_str());
        TagPtr tag = NewTag();
        if (!tag || !tag->SetAttribute(terminatedName.c_str(), terminatedValue.c_str())) return false;
        element->tag = tag.release();
        return true;
    }

private:
    TagPtr NewNamedTag(std::u16string_view name) const {
        if (name.empty() || name.find(u'\0') != std::u16string_view::npos) return Own(static_cast<RZXMLTag*>(nullptr));
        TagPtr tag = NewTag();
        if (!tag) return tag;
        tag->SetName(std::u16string(name).c_str());
        if (tag->name == nullptr) tag.reset();  // without memory SetName keeps the old, missing name
        return tag;
    }

    void Close() {
#ifdef RZXML_HPP_DLOPEN
        if (handle_ != nullptr) dlclose(handle_);
#endif
        handle_ = nullptr;
    }

    Api api_;
    void* handle_ = nullptr;
};


// ---------------------------------------------------------------------------
// Checking conditions and tag patterns
//
// Select and Refine answer a condition they cannot parse with a bare false,
// the answer they also give when nothing matched. CheckCondition and
// CheckPattern apply the library's own rules to say whether the library
// takes the text and, when it does not, where and why, in the manner of
// pugixml's xpath_parse_result.

// How the library classifies a condition by its leading keyword.
enum class ConditionForm {
    Attribute,  // "attrib." and at least one unit more
    BodyText,   // "body.text" and an operator's first unit
    Value,      // "value" and an operator's first unit: read as no condition
    None        // anything else: no condition, Select goes by tag name alone
};

// Which operation the condition is for: Refine takes attribute conditions
// only.
enum class ConditionUse { Select, Refine };

struct SyntaxCheck {
    bool ok = true;              // the library takes the text
    std::size_t offset = 0;      // not ok: the unit where the text breaks the rule
    const char* reason = "";     // not ok: the rule, in plain words
    ConditionForm form = ConditionForm::None;  // conditions only
    // Units the library reads; the ones after, up to the end, it ignores
    // (the REST after a condition's closing apostrophe). A form of Value or
    // None reads nothing.
    std::size_t end = 0;
    explicit operator bool() const { return ok; }
};

namespace detail {

constexpr std::u16string_view kAttribKeyword = u"attrib.";
constexpr std::u16string_view kBodyTextKeyword = u"body.text";
constexpr std::u16string_view kValueKeyword = u"value";

inline bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

inline bool IsOperatorStart(char16_t unit) { return unit == u'=' || unit == u'<' || unit == u'>'; }

inline SyntaxCheck Refused(std::size_t offset, const char* reason, ConditionForm form = ConditionForm::None) {
    SyntaxCheck check;
    check.ok = false;
    check.offset = offset;
    check.reason = reason;
    check.form = form;
    return check;
}

// The pattern classes of the selection: a star is a wildcard unless the
// unit before it is a backslash.
enum class PatternClass { Invalid, Wildcard, Escaped, Plain, EscapedWildcard };

inline PatternClass ClassifyPattern(std::u16string_view pattern) {
    bool wildcard = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'*' && (i == 0 || pattern[i - 1] != u'\\')) wildcard = true;
    }
    if (pattern.find(u'\\') != std::u16string_view::npos) {
        return wildcard ? PatternClass::EscapedWildcard : PatternClass::Escaped;
    }
    if (wildcard) return PatternClass::Wildcard;
    return pattern.find(u'\'') != std::u16string_view::npos ? PatternClass::Invalid : PatternClass::Plain;
}

// Units of the operator and its apostrophe at text; 0 when there is none.
inline std::size_t OperatorWidth(std::u16string_view text) {
    for (std::u16string_view op : {u">='", u"<='", u"<>'"}) {
        if (StartsWith(text, op)) return 3;
    }
    for (std::u16string_view op : {u"='", u">'", u"<'"}) {
        if (StartsWith(text, op)) return 2;
    }
    return 0;
}

// OP "'" VALUE "'" from index start of condition: sets *value and the end.
inline SyntaxCheck CheckComparison(std::u16string_view condition, std::size_t start, ConditionForm form,
                                   std::u16string_view* value) {
    const std::size_t width = OperatorWidth(condition.substr(start));
    if (width == 0) {
        return Refused(start, "expected an operator (=, >, <, >=, <=, <>) followed by an apostrophe", form);
    }
    const std::size_t valueStart = start + width;
    if (valueStart < condition.size() && condition[valueStart] == u'\'') {
        return Refused(valueStart, "the value between the apostrophes is empty", form);
    }
    const std::size_t close = condition.find(u'\'', valueStart);
    if (close == std::u16string_view::npos) {
        return Refused(condition.size(), "the value has no closing apostrophe", form);
    }
    *value = condition.substr(valueStart, close - valueStart);
    SyntaxCheck check;
    check.form = form;
    check.end = close + 1;
    return check;
}

inline SyntaxCheck CheckAttributeCondition(std::u16string_view condition) {
    constexpr ConditionForm form = ConditionForm::Attribute;
    const std::size_t nameStart = kAttribKeyword.size();
    if (condition[nameStart] == u'.') return Refused(nameStart, "the attribute name is empty", form);
    const std::size_t dot = condition.find(u'.', nameStart);
    const std::u16string_view name = condition.substr(nameStart, dot - nameStart);
    std::u16string_view value;
    SyntaxCheck check;
    check.form = form;
    check.end = condition.size();
    if (dot != std::u16string_view::npos) {
        const std::size_t part = dot + 1;
        const std::u16string_view rest = condition.substr(part);
        if (!(StartsWith(rest, kValueKeyword) && rest.size() > kValueKeyword.size() &&
              IsOperatorStart(rest[kValueKeyword.size()]))) {
            if (rest.find(u".value") != std::u16string_view::npos) {
                return Refused(dot, "an attribute name cannot hold a full stop", form);
            }
            return Refused(part, "expected value and an operator after the attribute name", form);
        }
        check = CheckComparison(condition, part + kValueKeyword.size(), form, &value);
        if (!check.ok) return check;
    }
    const PatternClass nameClass = ClassifyPattern(name);
    if (nameClass == PatternClass::Invalid) {
        return Refused(nameStart + name.find(u'\''),
                       "the attribute name holds an apostrophe; a value test is written attrib.NAME.value='VALUE'",
                       form);
    }
    if (nameClass == PatternClass::Wildcard && ClassifyPattern(value) == PatternClass::Wildcard) {
        return Refused(nameStart, "the attribute name and the value cannot both hold a wildcard *", form);
    }
    return check;
}

// The form the library gives a condition by its leading keyword.
inline ConditionForm ClassifyCondition(std::u16string_view condition) {
    if (condition.size() > kValueKeyword.size() && StartsWith(condition, kValueKeyword)) {
        return IsOperatorStart(condition[kValueKeyword.size()]) ? ConditionForm::Value : ConditionForm::None;
    }
    if (condition.size() <= kAttribKeyword.size()) return ConditionForm::None;
    if (condition.size() > kBodyTextKeyword.size() && StartsWith(condition, kBodyTextKeyword)) {
        return IsOperatorStart(condition[kBodyTextKeyword.size()]) ? ConditionForm::BodyText : ConditionForm::None;
    }
    return StartsWith(condition, kAttribKeyword) ? ConditionForm::Attribute : ConditionForm::None;
}

}  // namespace detail

// Whether Select (or Refine) takes condition. A condition of form Value or
// None is taken and reads nothing: Select then goes by tag name alone, and
// Refine refuses it. The condition must hold no NUL unit (the library
// reads it to its terminator).
inline SyntaxCheck CheckCondition(std::u16string_view condition, ConditionUse use = ConditionUse::Select) {
    const ConditionForm form = detail::ClassifyCondition(condition);
    switch (form) {
        case ConditionForm::Attribute:
            return detail::CheckAttributeCondition(condition);
        case ConditionForm::BodyText: {
            if (use == ConditionUse::Refine) {
                return detail::Refused(0, "refining takes only attribute conditions (attrib.NAME...)", form);
            }
            std::u16string_view value;
            return detail::CheckComparison(condition, detail::kBodyTextKeyword.size(), form, &value);
        }
        case ConditionForm::Value:
        case ConditionForm::None:
            break;
    }
    if (use == ConditionUse::Refine) {
        return detail::Refused(0, "refining takes only attribute conditions (attrib.NAME...)", form);
    }
    SyntaxCheck check;
    check.form = form;
    return check;
}

// Whether a tag pattern can match a tag name: an apostrophe needs a
// backslash or a wildcard in the pattern, and a pattern escaped throughout
// that ends in a lone backslash matches nothing.
inline SyntaxCheck CheckPattern(std::u16string_view pattern) {
    const detail::PatternClass patternClass = detail::ClassifyPattern(pattern);
    if (patternClass == detail::PatternClass::Invalid) {
        return detail::Refused(pattern.find(u'\''),
                               "an apostrophe in a tag pattern needs a backslash before it (\\')");
    }
    if (patternClass == detail::PatternClass::Escaped) {
        std::size_t i = 0;
        while (i < pattern.size()) i += pattern[i] == u'\\' ? 2 : 1;
        if (i > pattern.size()) {
            return detail::Refused(pattern.size() - 1, "a backslash at the end of a pattern escapes nothing");
        }
    }
    SyntaxCheck check;
    check.end = pattern.size();
    return check;
}

}  // namespace rzxml

#endif  // RZXML_HPP
