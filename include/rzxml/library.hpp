// rzxml/library.hpp: rzxml::Library, the exports linked or opened at run
// time, with the factories, parsing and loading.
#ifndef RZXML_LIBRARY_HPP
#define RZXML_LIBRARY_HPP

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "../rzxml.h"
#include "api.hpp"
#include "document.hpp"
#include "platform.hpp"
#include "parallel_decode.hpp"
#include "parallel_parse.hpp"
#include "parse_failure.hpp"
#include "result.hpp"
#include "unicode.hpp"

namespace rzxml {

// What a parse or a load gives: the tree, and the Result (status, offset,
// Description()) of the attempt. offset is the place of a failure in what the
// call was given: a unit of the text for Parse and ParseTerminated, a byte
// for Load and LoadFile.
struct ParseResult : Result {
    ParseResult() { status = Status::NoMemory; }

    ElementPtr root;       // the tree, or whatever the parser built before it stopped
    int32_t position = 0;  // success: the root's last unit; Malformed: where the parser stopped
    // After a success: the first unit after the root that is not white space,
    // a comment or a processing instruction (say, a second root), which the
    // parser never reads; npos when there is none.
    std::size_t contentAfterRoot = std::u16string_view::npos;
    // Line and column of contentAfterRoot after a success that has some,
    // and of any failure that has a place (the same as line and column);
    // line 1, column 1 otherwise.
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
        std::string reason;
        void* handle = detail::OpenShared(path, &reason);
        if (handle == nullptr) {
            detail::Fail(error, Status::LibraryError, reason);
            return library;
        }
        library.handle_ = std::shared_ptr<void>(handle, &detail::CloseShared);
        Api& api = library.api_;
        const char* missing = nullptr;
        auto find = [&](auto& slot, const char* name) {
            void* symbol = detail::FindShared(handle, name);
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
        if (missing != nullptr)
            detail::Fail(error, Status::LibraryError, std::string(path) + " has no export " + missing);
        return library;
    }

#if defined(_WIN32)
    // On Windows, by a UTF-16 path as well (the one above is UTF-8).
    static Library Open(const wchar_t* path, Result* error = nullptr) {
        return Open(Utf16ToUtf8(reinterpret_cast<const char16_t*>(path)).c_str(), error);
    }
#endif

    // The same, the reason as a bare string.
    [[deprecated("use Open(path, Result*)")]] static Library Open(const char* path, std::string* error) {
        Result result;
        Library library = Open(path, &result);
        if (error != nullptr && !result) *error = result.description;
        return library;
    }
#endif

    // Copies share the opened shared object, which closes with the last of
    // them (and of the Documents made from them). A moved-from Library is
    // empty: not Valid(), its table cleared.
    Library(const Library&) = default;
    Library& operator=(const Library&) = default;
    Library(Library&& other) noexcept : api_(std::exchange(other.api_, Api())), handle_(std::move(other.handle_)) {}
    Library& operator=(Library&& other) noexcept {
        if (this != &other) {
            api_ = std::exchange(other.api_, Api());
            handle_ = std::move(other.handle_);
        }
        return *this;
    }
    ~Library() = default;

    // Every export is there.
    bool Valid() const { return api_.Complete(); }
    const Api& api() const { return api_; }

    // The library serves the interface version this header was built with.
    bool CheckVersion() const { return Valid() && api_.CheckVersion(RZXML_INTERFACE_VERSION) == 1; }

    ElementPtr NewElement(const RZXMLElement* source = nullptr) const {
        return ElementPtr(api_.CreateRZXMLElement(source), Release{api_.DeleteRZXMLElement});
    }
    // A deep copy of source, a tree of its own.
    ElementPtr NewElement(const ElementPtr& source) const { return NewElement(source.get()); }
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
    // by a NUL unit (a std::u16string's c_str() is). No copy is made. With
    // parallel's threads, a long text is read on that many threads into the
    // tree one Parse gives (parallel_parse.hpp).
    ParseResult ParseTerminated(const WideChar* text, std::size_t length,
                                const ParallelOptions& parallel = ParallelOptions()) const {
        ParseResult result;
        if (length > kMaxTextUnits) {
            detail::FailTooLarge(&result, kMaxTextUnits);
            return result;
        }
        const std::size_t nul = detail::FindNulUnit(text, length);
        if (nul != length) {
            detail::Fail(&result, Status::HoldsNul, "a NUL character, which the library cannot read", nul);
            result.position = static_cast<int32_t>(nul);
            result.location = Locate(std::u16string_view(text, length), nul);
            detail::Place(&result, result.location);
            return result;
        }
        return ParseWithoutNul(text, length, parallel);
    }

    // The same for any view; the text is copied once to terminate it.
    ParseResult Parse(std::u16string_view text, const ParallelOptions& parallel = ParallelOptions()) const {
        if (text.size() > kMaxTextUnits) {
            ParseResult result;
            detail::FailTooLarge(&result, kMaxTextUnits);
            return result;
        }
        const std::u16string terminated(text);
        return ParseTerminated(terminated.c_str(), terminated.size(), parallel);
    }

    // Decodes a document's bytes (DecodeDocument's encodings) and parses the
    // text. position and contentAfterRoot count units of the decoded text,
    // which *text keeps when given; offset counts bytes.
    ParseResult Load(std::string_view bytes, std::u16string* text = nullptr,
                     const ParallelOptions& parallel = ParallelOptions()) const {
        std::u16string decoded;
        std::u16string& kept = text != nullptr ? *text : decoded;
        ParseResult result;
        detail::DocumentForm form;
        if (!detail::DecodeDocumentAs(bytes, &kept, &result, kMaxTextUnits, &form)) return Located(std::move(result));
        result = ParseWithoutNul(kept.c_str(), kept.size(), parallel);
        detail::UnitOffsetToBytes(form, kept, &result);
        return result;
    }

#ifdef RZXML_HPP_POSIX_FILES
    // Reads the file at path and loads it as Load does. A UTF-8 file is
    // read straight into the text's room and decoded where it lies
    // (ReadDocument), so the file's bytes take no memory of their own; when
    // *text is not asked for, that room is never zeroed (UnitRoom).
    ParseResult LoadFile(const char* path, std::u16string* text = nullptr,
                         const ParallelOptions& parallel = ParallelOptions()) const {
        // Without a text to keep, a UTF-8 file is decoded into a room that
        // lives only for the parse (see UnitRoom).
        std::u16string decoded;
        detail::UnitRoom room;
        std::u16string_view view;
        ParseResult result;
        detail::DocumentForm form;
#if defined(RZXML_HPP_SPLIT_DECODE)
        // On several threads a long UTF-8 or UTF-16 file is decoded by them
        // too; any fault is left to the one decoder below, which places it.
        if (text == nullptr && parallel.threads > 1 &&
            detail::DecodeFileSplit(path, &room, &view, &form, kMaxTextUnits, parallel)) {
            result = ParseWithoutNul(view.data(), view.size(), parallel);
            detail::UnitOffsetToBytes(form, view, &result);
            return result;
        }
        form = detail::DocumentForm();
#endif
        if (!detail::ReadDocumentInto(path, text != nullptr ? text : &decoded, text != nullptr ? nullptr : &room, &view,
                                      &result, kMaxTextUnits, &form)) {
            return Located(std::move(result));
        }
        result = ParseWithoutNul(view.data(), view.size(), parallel);
        detail::UnitOffsetToBytes(form, view, &result);
        return result;
    }

    // LoadFile for a std::filesystem::path; on POSIX its native form is
    // the bytes the system takes.
    ParseResult LoadFile(const std::filesystem::path& path, std::u16string* text = nullptr,
                         const ParallelOptions& parallel = ParallelOptions()) const {
        return LoadFile(detail::PathName(path).c_str(), text, parallel);
    }
#endif

private:
    // ParseTerminated for a text known to hold no NUL (a decoded document:
    // the decoders refuse one), so that the search is not made twice.
    ParseResult ParseWithoutNul(const WideChar* text, std::size_t length, const ParallelOptions& parallel) const {
        ParseResult result;
        const std::u16string_view view(text, length);
        int32_t position = 0;
        bool ok = false;
        if (parallel.threads >= ParallelOptions::kFewestSplitThreads && length >= parallel.threshold) {
            detail::SplitRead read = detail::ReadSplit(api_, text, length, parallel);
            result.root = std::move(read.root);
            position = static_cast<int32_t>(read.position);
            ok = result.root != nullptr;
        }
        if (!ok) {
            // One Parse of the whole text, and of any text a split read gave up on.
            result.root = NewElement();
            if (!result.root) {
                detail::Fail(&result, Status::NoMemory, "out of memory");
                return result;
            }
            ok = result.root->Parse(text, &position, static_cast<int32_t>(length));
        }
        result.position = position;
        if (ok) {
            result.status = Status::Ok;
            result.contentAfterRoot = FindContentAfterRoot(view, static_cast<std::size_t>(position));
            if (result.HasContentAfterRoot()) result.location = Locate(view, result.contentAfterRoot);
        } else {
            detail::Fail(&result, Status::Malformed, "", position < 0 ? 0 : static_cast<std::size_t>(position));
            DescribeParseFailure(view, &result);
            result.location = Locate(view, result.offset);
            detail::Place(&result, result.location);
        }
        return result;
    }

    // A refused decode's place in location as well.
    static ParseResult Located(ParseResult result) {
        if (result.line != 0) result.location = LineColumn{result.line, result.column};
        return result;
    }

    Api api_;
    std::shared_ptr<void> handle_;  // the opened shared object; empty for a linked or host-filled table
};

}  // namespace rzxml

#endif  // RZXML_LIBRARY_HPP
