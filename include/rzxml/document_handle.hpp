// rzxml/document_handle.hpp: rzxml::Document, a tree with the library it
// came from: parsing and loading into it, its root as an Element, writing
// it, and selecting from it into lists of Element handles.
#ifndef RZXML_DOCUMENT_HANDLE_HPP
#define RZXML_DOCUMENT_HANDLE_HPP

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../rzxml.h"
#include "api.hpp"
#include "document.hpp"
#include "element.hpp"
#include "element_ranges.hpp"
#include "library.hpp"
#include "reading_notes.hpp"
#include "result.hpp"
#include "save.hpp"
#include "select.hpp"
#include "string_arg.hpp"

namespace rzxml {

// How Document reads. notes asks for the reading notes on the text
// (FindReadingNotes: what the library reads otherwise than XML, or would
// write back otherwise than it stands), gathered after a successful read in
// a second pass over the text; without it nothing beside the parse is done.
// parallel: how many threads read a long text (one by default), and on
// whose executor (parallel_parse.hpp); the tree is the same either way.
struct LoadOptions {
    bool notes = false;
    ParallelOptions parallel;
};

// How a parse or load into a Document went: the Result (status, offset,
// Description()), and as ParseResult has them, the position, what follows
// the root and the line and column. The tree itself is in the Document.
struct LoadResult : Result {
    int32_t position = 0;  // success: the root's last unit; Malformed: where the parser stopped
    std::size_t contentAfterRoot = std::u16string_view::npos;
    LineColumn location;

    bool HasContentAfterRoot() const { return contentAfterRoot != std::u16string_view::npos; }
};

// Document::Select's choices: with recursive, descendants at any depth
// rather than the children; a condition (empty: none) and a sort key
// (empty: document order), as select.hpp's Select takes them.
struct SelectOptions {
    bool recursive = false;
    StringArg condition;
    StringArg sortKey;
};

// A Selection (its Result part and the list it owns) whose elements come
// as handles: range-for, operator[] and size().
struct ElementSelection : Selection {
    ElementSelection() = default;
    explicit ElementSelection(Selection&& selection) : Selection(std::move(selection)) {}

    int32_t size() const { return Count(); }
    bool empty() const { return size() == 0; }
    // The element at index; a null handle outside 0 .. size() - 1.
    Element operator[](int32_t index) const { return list ? list->GetElement(index) : nullptr; }
    ListHandles<Element>::iterator begin() const { return ListHandles<Element>(list.get()).begin(); }
    ListHandles<Element>::iterator end() const { return ListHandles<Element>(list.get()).end(); }
};

// A tree and the library it belongs to. The Library comes first among the
// members, so that the tree is released before it: a Document keeps a
// library opened at run time open for as long as it lives. Move-only; a
// moved-from Document is empty and its library is not Valid().
class Document {
public:
    // On the linked library.
    Document() : library_(Library::Linked()) {}
    // On the given one (say, Library::Open's); check library().Valid().
    explicit Document(Library library) : library_(std::move(library)) {}

    Document(Document&&) noexcept = default;
    // The old tree goes before its library.
    Document& operator=(Document&& other) noexcept {
        if (this != &other) {
            root_.reset();
            library_ = std::move(other.library_);
            root_ = std::move(other.root_);
            notes_ = std::move(other.notes_);
            notesGathered_ = other.notesGathered_;
        }
        return *this;
    }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document() = default;

    // Reading. The tree read replaces the document's; after a failure the
    // partial tree the library built is kept as the root, as it keeps it.
    LoadResult Parse(std::u16string_view text, const LoadOptions& options = LoadOptions()) {
        if (!library_.Valid()) return Unopened();
        return Take(library_.Parse(text, options.parallel), options, text);
    }
    // The bytes of a document (UTF-8, or UTF-16 with a byte order mark).
    LoadResult Load(std::string_view bytes, const LoadOptions& options = LoadOptions()) {
        if (!library_.Valid()) return Unopened();
        if (!options.notes) return Take(library_.Load(bytes, nullptr, options.parallel), options, {});
        std::u16string text;
        ParseResult parsed = library_.Load(bytes, &text, options.parallel);
        return Take(std::move(parsed), options, text);
    }
#ifdef RZXML_HPP_POSIX_FILES
    LoadResult LoadFile(const std::filesystem::path& path, const LoadOptions& options = LoadOptions()) {
        if (!library_.Valid()) return Unopened();
        if (!options.notes) return Take(library_.LoadFile(path, nullptr, options.parallel), options, {});
        std::u16string text;
        ParseResult parsed = library_.LoadFile(path, &text, options.parallel);
        return Take(std::move(parsed), options, text);
    }
#endif

    // The reading notes on the last text read, in document order, when
    // LoadOptions::notes asked for them and the read succeeded; else none.
    const std::vector<ReadingNote>& notes() const { return notes_; }
    // Whether saving the tree as read gives back the document read (up to
    // the library's own form: apostrophes, no declaration, blanks between
    // elements), as the notes tell: false when notes were not asked for,
    // since then nothing is known.
    bool saves_as_read() const { return notesGathered_ && SavesAsRead(notes_); }

    Element root() const { return root_.get(); }
    bool empty() const { return !root_; }
    const Library& library() const { return library_; }

    // Replaces the tree by a new root with a tag named name; null, keeping
    // the old tree, for a name that is empty or not ok(), or without memory.
    Element create_root(const StringArg& name) {
        if (!library_.Valid() || !name.ok() || name.empty()) return Element();
        ElementPtr made = NewNamedRoot(name);
        if (!made) return Element();
        root_ = std::move(made);
        return root_.get();
    }
    // Hands the tree over; the document is empty then. The tree's deleter
    // calls into the library: release it while the library is open.
    ElementPtr release() { return std::move(root_); }

    // Writing the root, as Element's ToText, ToTextUtf16 and SaveFile.
    std::optional<std::string> ToText(const SaveOptions& options = SaveOptions(), Result* error = nullptr) const {
        return root().ToText(options, error);
    }
    std::optional<std::u16string> ToTextUtf16(const SaveOptions& options = SaveOptions(),
                                              Result* error = nullptr) const {
        return root().ToTextUtf16(options, error);
    }
    Result SaveFile(const std::filesystem::path& path, const SaveOptions& options = SaveOptions()) const {
        return root().SaveFile(path, options);
    }

    // The elements below the root (or from) whose tag name matches pattern,
    // as select.hpp's Select finds and reports them; BadEncoding for an
    // argument that is not ok().
    ElementSelection Select(const StringArg& pattern, const SelectOptions& options = SelectOptions()) const {
        return Select(root(), pattern, options);
    }
    ElementSelection Select(Element from, const StringArg& pattern,
                            const SelectOptions& options = SelectOptions()) const {
        ElementSelection refused;
        if (!Usable({&pattern, &options.condition, &options.sortKey}, &refused)) return refused;
        return ElementSelection(detail::Select(library_.api(), pattern.view(), from.get(), options.recursive,
                                               options.condition.view(), options.sortKey.view()));
    }
    // The elements of source that satisfy condition, in the order of sortKey.
    ElementSelection Refine(const Selection& source, const StringArg& condition,
                            const StringArg& sortKey = StringArg()) const {
        ElementSelection refused;
        if (!Usable({&condition, &sortKey}, &refused)) return refused;
        return ElementSelection(detail::Refine(library_.api(), source.list.get(), condition.view(), sortKey.view()));
    }

private:
    static LoadResult Unopened() {
        LoadResult result;
        detail::Fail(&result, Status::LibraryError, "the library is not open");
        return result;
    }

    // Keeps the tree read from text, with its notes when asked for.
    LoadResult Take(ParseResult&& parsed, const LoadOptions& options, std::u16string_view text) {
        notes_.clear();
        notesGathered_ = options.notes && parsed;
        if (notesGathered_) notes_ = FindReadingNotes(text);
        root_ = std::move(parsed.root);
        LoadResult result;
        static_cast<Result&>(result) = std::move(static_cast<Result&>(parsed));
        result.position = parsed.position;
        result.contentAfterRoot = parsed.contentAfterRoot;
        result.location = parsed.location;
        return result;
    }

    // A new element with a tag named name (ok and not empty), the root of a
    // tree of its own; null without memory.
    ElementPtr NewNamedRoot(const StringArg& name) const {
        TagPtr tag = library_.NewTag();
        if (!tag) return ElementPtr();
        tag->SetName(name.c_str());
        if (tag->name == nullptr) return ElementPtr();  // without memory SetName keeps the old, missing name
        tag->emptyElement = 1;                          // <name/> until it gains content, as a new child
        ElementPtr element = library_.NewElement();
        if (element) element->tag = tag.release();
        return element;
    }

    bool Usable(std::initializer_list<const StringArg*> arguments, Selection* refused) const {
        if (!library_.Valid()) return detail::Fail(refused, Status::LibraryError, "the library is not open");
        for (const StringArg* argument : arguments) {
            if (!argument->ok()) {
                detail::Fail(refused, Status::BadEncoding,
                             "a pattern, condition or sort key is not UTF-8 or holds a NUL, at offset " +
                                 std::to_string(argument->error_offset()),
                             argument->error_offset());
                return detail::Place(refused, LineColumn{1, argument->error_column()});
            }
        }
        return true;
    }

    friend class Element;  // adopt takes root_ and leaves it on failure

    Library library_;
    ElementPtr root_;
    std::vector<ReadingNote> notes_;
    bool notesGathered_ = false;
};

// Element::adopt for a document: its tree becomes the new last child and
// the document is empty; on failure the document keeps it.
inline Element Element::adopt(Document&& other) const { return adopt(std::move(other.root_)); }

}  // namespace rzxml

#endif  // RZXML_DOCUMENT_HANDLE_HPP
