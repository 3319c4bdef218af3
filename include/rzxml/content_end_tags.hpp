// rzxml/content_end_tags.hpp: a tree made ready for the library's writer.
// A tag whose emptyElement is 1 closes its element with "/>", and what the
// element holds is written after it, where a later read gives it to the
// enclosing element: a parse's CDATA element (`<CDATA/>a&lt;b`) is the
// common case. For the duration of a write such tags get an end tag, so
// that the text reads back as the same tree; the library's writer still
// writes every byte.
#ifndef RZXML_CONTENT_END_TAGS_HPP
#define RZXML_CONTENT_END_TAGS_HPP

#include <cstdint>
#include <utility>
#include <vector>

#include "../rzxml.h"
#include "result.hpp"
#include "tree_links.hpp"

namespace rzxml {
namespace detail {

// What the library writes after a self-closing start tag.
inline bool HoldsContent(const RZXMLElement* element) {
    if (element->bodyText != nullptr && element->bodyTextLength > 0) return true;
    if (element->children == nullptr) return false;
    for (int32_t i = 0; i < element->childCount; ++i) {
        if (element->children[i] != nullptr) return true;
    }
    return false;
}

// Checks root's links (WalkLinkedTree) and, unless exact, sets emptyElement
// to 0 on each self-closing tag of an element that holds content, for as
// long as it lives; then puts back each value it changed. Agrees() is
// false for a tree whose links disagree: it is not to be written, and is
// left as it was.
class ContentEndTags {
public:
    ContentEndTags(RZXMLElement* root, bool exact) {
        agrees_ = WalkLinkedTree(root, [&](RZXMLElement* element) {
            // What the element holds first: most hold nothing, and their
            // tags, apart in memory, are then left unread.
            RZXMLTag* tag = element->tag;
            if (exact || tag == nullptr || !HoldsContent(element) || tag->emptyElement != 1) return;
            changed_.push_back(tag);
            tag->emptyElement = 0;
        });
        if (!agrees_) Restore();
    }
    ContentEndTags(const ContentEndTags&) = delete;
    ContentEndTags& operator=(const ContentEndTags&) = delete;
    ~ContentEndTags() { Restore(); }

    bool Agrees() const { return agrees_; }
    // False, with *error filled when given, when the tree is not to be written.
    bool Check(Result* error) const { return agrees_ || FailTreeLinks(error); }

private:
    // Only tags that were 1 changed (a tag two elements share, once), so
    // each goes back to 1.
    void Restore() {
        for (RZXMLTag* tag : changed_) tag->emptyElement = 1;
        changed_.clear();
    }

    bool agrees_ = false;
    std::vector<RZXMLTag*> changed_;
};

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_CONTENT_END_TAGS_HPP
