// The element's deep copy: the reference walk, the regular walk, and the one
// entry point that chooses between them.
#include "element_copy.h"

#include "child_array.h"
#include "construct.h"
#include "storage.h"
#include "tree_walk.h"

using rzxml::detail::Construct;

namespace rzxml {

namespace {

// The regular walk's copy of a string member into the empty *slot,
// measured anew as AssignString measures it: a short string here, inline
// (names and most values), a longer one by AssignString.
constexpr int32_t kInlineUnits = 16;
[[gnu::always_inline]] inline bool CopyMeasured(WideChar** slot, int32_t* length, const WideChar* text,
                                                PageBuilder& builder) {
    if (text == nullptr) return true;  // the slot is empty already
    int32_t n = 0;
    while (n < kInlineUnits && text[n] != 0) ++n;
    // text[n] is within the string: every unit before it was not its end.
    if (text[n] == 0) return AssignUnits(slot, length, text, n, &builder);
    return AssignString(slot, length, text, &builder);
}

// Construct::CopyTag and CopyChain as one inline step of the regular walk.
[[gnu::always_inline]] inline RZXMLTag* CopyTagInline(const RZXMLTag* source, PageBuilder& builder) {
    RZXMLTag* copy = Construct::NewTag(&builder);
    if (copy == nullptr || source == nullptr) return copy;
    copy->emptyElement = source->emptyElement;
    bool ok = CopyMeasured(&copy->name, &copy->nameLength, source->name, builder);
    RZXMLAttribute** tail = &copy->firstAttribute;
    for (const RZXMLAttribute* a = source->firstAttribute; ok && a != nullptr; a = a->next) {
        RZXMLAttribute* attribute = Construct::NewAttribute(&builder);
        ok = attribute != nullptr;
        if (!ok) break;
        *tail = attribute;
        tail = &attribute->next;
        ok = CopyMeasured(&attribute->name, &attribute->nameLength, a->name, builder) &&
             CopyMeasured(&attribute->value, &attribute->valueLength, a->value, builder);
    }
    if (!ok) {
        Construct::Destroy(copy);
        return nullptr;
    }
    return copy;
}

// One element of a copy, without its children: a copied (or new empty)
// tag, the body text when it is not empty, and room for exactly its
// children (a copy never grows, so spare slots would only waste memory).
// kRegular: the regular walk's inline copy of the tag.
template <bool kRegular>
RZXMLElement* CopyShallow(const RZXMLElement& source, PageBuilder& builder) {
    RZXMLElement* copy = Construct::NewElement(&builder);
    if (copy == nullptr) return nullptr;
    copy->tag = kRegular ? CopyTagInline(source.tag, builder) : Construct::CopyTag(source.tag, &builder);
    bool ok = copy->tag != nullptr;
    if (ok && source.bodyText != nullptr && source.bodyText[0] != 0) {
        ok = AssignString(&copy->bodyText, &copy->bodyTextLength, source.bodyText, &builder);
    }
    if (ok && source.childCount == 1) {
        // What ReserveExactChildSlots gives for one slot, without its calls.
        copy->children = TakeBareSlot(builder);
        ok = copy->children != nullptr;
    } else if (ok && source.childCount > 0) {
        ok = ReserveExactChildSlots(*copy, source.childCount, &builder);
    }
    if (!ok) {
        Construct::Destroy(copy);
        return nullptr;
    }
    return copy;
}

// Appends copy as parent's next child where the array has room for it:
// the regular walk copies each child of a source once, and a source has at
// most childCount of them.
inline void PlaceCopy(RZXMLElement& parent, RZXMLElement* copy) {
    PlaceChild(parent, parent.childCount, copy);
    ++parent.childCount;
}

// Builds the copy while WalkTree walks the source: cursor is the copy of
// the source element being visited. Every element the walk enters it
// leaves once, so the cursor climbs the copy's own links back. A source
// whose arrays hold an element twice is copied with it twice, and the
// arrays grow where the walk enters more children than a source's count
// said. A walk by the arrays that ends early (a slot holding an ancestor
// makes the copy endless) fails the copy.
struct CopyVisitor {
    PageBuilder& builder;
    RZXMLElement* root = nullptr;
    RZXMLElement* cursor = nullptr;

    explicit CopyVisitor(PageBuilder& pages) : builder(pages) {}

    WalkStep Enter(const RZXMLElement* source, int32_t) {
        RZXMLElement* copy = CopyShallow<false>(*source, builder);
        if (copy == nullptr) return WalkStep::Stop;
        if (root == nullptr) {
            root = copy;
        } else if (!AppendFreshChild(*cursor, copy, &builder)) {
            // Only where the cursor is off the path: its array was made
            // for its own source's children.
            Construct::Destroy(copy);
            return WalkStep::Stop;
        }
        cursor = copy;
        return WalkStep::Descend;
    }
    void Leave(const RZXMLElement*, int32_t) {
        if (cursor != root) cursor = cursor->parent;
    }
};

}  // namespace

// A copy that runs out of memory part of the way is destroyed whole.
RZXMLElement* CopyTreeReference(const RZXMLElement* source, PageBuilder& builder) {
    CopyVisitor visitor(builder);
    if (!WalkTree(source, visitor)) {
        Construct::Destroy(visitor.root);
        return nullptr;
    }
    return visitor.root;
}

#if !defined(RZXML_REFERENCE_PATHS)
// WalkTree's order, with WalkRegularTree's way back (markup/document_walk.h):
// a ring keeps the last elements whose later children are still to come,
// each with its copy, and the end of a subtree goes straight back to the
// nearest. Only when the ring has overflowed and is empty does the walk
// climb, through the source's parent links and the copy's in step.
RZXMLElement* CopyRegularTree(const RZXMLElement* source, PageBuilder& builder, bool* regular) {
    *regular = true;
    RZXMLElement* const root = CopyShallow<true>(*source, builder);
    if (root == nullptr) return nullptr;
    struct Resume {
        const RZXMLElement* source;
        RZXMLElement* copy;
        int32_t next;
    };
    ResumeRing<Resume> ring;

    const RZXMLElement* node = source;
    RZXMLElement* copy = root;
    int32_t next = 0;  // index of node's next child to copy
    for (;;) {
        if (next < node->childCount && node->children != nullptr) {
            const int32_t index = next;
            PrefetchAhead<false>(*node, next);
            const RZXMLElement* child = node->children[next++];
            if (child == nullptr) continue;
            if (!AgreesBelow(source, node, child, index)) {
                *regular = false;
                Construct::Destroy(root);
                return nullptr;
            }
            RZXMLElement* childCopy = CopyShallow<true>(*child, builder);
            if (childCopy == nullptr) {
                Construct::Destroy(root);
                return nullptr;
            }
            PlaceCopy(*copy, childCopy);
            if (!HasChildren(child)) continue;
            if (next < node->childCount) ring.Push(Resume{node, copy, next});
            node = child;
            copy = childCopy;
            next = 0;
            continue;
        }
        Resume back;
        if (ring.Pop(&back)) {
            node = back.source;
            copy = back.copy;
            next = back.next;
            continue;
        }
        if (!ring.Forgot() || node == source) return root;
        const RZXMLElement* up = node->parent;
        next = NextAfterChild(*up, node);
        node = up;
        copy = copy->parent;
    }
}
#endif

}  // namespace rzxml

RZXMLElement* Construct::CopyElement(const RZXMLElement* source, rzxml::PageBuilder& builder) {
    if (source == nullptr) return NewElement();
#if !defined(RZXML_REFERENCE_PATHS)
    bool regular = true;
    RZXMLElement* copy = rzxml::CopyRegularTree(source, builder, &regular);
    if (copy != nullptr || regular) return copy;
#endif
    return rzxml::CopyTreeReference(source, builder);
}

RZXMLElement* Construct::CopyElement(const RZXMLElement* source) {
    rzxml::PageBuilder builder;
    return CopyElement(source, builder);
}
