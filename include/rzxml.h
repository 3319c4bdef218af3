/*
 * rzxml: an in-process XML library for UTF-16 text.
 *
 * This header is the whole binary interface between librzxml.so and a host.
 * It is C++ and compiles on its own as C++11 or later: the nine exports have
 * C linkage, so that a host finds them by their plain names (dlsym), but the
 * classes and char16_t are C++, and a C compiler cannot read it.
 *
 * Layout rules a host relies on:
 *   - Four classes with no base class. Every operation is virtual and the
 *     slot order below is fixed: the destructor first, then the operations
 *     in the order they are declared here.
 *   - The public data members come right after the vtable pointer, in the
 *     order declared; hosts read them (and a few of them write them) in place.
 *     Private state, where a class has any, follows the public members or
 *     fills what would otherwise be padding between them: no public member
 *     moves for it, and hosts never touch it.
 *   - Hosts never construct these classes: objects come from the Create*
 *     exports and from operations of other objects, and an object that
 *     nothing owns goes back through one of the Delete* exports.
 *   - Strings are NUL-terminated UTF-16 (WideChar). Every setter copies its
 *     argument; every returned string belongs to the object that returned it.
 *   - No operation throws. Null, false or 0 means "none" or "failed".
 *
 * What the library assumes of members a host writes:
 *   - A length member gives the units its string holds: the library reads
 *     (writes, copies, compares) as many units as it says, so it must not
 *     exceed the string, which still ends in a terminator.
 *   - A text given to Parse with a length still has a terminator at its
 *     true end: the look-aheads that tell "<", "<!", "<![CDATA[", "&amp;"
 *     or "&#x41;" apart read up to ten units past the length, and stop at
 *     the terminator.
 *   - Links and arrays may disagree (a parent link pointed elsewhere, an
 *     element in two slots, a slot holding an ancestor, a count below the
 *     array's length): the arrays are what counts. Every walk (measure,
 *     Serialize, ToString, AppendOutline, the deep copies, Select, the
 *     release) goes by the links while each child's parent link names the
 *     element whose array holds it, and from the first that does not on by
 *     the arrays alone with a record of its own of the way back: a parent
 *     link is then never followed, and an element that two slots hold is
 *     visited (written, copied, selected) twice. A slot holding an ancestor
 *     makes that walk endless, so it enters at most four times as many
 *     elements as the tree holds distinct ones and ends there: measuring
 *     and writing end at the same element, so no write exceeds its measure,
 *     while a copy fails and Select answers false. Time and memory stay
 *     proportional to the tree's real size. Where the walk finds no memory
 *     for its record, the measure says 2147483647 and the write ends early.
 *   - Releasing such a tree frees every element its arrays reach once, and
 *     each array and tag once however many elements hold it; it leaves
 *     alone the element's ancestors (up its parent links) and what only
 *     they reach, and frees nothing when memory for telling them apart runs
 *     out. A slot outside the released subtree that holds part of it is not
 *     looked at: it then holds what was freed, as a pointer a host kept
 *     would, and is the host's to clear. The same holds for RemoveChild and
 *     RemoveChildren, which release a removed child and copy later siblings.
 *
 * The library is built without RTTI and exports only the nine functions
 * below, so the classes' typeinfo is not there to link against: a host
 * built with -fsanitize=undefined needs -fno-sanitize=vptr as well.
 *
 * On Windows, rzxml.dll serves hosts built with MSVC and with mingw-w64
 * alike, through one vtable. MSVC gives a virtual destructor one slot (the
 * scalar deleting destructor, called with flags whose bit 0 asks for the
 * memory to be freed too) where g++ gives it two, so slot 0 is declared
 * twice: an MSVC host (_MSC_VER) sees `virtual ~X()`, and mingw-w64 hosts
 * and the library itself (RZXML_MSVC_SLOT0) see DeletingDestructor, which
 * has the scalar deleting destructor's signature and does its work. A
 * mingw-w64 host releases objects through the Delete* exports; an MSVC host
 * may also use `delete`. Nothing else that differs between the two ABIs is
 * in the interface: no operation returns a struct by value, none is
 * overloaded, and there are no base classes and no RTTI.
 */
#ifndef RZXML_H
#define RZXML_H

#include <stdint.h>

/* One UTF-16 code unit. */
typedef char16_t WideChar;

#if defined(_WIN32) && !defined(_MSC_VER)
#define RZXML_MSVC_SLOT0 1
#endif

class RZXMLAttribute;
class RZXMLTag;
class RZXMLElement;
class RZXMLListElement;

namespace rzxml {
namespace detail {
/* The library's own door to the private constructors. */
struct Construct;
}  // namespace detail
}  // namespace rzxml

/*
 * One name="value" pair. Attributes form a singly linked chain in document
 * order; each attribute owns its successor, so the head owns the chain.
 */
class RZXMLAttribute {
public:
#if defined(RZXML_MSVC_SLOT0)
    /* Destroys the rest of the chain, then the name and the value; with bit 0 of flags set, releases
       the object too. Returns the object. */
    virtual void* DeletingDestructor(unsigned int flags);

private:
    ~RZXMLAttribute();

public:
#else
    /* Destroys the rest of the chain, then the name and the value. */
    virtual ~RZXMLAttribute();
#endif
    /* Links attribute (and whatever follows it) after the last one; null is a no-op.
       False, with nothing changed, when the chain would then come back on itself:
       attribute is already in this chain, or its own chain holds this chain's last
       attribute. An attribute that another chain or tag owns is not recognised:
       appending one is the caller's fault. */
    virtual bool AppendAttribute(RZXMLAttribute* attribute);
    /* Appends a new empty attribute at the end of the chain; null when memory runs out. */
    virtual RZXMLAttribute* NewAttribute();
    /* The name member, null included. */
    virtual WideChar* GetName();
    /* The next member. */
    virtual RZXMLAttribute* GetNext();
    /* The value member, null included. */
    virtual WideChar* GetValue();
    /* Reads name and quoted value from markup; leaves *position on the closing quote.
       False for a null text or position. */
    virtual bool Parse(const WideChar* text, int32_t* position, int32_t end);
    /* The value of the first attribute from here on whose name matches exactly. */
    virtual WideChar* GetValueByName(const WideChar* name);
    /* True when some attribute from here on has exactly this name. */
    virtual bool HasAttribute(const WideChar* name);
    /* Does nothing; keeps its vtable slot. */
    virtual void ReservedSlot();
    /* Replaces the name by a copy of name; null clears it. */
    virtual void SetName(const WideChar* name);
    /* Replaces the value by a copy of value; null clears it. */
    virtual void SetValue(const WideChar* value);
    /* Sets the value of the first attribute whose name matches ignoring ASCII case,
       fills the first nameless attribute, or appends; false for a null name or when
       memory runs out (the chain then stays as it was). */
    virtual bool SetAttribute(const WideChar* name, const WideChar* value);
    /* Units that Serialize writes for this attribute and every one after it. */
    virtual int32_t GetSerializedLength();
    /* Writes " name='value'" for this attribute and the rest of the chain. */
    virtual void Serialize(WideChar* output, int32_t* position);

    WideChar* name;     /* owned; null while there is no name */
    int32_t nameLength; /* units in name, 0 without one */
#if UINTPTR_MAX > 0xFFFFFFFFu
private:
    uint32_t storageOffset; /* library bookkeeping, in what would be padding */
public:
#endif
    WideChar* value;      /* owned; null while there is no value */
    int32_t valueLength;  /* units in value, 0 without one */
    RZXMLAttribute* next; /* owned successor; null at the end of the chain */

private:
#if UINTPTR_MAX <= 0xFFFFFFFFu
    /* With 4-byte pointers nothing pads after nameLength: the bookkeeping
       comes last, where it moves no public member. */
    uint32_t storageOffset; /* library bookkeeping */
#endif
    RZXMLAttribute();
    RZXMLAttribute(const RZXMLAttribute&);
    RZXMLAttribute& operator=(const RZXMLAttribute&);
    friend struct rzxml::detail::Construct;
};

/*
 * A start tag: the element's name, its attribute chain and whether the
 * element closes itself.
 */
class RZXMLTag {
public:
#if defined(RZXML_MSVC_SLOT0)
    /* Destroys the name and the attribute chain; with bit 0 of flags set, releases
       the object too. Returns the object. */
    virtual void* DeletingDestructor(unsigned int flags);

private:
    ~RZXMLTag();

public:
#else
    /* Frees the name and destroys the attribute chain. */
    virtual ~RZXMLTag();
#endif
    /* Takes ownership of attribute (and its chain) at the end; null is a no-op. False,
       with nothing changed, where the chain's AppendAttribute refuses it. An attribute
       that another chain or tag owns is not recognised: appending one is the caller's
       fault. */
    virtual bool AppendAttribute(RZXMLAttribute* attribute);
    /* Appends a new empty attribute; null when memory runs out. */
    virtual RZXMLAttribute* NewAttribute();
    /* Removes the first attribute with exactly this name (null: all of them); always true. */
    virtual bool RemoveAttribute(const WideChar* name);
    /* Name of the attribute at index (index <= 0 gives the first); null past the end. */
    virtual WideChar* GetAttributeName(int32_t index);
    /* Value of the attribute at index (index <= 0 gives the first); null past the end. */
    virtual WideChar* GetAttributeValue(int32_t index);
    /* Value of the first attribute with exactly this name. */
    virtual WideChar* GetAttributeValueByName(const WideChar* name);
    /* The name member, null included. */
    virtual WideChar* GetName();
    /* The emptyElement member as stored. */
    virtual int32_t IsEmptyElement();
    /* Number of attributes in the chain. */
    virtual int32_t GetAttributeCount();
    /* Reads a start tag from markup; leaves *position on its final '>'.
       False for a null text or position. */
    virtual bool Parse(const WideChar* text, int32_t* position, int32_t end);
    /* Does nothing; returns true. */
    virtual bool ReservedSlot();
    /* True when some attribute has exactly this name. */
    virtual bool HasAttribute(const WideChar* name);
    /* Replaces the name by a copy of name; null clears it. */
    virtual void SetName(const WideChar* name);
    /* Stores the self-closing flag as given. */
    virtual void SetEmptyElement(int32_t flag);
    /* The chain's SetAttribute; on a tag without attributes it makes the first one. */
    virtual bool SetAttribute(const WideChar* name, const WideChar* value);
    /* Units that Serialize writes. */
    virtual int32_t GetSerializedLength();
    /* Writes the start tag, "/>" closing it when emptyElement is 1. */
    virtual void Serialize(WideChar* output, int32_t* position);

    WideChar* name;                 /* owned; null while there is no name */
    int32_t nameLength;             /* units in name, 0 without one */
    RZXMLAttribute* firstAttribute; /* owned head of the chain; null without attributes */
    /* 1 when the element closes itself: the start tag ends in "/>" and no end
       tag follows, so a body text or children of the element are written after
       the "/>", where a later read gives them to the enclosing element (set it
       to 0 when giving such an element content; rzxml.hpp's builders do). 0:
       ">" and an end tag; any other value: ">" and no end tag. */
    int32_t emptyElement;

private:
    uint32_t storageOffset; /* library bookkeeping, in what would be padding */

    RZXMLTag();
    RZXMLTag(const RZXMLTag&);
    RZXMLTag& operator=(const RZXMLTag&);
    friend struct rzxml::detail::Construct;
};

/*
 * A node of the document tree. An element owns its tag, its body text,
 * its child array and every child in it.
 */
class RZXMLElement {
public:
#if defined(RZXML_MSVC_SLOT0)
    /* Destroys the whole subtree, the tag and the body text; with bit 0 of flags set, releases
       the object too, but leaves an element that has a parent to it, as the Delete exports
       do. Returns the object. */
    virtual void* DeletingDestructor(unsigned int flags);

private:
    ~RZXMLElement();

public:
#else
    /* Destroys the whole subtree, the tag and the body text. */
    virtual ~RZXMLElement();
#endif
    /* Takes child as the new last child. False, with nothing changed, for null, for
       a child that already has a parent, for this element or one of its ancestors,
       and when memory runs out. */
    virtual bool AppendChild(RZXMLElement* child);
    /* Appends a deep copy of source (null: an empty element); null when memory runs out. */
    virtual RZXMLElement* AppendChildCopy(const RZXMLElement* source);
    /* Name of the tag's attribute at index; null for a negative index or without a tag. */
    virtual WideChar* GetAttributeName(int32_t index);
    /* Value of the tag's attribute at index; null for a negative index or without a tag. */
    virtual WideChar* GetAttributeValue(int32_t index);
    /* Value of the first attribute with exactly this name. */
    virtual WideChar* GetAttributeValueByName(const WideChar* name);
    /* The child at index; null outside 0 .. childCount - 1. */
    virtual RZXMLElement* GetChild(int32_t index);
    /* The parent member. */
    virtual RZXMLElement* GetParent();
    /* The tag's name; null without a tag. */
    virtual WideChar* GetTagName();
    /* The childCount member. */
    virtual int32_t GetChildCount();
    /* Inserts a deep copy of source at index (clamped); false when memory runs out. */
    virtual bool InsertChildCopy(int32_t index, const RZXMLElement* source);
    /* Removes every named child whose tag name is name (null: every named child); true. Each
       child after the first removed one is released and a deep copy of it takes its new slot (as
       for RemoveChild), and null slots are dropped. Where the children's links disagree with the
       array, the children left close up as they are. */
    virtual bool RemoveChildren(const WideChar* name);
    /* Removes the child at index; false outside 0 .. childCount - 1. Every later sibling is
       released and a deep copy of it takes its place one slot down, so a pointer a host kept to
       a later sibling, or into its subtree, no longer refers to the tree; a null slot among them
       becomes a new element without a tag. Where the children's links disagree with the array
       (see the top of this file), the later siblings move down as they are, and a removed child
       that another slot still holds stays there. */
    virtual bool RemoveChild(int32_t index);
    /* Reads one element, nested ones included, from markup; length -1 reads to the
       terminator. Leaves *position on the element's last unit; false for a null text
       or position, malformed markup, or when memory runs out (what was read stays).
       With a length the text still needs its terminator (see the top of this file). */
    virtual bool Parse(const WideChar* text, int32_t* position, int32_t length);
    /* Appends one line per tagged element to the terminated output: the depth in
       decimal digits (the root of the whole tree is 1), the tag name right after it
       with no blank, and a line feed ("1shop\n2item\n"); false only for a null output. */
    virtual bool AppendOutline(WideChar* output);
    /* True when the tag has an attribute with exactly this name. */
    virtual bool HasAttribute(const WideChar* name);
    /* Replaces the body text by a copy of text; null clears it. */
    virtual void SetBodyText(const WideChar* text);
    /* Units that Serialize writes for the whole subtree. */
    virtual int32_t GetSerializedLength();
    /* Writes the subtree as markup at output[*position], advancing *position. */
    virtual void Serialize(WideChar* output, int32_t* position);
    /* Writes the subtree and a terminator into GetSerializedLength() + 1 units;
       returns the units written before the terminator (0 for a null output). */
    virtual int32_t ToString(WideChar* output);

    RZXMLElement** children; /* owned array of childCount owned children; null without */
    RZXMLElement* parent;    /* the element whose array holds this one; null for a root */
    RZXMLTag* tag;           /* owned; null while the element has no tag */
    WideChar* bodyText;      /* owned; null while there is no body text */
    int32_t bodyTextLength;  /* units in bodyText, 0 without one */
    int32_t childCount;      /* number of children */

private:
    RZXMLElement();
    RZXMLElement(const RZXMLElement&);
    RZXMLElement& operator=(const RZXMLElement&);
    friend struct rzxml::detail::Construct;

    uint32_t storageOffset; /* library bookkeeping */
    int32_t indexInParent;  /* position hint in parent->children, for walks */
};

/*
 * A sorted list of element pointers. It owns its array, never the elements.
 */
class RZXMLListElement {
public:
#if defined(RZXML_MSVC_SLOT0)
    /* Releases the array (the elements are untouched); with bit 0 of flags set, releases
       the object too. Returns the object. */
    virtual void* DeletingDestructor(unsigned int flags);

private:
    ~RZXMLListElement();

public:
#else
    /* Releases the array; the elements are untouched. */
    virtual ~RZXMLListElement();
#endif
    /* The count member. */
    virtual int32_t GetCount();
    /* Inserts element where sortKey ("attr" or "attr DESC") places it; false for null,
       a refused duplicate, or when the array cannot grow. */
    virtual bool AddElement(RZXMLElement* element, const WideChar* sortKey, bool rejectDuplicates);
    /* Releases the array: count, capacity 0 and items null; true. */
    virtual bool Clear();
    /* The element at index; null outside 0 .. count - 1. */
    virtual RZXMLElement* GetElement(int32_t index);
    /* Replaces the list with the children (or, recursively, descendants) of root whose
       tag name matches tagPattern and that satisfy condition. */
    virtual bool Select(const WideChar* tagPattern, RZXMLElement* root, bool recursive, const WideChar* condition,
                        const WideChar* sortKey);
    /* Adds the elements of sourceList that satisfy an attribute condition. */
    virtual bool Refine(RZXMLListElement* sourceList, const WideChar* condition, const WideChar* sortKey);

    int32_t count;        /* pointers in use */
    int32_t capacity;     /* slots allocated in items, grown 2000 at a time */
    RZXMLElement** items; /* owned array; null while nothing is allocated */

private:
    RZXMLListElement();
    RZXMLListElement(const RZXMLListElement&);
    RZXMLListElement& operator=(const RZXMLListElement&);
    friend struct rzxml::detail::Construct;
};

extern "C" {
/* 1 when the library serves the 16-unit interface version, else 0. */
int32_t CheckVersion(const WideChar* version);
/* A new empty attribute; null when memory runs out. */
RZXMLAttribute* CreateRZXMLAttribute();
/* A new empty element, or a parentless deep copy of source; null when memory runs out. */
RZXMLElement* CreateRZXMLElement(const RZXMLElement* source);
/* A new empty result list; null when memory runs out. */
RZXMLListElement* CreateRZXMLListElement();
/* A new empty tag; null when memory runs out. */
RZXMLTag* CreateRZXMLTag();
/* The release routine under four names: each destroys any of the four kinds; null is a
   no-op. An element that still has a parent is left alone, since the parent owns it.
   A tag or attribute that an element or chain owns cannot be recognised: releasing
   one stays the caller's fault, as does storing one in a second owner. */
void DeleteRZXMLAttribute(void* object);
void DeleteRZXMLElement(void* object);
void DeleteRZXMLListElement(void* object);
void DeleteRZXMLTag(void* object);
}

/* The interface version this header describes. */
#define RZXML_INTERFACE_VERSION u"0001001099999999"

#endif /* RZXML_H */
