// rzxml/element.hpp: rzxml::Element, a non-owning handle on one element of
// a tree: navigation, reading, editing, comparing and writing, with names
// and texts in UTF-8 or UTF-16 (any StringArg).
#ifndef RZXML_ELEMENT_HPP
#define RZXML_ELEMENT_HPP

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "../rzxml.h"
#include "api.hpp"
#include "attribute.hpp"
#include "element_edit.hpp"
#include "element_equal.hpp"
#include "element_ranges.hpp"
#include "element_save.hpp"
#include "number_text.hpp"
#include "result.hpp"
#include "save.hpp"
#include "string_arg.hpp"
#include "unicode.hpp"
#include "views.hpp"
#include "writing.hpp"

namespace rzxml {

class Document;

// A copyable handle on one RZXMLElement. It owns nothing: the tree does
// (an ElementPtr or a Document at its root), and the handle is valid while
// its element is in it. A null handle answers empty, null, 0, false or the
// default to everything and changes nothing, so that chains such as
// doc.root().child("item").attribute("id").as_int(0) need no checks.
//
// Rules of the library that the handles keep:
//   - Names compare exactly (child, attribute, remove_attribute), except
//     in set_attribute, where an attribute whose name matches ignoring
//     ASCII case takes the value: on <e id='1'>, set_attribute("ID", "2")
//     gives id='2'.
//   - Removing a child replaces every later sibling by a deep copy of
//     itself, so handles and pointers to later siblings and everything
//     inside them go stale; remove_child answers the element now in the
//     removed one's place. Removing an attribute does the same to the
//     attributes after it. Inside for (Element c : e.children()),
//     e.remove_child(c) is fine: the loop goes on with the next child
//     (ChildHandles gives the rule).
//   - An element that gains a child or a body text stops closing itself
//     (its tag's emptyElement goes from 1 to 0).
// Each editing call answers a null Element, false or 0, changing nothing,
// for a null handle, an empty name, an argument that is not ok(), or when
// memory runs out.
class Element {
public:
    Element() = default;
    Element(RZXMLElement* element) : element_(element) {}
    Element(const ElementPtr& element) : element_(element.get()) {}

    explicit operator bool() const { return element_ != nullptr; }
    RZXMLElement* get() const { return element_; }
    friend bool operator==(const Element& a, const Element& b) { return a.element_ == b.element_; }
    friend bool operator!=(const Element& a, const Element& b) { return a.element_ != b.element_; }

    // ---------------------------------------------------------------------
    // Reading

    // The tag name (empty without a tag) and the body text, as UTF-8 and as
    // views of the library's strings (valid until they change).
    std::string name() const { return Utf16ToUtf8(name_utf16()); }
    std::u16string_view name_utf16() const { return detail::TagName(element_); }
    std::string text() const { return Utf16ToUtf8(text_utf16()); }
    std::u16string_view text_utf16() const { return detail::BodyText(element_); }

    // The first attribute named exactly name, as the library's lookup by
    // name finds it.
    Attribute attribute(const StringArg& name) const {
        if (!name.ok() || name.empty()) return Attribute();
        for (Attribute at = first_attribute(); at; at = at.next_attribute()) {
            if (at.get()->name != nullptr && at.name_utf16() == name.view()) return at;
        }
        return Attribute();
    }
    Attribute first_attribute() const {
        return Attribute(element_ == nullptr || element_->tag == nullptr ? nullptr : element_->tag->firstAttribute);
    }
    AttributeHandles attributes() const { return AttributeHandles(first_attribute().get()); }

    Element parent() const { return element_ == nullptr ? nullptr : element_->parent; }

    // The children in order, for range-for; removing the current child
    // inside the loop is fine (see ChildHandles for the rule).
    ChildHandles<Element> children() const { return ChildHandles<Element>(element_); }
    int32_t child_count() const { return element_ == nullptr ? 0 : element_->GetChildCount(); }
    Element first_child() const { return element_ == nullptr ? nullptr : element_->GetChild(0); }
    Element last_child() const { return element_ == nullptr ? nullptr : element_->GetChild(child_count() - 1); }
    // The first child whose tag name is exactly name.
    Element child(const StringArg& name) const { return NamedFrom(0, name); }

    // The siblings. The index in the parent is private to the library, so
    // each of these scans the parent's children to find it: over many
    // siblings, walk the parent's children() instead.
    Element next_sibling() const { return Sibling(+1); }
    Element previous_sibling() const { return Sibling(-1); }
    // The first later sibling whose tag name is exactly name.
    Element next_sibling(const StringArg& name) const {
        const int32_t at = index();
        return at < 0 ? Element() : parent().NamedFrom(at + 1, name);
    }
    // The place in the parent (a scan as above); -1 for a root or a null handle.
    int32_t index() const { return element_ == nullptr ? -1 : detail::IndexInParent(element_); }

    // Every element below this one in document order, itself left out. A
    // walk with a stack of its own: any depth is fine. Do not change the
    // tree while iterating.
    DescendantHandles<Element> descendants() const { return DescendantHandles<Element>(element_); }

    // The body text as a number, read as Attribute's as_int and so on read
    // a value.
    int as_int(int def = 0) const { return detail::ReadInt(text_utf16()).value_or(def); }
    long long as_long(long long def = 0) const { return detail::ReadLong(text_utf16()).value_or(def); }
    double as_double(double def = 0) const { return detail::ReadDouble(text_utf16()).value_or(def); }
    bool as_bool(bool def = false) const { return detail::ReadBool(text_utf16()).value_or(def); }

    // Deep comparison: tag presence and name, attributes in order (names and
    // values), body texts and children in order; the self-closing flags
    // only with EmptyElements::Compare. A null handle equals only another.
    bool equals(Element other, EmptyElements how = EmptyElements::Ignore) const {
        return detail::EqualTrees(element_, other.element_, how);
    }

    // ---------------------------------------------------------------------
    // Editing: see the class comment for what every call refuses.

    // A new child with a tag named name, at the end, at the start, or at
    // index (clamped: below 0 is the start, past the end is the end). It is
    // written <name/> until it gains content.
    Element append_child(const StringArg& name) const {
        return insert_child(std::numeric_limits<int32_t>::max(), name);
    }
    Element prepend_child(const StringArg& name) const { return insert_child(0, name); }
    Element insert_child(int32_t index, const StringArg& name) const {
        if (element_ == nullptr || !name.ok() || name.empty()) return Element();
        return detail::InsertNamedChild(element_, index, name.c_str(), name.view());
    }

    // A deep copy of source (from any tree, this one included) as a new
    // child: at the end, the start, or index (clamped). Null for a null source.
    Element append_copy(Element source) const {
        if (element_ == nullptr || source.element_ == nullptr) return Element();
        return Gained(element_->AppendChildCopy(source.element_));
    }
    Element prepend_copy(Element source) const { return insert_copy(0, source); }
    Element insert_copy(int32_t index, Element source) const {
        if (element_ == nullptr || source.element_ == nullptr) return Element();
        const int32_t count = element_->GetChildCount();
        const int32_t at = index < 0 ? 0 : (index > count ? count : index);
        if (!element_->InsertChildCopy(at, source.element_)) return Element();
        return Gained(element_->GetChild(at));
    }

    // Moves the subtree at source (from another tree or this one) to the end
    // of this element's children: a copy is appended, then source leaves its
    // parent, which replaces source's later siblings by copies (see the class
    // comment; this very handle goes stale too when this element lies inside
    // one of them: take the answer's parent()). The new element; null,
    // changing nothing, for a source that is this element or an ancestor of
    // it, one without a parent (adopt takes a whole tree), or without memory.
    Element append_move(Element source) const {
        if (element_ == nullptr || source.element_ == nullptr) return Element();
        return detail::MoveSubtree(element_, source.element_);
    }

    // Takes a parentless tree as it is (no copy) as the new last child; on
    // success the tree belongs to this one and subtree is empty, on failure
    // (null answer) it is left to the caller. The tree must come from the
    // same library as this one, since this tree will release it.
    Element adopt(ElementPtr&& subtree) const {
        if (element_ == nullptr || !subtree || !element_->AppendChild(subtree.get())) return Element();
        GainsContentHere();
        return subtree.release();
    }
    // The same for the whole tree of a document (document_handle.hpp).
    Element adopt(Document&& other) const;

    // Removes child (a child of this element) and answers the element now in
    // its place, the next sibling, or null when it was the last (so a loop
    // can go on with the answer). Later siblings are replaced by copies.
    Element remove_child(Element child) const {
        if (element_ == nullptr || child.element_ == nullptr || child.element_->parent != element_) return Element();
        const int32_t at = detail::IndexInParent(child.element_);
        if (at < 0 || !element_->RemoveChild(at)) return Element();
        return element_->GetChild(at);
    }
    // Removes every child with a named tag (the library's rule: tagless and
    // nameless children stay), or every child whose tag name is exactly
    // name; the number removed. Later siblings are replaced by copies.
    int32_t remove_children() const {
        if (element_ == nullptr) return 0;
        const int32_t named = detail::CountNamedChildren(element_, std::u16string_view(), true);
        if (named == 0) return 0;
        const int32_t before = element_->GetChildCount();
        element_->RemoveChildren(nullptr);
        return before - element_->GetChildCount();
    }
    int32_t remove_children(const StringArg& name) const {
        if (element_ == nullptr || !name.ok() || name.empty()) return 0;
        if (detail::CountNamedChildren(element_, name.view(), false) == 0) return 0;
        const int32_t before = element_->GetChildCount();
        element_->RemoveChildren(name.c_str());
        return before - element_->GetChildCount();
    }

    // Replaces the body text; an empty text removes it.
    bool set_text(const StringArg& text) const {
        if (element_ == nullptr || !text.ok()) return false;
        if (text.empty()) {
            element_->SetBodyText(nullptr);
            return true;
        }
        element_->SetBodyText(text.c_str());
        if (detail::BodyText(element_) != text.view()) return false;  // without memory SetBodyText keeps the old text
        GainsContentHere();
        return true;
    }
    // A number as text, as Attribute::set_value writes one.
    template <class T, detail::IfNumber<T> = 0>
    bool set_text(T number) const {
        return set_text(StringArg(detail::WriteNumber(number)));
    }

    // Gives the tag the attribute: the first whose name matches ignoring
    // ASCII case takes the value (see the class comment), else the pair is
    // appended. An element without a tag cannot take one here (a tag needs
    // the table of exports): false.
    bool set_attribute(const StringArg& name, const StringArg& value) const {
        if (element_ == nullptr || element_->tag == nullptr || !name.ok() || name.empty() || !value.ok()) return false;
        return element_->tag->SetAttribute(name.c_str(), value.c_str());
    }
    template <class T, detail::IfNumber<T> = 0>
    bool set_attribute(const StringArg& name, T number) const {
        return set_attribute(name, StringArg(detail::WriteNumber(number)));
    }
    // Removes the first attribute named exactly name; true when there was
    // one. The attributes after it are replaced by copies.
    bool remove_attribute(const StringArg& name) const {
        if (element_ == nullptr || element_->tag == nullptr || !name.ok() || name.empty()) return false;
        if (!element_->tag->HasAttribute(name.c_str())) return false;
        const int32_t before = element_->tag->GetAttributeCount();
        element_->tag->RemoveAttribute(name.c_str());
        return element_->tag->GetAttributeCount() < before;
    }

    // ---------------------------------------------------------------------
    // Writing (save.hpp's options)

    // The subtree's text in options.encoding as bytes (UTF-8 by default),
    // after the byte order mark SaveFile would write: the file's bytes.
    // Empty optional, with *error filled when given, for a null handle, a
    // text too long to write, a tree whose links disagree (see
    // tree_links.hpp), or a character a single-byte encoding lacks in a name.
    std::optional<std::string> ToText(const SaveOptions& options = SaveOptions(), Result* error = nullptr) const {
        return detail::HandleToBytes(element_, options, error);
    }
    // The text as UTF-16 (no byte order mark; options.encoding only picks the
    // declaration's wording).
    std::optional<std::u16string> ToTextUtf16(const SaveOptions& options = SaveOptions(),
                                              Result* error = nullptr) const {
        return detail::HandleToUtf16(element_, options, error);
    }
    // Replaces the file at path whole or not at all (atomic_file.hpp).
    Result SaveFile(const std::filesystem::path& path, const SaveOptions& options = SaveOptions()) const {
        return detail::HandleSaveFile(element_, path, options);
    }
    // One line per tagged element: the depth from the tree's root (1) and the
    // tag name ("1shop\n2item\n"); empty for a null handle or a tagless one.
    std::string outline() const { return element_ == nullptr ? std::string() : Utf16ToUtf8(detail::Outline(element_)); }

private:
    Element Sibling(int32_t step) const {
        const int32_t at = index();
        return at < 0 ? Element() : element_->parent->GetChild(at + step);
    }
    Element NamedFrom(int32_t first, const StringArg& name) const {
        if (element_ == nullptr || !name.ok() || name.empty()) return Element();
        for (int32_t i = first; i < element_->GetChildCount(); ++i) {
            RZXMLElement* candidate = element_->GetChild(i);
            if (detail::HasNamedTag(candidate) && detail::TagName(candidate) == name.view()) return candidate;
        }
        return Element();
    }
    void GainsContentHere() const { detail::GainsContent(element_); }
    Element Gained(RZXMLElement* child) const {
        if (child != nullptr) GainsContentHere();
        return child;
    }

    RZXMLElement* element_ = nullptr;
};

}  // namespace rzxml

#endif  // RZXML_ELEMENT_HPP
