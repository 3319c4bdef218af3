// The element tree: ownership, copying, insertion and removal of children.
#include "child_array.h"
#include "compare.h"
#include "construct.h"
#include "storage.h"
#include "tree_walk.h"

using rzxml::detail::Construct;

RZXMLElement::RZXMLElement()
    : children(nullptr),
      parent(nullptr),
      tag(nullptr),
      bodyText(nullptr),
      bodyTextLength(0),
      childCount(0),
      storageOffset(0),
      indexInParent(0) {}

namespace {

// What one element owns that the walk over its children never reads:
// released as the walk arrives, while the element's memory is at hand.
void ReleaseTagAndText(RZXMLElement& element, rzxml::Reclaimer& reclaimer) {
    Construct::Destroy(element.tag, reclaimer);
    rzxml::FreeString(element.bodyText, reclaimer);
}

// True when a walk down root's subtree that climbs back through parent
// links comes back the way it went: every child's links agree with its
// place and no slot holds root. Then each element is in one slot alone, and
// a removal may move and copy the children the regular way. It goes as the
// regular walks do (tree_walk.h): from the end of a subtree straight back
// to the nearest element with children still to look at, asking for
// siblings ahead.
bool LinksAgreeBelow(const RZXMLElement& root) {
    struct Resume {
        const RZXMLElement* element;
        int32_t next;
    };
    rzxml::ResumeRing<Resume> ring;
    const RZXMLElement* node = &root;
    int32_t next = 0;
    for (;;) {
        if (next < node->childCount && node->children != nullptr) {
            const int32_t index = next;
            rzxml::PrefetchAhead<false>(*node, next);
            const RZXMLElement* child = node->children[next++];
            if (child == nullptr) continue;
            if (!rzxml::AgreesBelow(&root, node, child, index)) return false;
            if (!rzxml::HasChildren(child)) continue;
            if (next < node->childCount) ring.Push(Resume{node, next});
            node = child;
            next = 0;
            continue;
        }
        Resume back;
        if (ring.Pop(&back)) {
            node = back.element;
            next = back.next;
            continue;
        }
        if (!ring.Forgot() || node == &root) return true;
        const RZXMLElement* up = node->parent;
        next = up->childCount <= 1 ? up->childCount : Construct::IndexInParent(*node) + 1;
        node = up;
    }
}

// Adds root's ancestors (as many as there are distinct ones) and their
// arrays to kept: they stay in a tree.
bool KeepAncestors(const RZXMLElement& root, rzxml::PointerSet& kept, rzxml::PointerSet& keptArrays) {
    const uint64_t ancestors = rzxml::CountAncestors(&root);
    const RZXMLElement* up = root.parent;
    for (uint64_t i = 0; i < ancestors; ++i, up = up->parent) {
        if (kept.Insert(up) < 0) return false;
        if (up->children != nullptr && keptArrays.Insert(up->children) < 0) return false;
    }
    return true;
}

}  // namespace

// The release of a tree whose links a host wrote so that they disagree
// with the arrays: every element the arrays reach from root that kept does
// not hold (nor lies only below one it holds) goes once, root's own
// contents with them, and each array and tag once however many elements
// hold it. What cannot be gathered for want of memory is left, not freed.
void Construct::ReleaseByArrays(RZXMLElement& root, rzxml::PointerSet& kept, rzxml::PointerSet& keptArrays,
                                rzxml::Reclaimer& reclaimer) {
    rzxml::TrivialStack<RZXMLElement*> found;
    rzxml::PointerSet tags;
    bool ok = kept.Insert(&root) >= 0 && found.Push(&root);
    for (size_t at = 0; ok && at < found.Size(); ++at) {
        const RZXMLElement* element = found[at];
        if (element->children == nullptr) continue;
        for (int32_t i = 0; ok && i < element->childCount; ++i) {
            RZXMLElement* child = element->children[i];
            if (child == nullptr) continue;
            const int fresh = kept.Insert(child);
            ok = fresh >= 0 && (fresh == 0 || found.Push(child));
        }
    }
    if (ok) {
        for (size_t at = 0; at < found.Size(); ++at) {
            RZXMLElement* element = found[at];
            if (element->children != nullptr && keptArrays.Insert(element->children) > 0) {
                rzxml::DropChildArray(element->children, reclaimer);
            }
            if (element->tag != nullptr && tags.Insert(element->tag) > 0) Destroy(element->tag, reclaimer);
            rzxml::FreeString(element->bodyText, reclaimer);
            if (element != &root) Drop(element, reclaimer);
        }
    }
    root.children = nullptr;
    root.childCount = 0;
    root.tag = nullptr;
    root.bodyText = nullptr;
    root.bodyTextLength = 0;
}

namespace {

// An element the release has entered: its private index holds the way back
// as ~index, which no index can be, so a slot that holds it again (a repeat,
// or an element of the release's own path, the root included) is passed by.
// Entered elements are dropped through Reclaimer::DropReadable while the
// reclaimer holds, so the mark is still there to read.
bool Entered(const RZXMLElement& element) { return Construct::IndexInParent(element) < 0; }

// True when root's parent links come back round to root: then elements of
// root's subtree are its ancestors as well, which only the release by the
// arrays sorts out.
bool AncestorsReturnTo(const RZXMLElement& root) {
    const uint64_t ancestors = rzxml::CountAncestors(&root);
    const RZXMLElement* up = root.parent;
    for (uint64_t i = 0; i < ancestors; ++i, up = up->parent) {
        if (up == &root) return true;
    }
    return false;
}

// The ancestors of a released root, which slots below it may hold and which
// stay: gathered the first time a child's links disagree with its place
// (where they agree, the child cannot be one, as its parent link leads back
// to root). Without memory to gather them every such child is left.
class Ancestors {
public:
    explicit Ancestors(const RZXMLElement& root) : root_(root) {}

    // Only a root with a parent has any: the release of a parentless root
    // never asks.
    bool Any() const { return root_.parent != nullptr; }

    // Out of the release's loop, which only a damaged tree brings here.
    [[gnu::noinline]] bool Holds(const RZXMLElement* child) {
        if (!gathered_) {
            gathered_ = true;
            rzxml::PointerSet arrays;
            complete_ = KeepAncestors(root_, set_, arrays);
        }
        return !complete_ || set_.Contains(child);
    }

private:
    const RZXMLElement& root_;
    rzxml::PointerSet set_;
    bool gathered_ = false;
    bool complete_ = false;
};

}  // namespace

// The release of a root whose parent links come back round to it: by the
// arrays, sparing its ancestors. Out of line, away from the regular loop.
[[gnu::noinline]] void Construct::ReleaseAmongAncestors(RZXMLElement& root, rzxml::Reclaimer& reclaimer) {
    rzxml::PointerSet kept, keptArrays;
    if (!KeepAncestors(root, kept, keptArrays)) return;  // without memory, nothing is freed
    ReleaseByArrays(root, kept, keptArrays, reclaimer);
}

// Destroys every descendant of root, then what root itself owns, with a
// loop over the tree in document order. Each element's tag and body text
// go as the loop arrives at it. An element whose last child the loop
// enters goes at once as well, while it is at hand: nothing is left in it
// to come back for, so the child takes over the element's way back (its
// parent link and index become the element's), and the climb from the end
// of a chain of last children goes straight to where the chain began
// instead of through every element of it, long after they left the
// caches. A parsed tree is thus released mostly in the order it lies in
// memory. The way back is written into each child as the loop enters it,
// so the climb never trusts a link a host wrote, and it marks the child
// entered (Entered): a slot that holds an element a second time, or an
// element the loop is inside, is passed by, and each element goes once.
// The reclaimer holds what goes until the end, so a mark is read in memory
// that is still there. A child whose links disagree with its place is
// entered like the others unless it is one of root's ancestors.
[[gnu::flatten]] void Construct::ReleaseContents(RZXMLElement& root, rzxml::Reclaimer& reclaimer) {
    if (root.parent != nullptr && AncestorsReturnTo(root)) {
        ReleaseAmongAncestors(root, reclaimer);
        return;
    }
    Ancestors ancestors(root);
    const bool guarded = ancestors.Any();
    const int32_t rootIndex = IndexInParent(root);
    IndexInParent(root) = ~0;
    reclaimer.Hold();
    RZXMLElement* node = &root;
    int32_t next = 0;  // the next child of node to release
    ReleaseTagAndText(root, reclaimer);
    for (;;) {
        if (next < node->childCount && node->children != nullptr) {
            RZXMLElement* child = node->children[next];
            if (child == nullptr || Entered(*child) ||
                (guarded && !rzxml::ClimbsBackTo(node, child, next) && ancestors.Holds(child))) {
                ++next;
                continue;
            }
            RZXMLElement* up = node;
            int32_t index = next;
            if (next + 1 < node->childCount) {
                // The next sibling lies beyond this child's subtree in memory;
                // fetching it now hides that miss behind the subtree's work.
                __builtin_prefetch(node->children[next + 1]);
            } else if (node != &root) {
                up = node->parent;
                index = ~IndexInParent(*node);
                rzxml::DropChildArray(node->children, reclaimer);
                reclaimer.DropReadable(node, node->storageOffset, sizeof(RZXMLElement));
            }
            if (child->parent != up) child->parent = up;
            IndexInParent(*child) = ~index;
            node = child;
            next = 0;
            ReleaseTagAndText(*node, reclaimer);
            continue;
        }
        RZXMLElement* up = node->parent;
        const int32_t index = ~IndexInParent(*node);
        rzxml::DropChildArray(node->children, reclaimer);
        if (node == &root) break;
        reclaimer.DropReadable(node, node->storageOffset, sizeof(RZXMLElement));
        node = up;
        next = index + 1;
    }
    reclaimer.EndHold();
    root.children = nullptr;
    root.childCount = 0;
    root.tag = nullptr;
    root.bodyText = nullptr;
    root.bodyTextLength = 0;
    IndexInParent(root) = rootIndex;
}

void Construct::Destroy(RZXMLElement* element, rzxml::Reclaimer& reclaimer) {
    if (element == nullptr) return;
    ReleaseContents(*element, reclaimer);
    Drop(element, reclaimer);
}

void Construct::Destroy(RZXMLElement* element) {
    rzxml::Reclaimer reclaimer;
    Destroy(element, reclaimer);
}

// The library releases elements through Construct::Destroy and never runs
// this; it releases what the element owns all the same.
RZXMLElement::~RZXMLElement() {
    rzxml::Reclaimer reclaimer;
    Construct::ReleaseContents(*this, reclaimer);
    parent = nullptr;
}

#if defined(RZXML_MSVC_SLOT0)
void* RZXMLElement::DeletingDestructor(unsigned int flags) { return Construct::DeletingDestructor(this, flags); }
#endif

// A child that another element holds, or that would become its own
// descendant, is refused: either would leave an element owned twice. Only a
// root can be an ancestor here (the child has no parent), and only one with
// children can be an ancestor other than this element, so the walk up runs
// just for that case.
bool RZXMLElement::AppendChild(RZXMLElement* child) {
    if (child == nullptr || child->parent != nullptr || child == this) return false;
    if (child->childCount > 0) {
        // As many steps up as there are distinct ancestors: parent links a
        // host wrote may come round in a circle.
        const uint64_t ancestors = rzxml::CountAncestors(this);
        const RZXMLElement* up = parent;
        for (uint64_t i = 0; i < ancestors; ++i, up = up->parent) {
            if (up == child) return false;
        }
    }
    return rzxml::AppendFreshChild(*this, child);
}

RZXMLElement* RZXMLElement::AppendChildCopy(const RZXMLElement* source) {
    // Copy before growing: the source may be this element or an ancestor.
    RZXMLElement* copy = Construct::CopyElement(source);
    if (copy == nullptr) return nullptr;
    if (!rzxml::AppendFreshChild(*this, copy)) {
        Construct::Destroy(copy);
        return nullptr;
    }
    return copy;
}

WideChar* RZXMLElement::GetAttributeName(int32_t index) {
    if (index < 0 || tag == nullptr) return nullptr;
    return tag->GetAttributeName(index);
}

WideChar* RZXMLElement::GetAttributeValue(int32_t index) {
    if (index < 0 || tag == nullptr) return nullptr;
    return tag->GetAttributeValue(index);
}

WideChar* RZXMLElement::GetAttributeValueByName(const WideChar* wanted) {
    if (wanted == nullptr || tag == nullptr) return nullptr;
    return tag->GetAttributeValueByName(wanted);
}

RZXMLElement* RZXMLElement::GetChild(int32_t index) {
    if (index < 0 || index >= childCount || children == nullptr) return nullptr;
    return children[index];
}

RZXMLElement* RZXMLElement::GetParent() { return parent; }

WideChar* RZXMLElement::GetTagName() { return tag == nullptr ? nullptr : tag->GetName(); }

int32_t RZXMLElement::GetChildCount() { return childCount; }

bool RZXMLElement::InsertChildCopy(int32_t index, const RZXMLElement* source) {
    if (index < 0) index = 0;
    if (index > childCount) index = childCount;
    RZXMLElement* copy = Construct::CopyElement(source);
    if (copy == nullptr) return false;
    if (!rzxml::ReserveChildSlots(*this, static_cast<int64_t>(childCount) + 1)) {
        Construct::Destroy(copy);
        return false;
    }
    for (int32_t i = childCount; i > index; --i) rzxml::PlaceChild(*this, i, children[i - 1]);
    rzxml::PlaceChild(*this, index, copy);
    ++childCount;
    return true;
}

namespace {

// True when the children in slots first on may be removed and moved the
// regular way: each agrees with its place, is not element itself, and has
// a subtree whose links agree. Then none of them is in two slots or below
// another, and none reaches element or an element outside its own subtree.
bool ChildrenAgreeFrom(const RZXMLElement& element, int32_t first) {
    // Parent links up from element that come back to it pass through its
    // own subtree: the removal must spare those ancestors, which only the
    // removal by the arrays does.
    const uint64_t ancestors = rzxml::CountAncestors(&element);
    const RZXMLElement* up = element.parent;
    for (uint64_t i = 0; i < ancestors; ++i, up = up->parent) {
        if (up == &element) return false;
    }
    for (int32_t i = first; i < element.childCount; ++i) {
        const RZXMLElement* child = element.children[i];
        if (child == nullptr) continue;
        if (child == &element || !rzxml::ClimbsBackTo(&element, child, i) || !LinksAgreeBelow(*child)) return false;
    }
    return true;
}

// Removal from an element whose children's links disagree with the arrays:
// the children in the slots removes(i) names are released by the arrays,
// sparing element, its ancestors and all that the other slots reach, and
// the slots left close up with the children as they are (no copies: a copy
// of such a subtree would not be the same tree). Without memory to tell
// what is shared, the removed children are left unreleased.
template <class Removes>
void RemoveByArrays(RZXMLElement& element, Removes removes) {
    rzxml::PointerSet kept, keptArrays;
    bool ok = kept.Insert(&element) >= 0 && keptArrays.Insert(element.children) >= 0;
    // What the other slots reach first: a collection stops at what is kept.
    for (int32_t i = 0; ok && i < element.childCount; ++i) {
        if (!removes(i)) ok = rzxml::CollectByArrays(element.children[i], kept, &keptArrays);
    }
    ok = ok && KeepAncestors(element, kept, keptArrays);
    rzxml::Reclaimer reclaimer;
    int32_t left = 0;
    for (int32_t i = 0; i < element.childCount; ++i) {
        RZXMLElement* child = element.children[i];
        if (!removes(i)) {
            element.children[left++] = child;  // its links stay as the host left them
            continue;
        }
        if (!ok || child == nullptr || kept.Contains(child)) continue;
        Construct::ReleaseByArrays(*child, kept, keptArrays, reclaimer);
        Construct::Drop(child, reclaimer);
    }
    element.childCount = left;
}

// Moves the child at from down to the empty slot to. A moved child is
// replaced by a deep copy of itself, so pointers to it no longer refer to
// the tree. Without memory for the copy the child moves as it is, which
// keeps the tree whole.
void MoveDown(RZXMLElement& element, int32_t from, int32_t to, rzxml::PageBuilder& builder) {
    RZXMLElement* original = element.children[from];
    RZXMLElement* copy = Construct::CopyElement(original, builder);
    element.children[from] = nullptr;
    if (copy == nullptr) {
        rzxml::PlaceChild(element, to, original);
        return;
    }
    rzxml::PlaceChild(element, to, copy);
    Construct::Destroy(original);
}

// The name of a child RemoveChildren removes, when it has one.
bool RemovesNamed(const RZXMLElement* child, const WideChar* wanted) {
    const WideChar* childName = child == nullptr || child->tag == nullptr ? nullptr : child->tag->name;
    return childName != nullptr && (wanted == nullptr || rzxml::CompareOrdinal(childName, wanted) == 0);
}

}  // namespace

bool RZXMLElement::RemoveChildren(const WideChar* wanted) {
    if (childCount <= 0 || children == nullptr) return true;
    if (!ChildrenAgreeFrom(*this, 0)) {
        // Which slots go is settled before anything is released: wanted may
        // be a child's own name.
        rzxml::TrivialStack<bool> goes;
        for (int32_t i = 0; i < childCount; ++i) {
            if (!goes.Push(RemovesNamed(children[i], wanted))) return true;  // without memory nothing changes
        }
        RemoveByArrays(*this, [&goes](int32_t i) { return goes[static_cast<size_t>(i)]; });
        rzxml::TrimChildArray(*this);
        return true;
    }
    // The removed children are threaded through their parent links and
    // destroyed only after every comparison: wanted may be a child's own name.
    RZXMLElement* removed = nullptr;
    for (int32_t i = 0; i < childCount; ++i) {
        RZXMLElement* child = children[i];
        if (child == nullptr) continue;
        const WideChar* childName = child->tag == nullptr ? nullptr : child->tag->name;
        if (childName == nullptr) continue;
        if (wanted == nullptr || rzxml::CompareOrdinal(childName, wanted) == 0) {
            children[i] = nullptr;
            child->parent = removed;
            removed = child;
        }
    }
    if (removed == nullptr) return true;
    {
        rzxml::Reclaimer reclaimer;
        while (removed != nullptr) {
            RZXMLElement* following = removed->parent;
            Construct::Destroy(removed, reclaimer);
            removed = following;
        }
    }
    rzxml::PageBuilder builder;
    int32_t kept = 0;
    for (int32_t i = 0; i < childCount; ++i) {
        if (children[i] == nullptr) continue;
        if (i != kept) MoveDown(*this, i, kept, builder);
        ++kept;
    }
    childCount = kept;
    rzxml::TrimChildArray(*this);
    return true;
}

bool RZXMLElement::RemoveChild(int32_t index) {
    if (index < 0 || index >= childCount || children == nullptr) return false;
    if (!ChildrenAgreeFrom(*this, index)) {
        RemoveByArrays(*this, [index](int32_t i) { return i == index; });
        rzxml::TrimChildArray(*this);
        return true;
    }
    Construct::Destroy(children[index]);
    children[index] = nullptr;
    rzxml::PageBuilder builder;
    for (int32_t i = index + 1; i < childCount; ++i) MoveDown(*this, i, i - 1, builder);
    --childCount;
    rzxml::TrimChildArray(*this);
    return true;
}

bool RZXMLElement::HasAttribute(const WideChar* wanted) {
    if (wanted == nullptr || tag == nullptr) return false;
    return tag->HasAttribute(wanted);
}

// Without memory for the copy the old body text stays.
void RZXMLElement::SetBodyText(const WideChar* text) { rzxml::AssignString(&bodyText, &bodyTextLength, text); }
