// The library's only way to make and destroy model objects and to reach
// their private state. Every maker returns null when memory runs out and
// then leaves nothing behind. Makers that take a PageBuilder carve the
// object (and what it owns) from the builder's pages; without one each
// block gets a page of its own (page_store.h).
//
// Objects are never handed to operator delete: Destroy releases an object
// with everything it owns, through a Reclaimer when many go at once.
#ifndef RZXML_MODEL_CONSTRUCT_H
#define RZXML_MODEL_CONSTRUCT_H

#include <new>

#include "page_store.h"
#include "rzxml.h"

namespace rzxml {
class PointerSet;
namespace detail {

struct Construct {
    static RZXMLAttribute* NewAttribute(PageBuilder* builder = nullptr) { return Make<RZXMLAttribute>(builder); }
    // An attribute holding copies of name and value (either may be null).
    static RZXMLAttribute* NewAttribute(const WideChar* name, const WideChar* value);
    // A copy of source and of every attribute after it; null source gives null.
    static RZXMLAttribute* CopyChain(const RZXMLAttribute* source, PageBuilder* builder = nullptr);

    static RZXMLTag* NewTag(PageBuilder* builder = nullptr) { return Make<RZXMLTag>(builder); }
    // A copy of source's name, flag and whole chain; null source gives an empty tag.
    static RZXMLTag* CopyTag(const RZXMLTag* source, PageBuilder* builder = nullptr);

    static RZXMLElement* NewElement(PageBuilder* builder = nullptr) { return Make<RZXMLElement>(builder); }
    // A parentless deep copy of source's subtree; null source gives an empty element.
    static RZXMLElement* CopyElement(const RZXMLElement* source);
    static RZXMLElement* CopyElement(const RZXMLElement* source, PageBuilder& builder);

    static RZXMLListElement* NewList();

    // Each destroys the object and all it owns: an attribute the rest of
    // its chain, a tag its name and chain, an element its whole subtree.
    // Null is a no-op.
    static void Destroy(RZXMLAttribute* chain);
    static void Destroy(RZXMLAttribute* chain, Reclaimer& reclaimer);
    static void Destroy(RZXMLTag* tag);
    static void Destroy(RZXMLTag* tag, Reclaimer& reclaimer);
    static void Destroy(RZXMLElement* element);
    static void Destroy(RZXMLElement* element, Reclaimer& reclaimer);
    static void Destroy(RZXMLListElement* list);

    // What an element owns (descendants, tag, body text, child array), not
    // the element itself.
    static void ReleaseContents(RZXMLElement& element, Reclaimer& reclaimer);
    // The same for a tree whose links disagree with its arrays, leaving
    // what kept holds and the arrays keptArrays holds (both grow).
    static void ReleaseByArrays(RZXMLElement& root, PointerSet& kept, PointerSet& keptArrays, Reclaimer& reclaimer);
    // ReleaseContents for a root whose parent links come back to it.
    static void ReleaseAmongAncestors(RZXMLElement& root, Reclaimer& reclaimer);

#if defined(RZXML_MSVC_SLOT0)
    // Slot 0 of the four classes on Windows, the scalar deleting destructor
    // an MSVC host calls with flags 1 for `delete` (rzxml.h says why): with
    // bit 0 set, what the Delete exports do with the object (an element
    // that has a parent is left to it); without, the destructor's work only.
    // Each class defines its slot in its own file, which keeps its vtable
    // in its own layer.
    template <class Object>
    static void* DeletingDestructor(Object* object, unsigned int flags) {
        if ((flags & 1u) == 0) {
            object->~Object();
        } else if (Releasable(*object)) {
            Destroy(object);
        }
        return object;
    }
    static bool Releasable(const RZXMLElement& element) { return element.parent == nullptr; }
    template <class Object>
    static bool Releasable(const Object&) {
        return true;
    }
#endif

    // Which of the four classes object is, told by its vtable pointer.
    enum class Kind { Attribute, Tag, Element, List, Unknown };
    static Kind KindOf(const void* object);

    // Private bookkeeping of an element.
    static int32_t& IndexInParent(RZXMLElement& element) { return element.indexInParent; }
    static int32_t IndexInParent(const RZXMLElement& element) { return element.indexInParent; }

    // A new object of class Object (not the list), default-constructed in
    // a block of its own or from builder; null when memory runs out.
    template <class Object>
    static Object* Make(PageBuilder* builder) {
        uint32_t offset = 0;
        void* block = TakeBlock(builder, sizeof(Object), alignof(Object), &offset);
        if (block == nullptr) return nullptr;
        return Place<Object>(block, offset);
    }

    // A new object of class Object, default-constructed in block, which
    // lies offset bytes into its page.
    template <class Object>
    static Object* Place(void* block, uint32_t offset) {
        Object* object = new (block) Object();
        object->storageOffset = offset;
        return object;
    }

    // Gives the block of an object that owns nothing any more back.
    template <class Object>
    static void Drop(Object* object, Reclaimer& reclaimer) {
        reclaimer.Drop(object, object->storageOffset, sizeof(Object));
    }
};

}  // namespace detail
}  // namespace rzxml

#endif
