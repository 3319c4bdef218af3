// rzxml/library.hpp: rzxml::Library, the exports linked or opened at run
// time, with the factories, parsing and loading, and building by name.
#ifndef RZXML_LIBRARY_HPP
#define RZXML_LIBRARY_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "../rzxml.h"
#include "api.hpp"
#include "document.hpp"
#include "parse_failure.hpp"
#include "result.hpp"

#if defined(__has_include)
#if __has_include(<dlfcn.h>)
#include <dlfcn.h>
#define RZXML_HPP_DLOPEN 1
#endif
#endif

namespace rzxml {

// What a parse or a load gives: the tree, and the Result (status, offset,
// Description()) of the attempt. offset is the place of a failure in what the
// call was given: a unit of the text for Parse and ParseTerminated, a byte
// for Load and LoadFile.
struct ParseResult : Result {
    ParseResult() { status = Status::NoMemory; }

    ElementPtr root;     // the tree, or whatever the parser built before it stopped
    int32_t position = 0;  // success: the root's last unit; Malformed: where the parser stopped
    // After a success: the first unit after the root that is not white space,
    // a comment or a processing instruction (say, a second root), which the
    // parser never reads; npos when there is none.
    std::size_t contentAfterRoot = std::u16string_view::npos;
    // Line and column of the failure after Malformed, of contentAfterRoot
    // after a success that has some; line 1, column 1 otherwise.
    LineColumn location;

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
    // result is not Valid() and *error (when given) says why, with status
    // LibraryError.
    static Library Open(const char* path, Result* error = nullptr) {
        Library library{Api()};
        void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* reason = dlerror();
            detail::Fail(error, Status::LibraryError, reason != nullptr ? reason : "cannot open library");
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
        if (missing != nullptr) detail::Fail(error, Status::LibraryError, std::string(path) + " has no export " + missing);
        return library;
    }

    // The same, the reason as a bare string.
    [[deprecated("use Open(path, Result*)")]] static Library Open(const char* path, std::string* error) {
        Result result;
        Library library = Open(path, &result);
        if (error != nullptr && !result) *error = result.description;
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
            detail::FailTooLarge(&result, kMaxTextUnits);
            return result;
        }
        const std::u16string_view view(text, length);
        const std::size_t nul = view.find(u'\0');
        if (nul != std::u16string_view::npos) {
            detail::Fail(&result, Status::HoldsNul, "a NUL character, which the library cannot read", nul);
            result.position = static_cast<int32_t>(nul);
            result.location = Locate(view, nul);
            return result;
        }
        result.root = NewElement();
        if (!result.root) {
            detail::Fail(&result, Status::NoMemory, "out of memory");
            return result;
        }
        int32_t position = 0;
        const bool ok = result.root->Parse(text, &position, static_cast<int32_t>(length));
        result.position = position;
        if (ok) {
            result.status = Status::Ok;
            result.contentAfterRoot = FindContentAfterRoot(view, static_cast<std::size_t>(position));
            if (result.HasContentAfterRoot()) result.location = Locate(view, result.contentAfterRoot);
        } else {
            detail::Fail(&result, Status::Malformed, "", position < 0 ? 0 : static_cast<std::size_t>(position));
            DescribeParseFailure(view, &result);
            result.location = Locate(view, result.offset);
        }
        return result;
    }

    // The same for any view; the text is copied once to terminate it.
    ParseResult Parse(std::u16string_view text) const {
        if (text.size() > kMaxTextUnits) {
            ParseResult result;
            detail::FailTooLarge(&result, kMaxTextUnits);
            return result;
        }
        const std::u16string terminated(text);
        return ParseTerminated(terminated.c_str(), terminated.size());
    }

    // Decodes a document's bytes (DecodeDocument's encodings) and parses the
    // text. position and contentAfterRoot count units of the decoded text,
    // which *text keeps when given; offset counts bytes.
    ParseResult Load(std::string_view bytes, std::u16string* text = nullptr) const {
        std::u16string decoded;
        std::u16string& kept = text != nullptr ? *text : decoded;
        ParseResult result;
        if (!DecodeDocument(bytes, &kept, &result)) return result;
        result = ParseTerminated(kept.c_str(), kept.size());
        detail::UnitOffsetToBytes(bytes, kept, &result);
        return result;
    }

#ifdef RZXML_HPP_POSIX_FILES
    // Reads the file at path and loads it as Load does. A UTF-8 file is
    // read straight into the text's room and decoded where it lies
    // (ReadDocument), so the file's bytes take no memory of their own.
    ParseResult LoadFile(const char* path, std::u16string* text = nullptr) const {
        std::u16string decoded;
        std::u16string& kept = text != nullptr ? *text : decoded;
        ParseResult result;
        std::string head;
        if (!detail::ReadDocumentKeepingHead(path, &kept, &result, kMaxTextUnits, &head)) return result;
        result = ParseTerminated(kept.c_str(), kept.size());
        detail::UnitOffsetToBytes(head, kept, &result);
        return result;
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

}  // namespace rzxml

#endif  // RZXML_LIBRARY_HPP
