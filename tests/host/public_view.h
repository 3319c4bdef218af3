// The four classes as a host sees them when it declares them itself from
// the interface alone: the public data members in their order and the
// virtual operations in slot order, nothing private. A host built that
// way reads the library's objects through these declarations, so the
// library's own classes must put every public member where these do
// (public_layout_test.cpp holds them to it).
#ifndef RZXML_TESTS_HOST_PUBLIC_VIEW_H
#define RZXML_TESTS_HOST_PUBLIC_VIEW_H

#include <stdint.h>

namespace public_view {

class Attribute;
class Tag;
class Element;

// Slot 0: the scalar deleting destructor's one slot on Windows (as a
// mingw-w64 host declares it), the virtual destructor elsewhere.
#if defined(_WIN32)
#define RZXML_VIEW_SLOT0(Class) virtual void* DeletingDestructor(unsigned int flags)
#else
#define RZXML_VIEW_SLOT0(Class) virtual ~Class()
#endif

class Attribute {
public:
    RZXML_VIEW_SLOT0(Attribute);
    virtual bool AppendAttribute(Attribute* attribute);
    virtual Attribute* NewAttribute();
    virtual char16_t* GetName();
    virtual Attribute* GetNext();
    virtual char16_t* GetValue();
    virtual bool Parse(const char16_t* text, int32_t* position, int32_t end);
    virtual char16_t* GetValueByName(const char16_t* name);
    virtual bool HasAttribute(const char16_t* name);
    virtual void ReservedSlot();
    virtual void SetName(const char16_t* name);
    virtual void SetValue(const char16_t* value);
    virtual bool SetAttribute(const char16_t* name, const char16_t* value);
    virtual int32_t GetSerializedLength();
    virtual void Serialize(char16_t* output, int32_t* position);

    char16_t* name;
    int32_t nameLength;
    char16_t* value;
    int32_t valueLength;
    Attribute* next;
};

class Tag {
public:
    RZXML_VIEW_SLOT0(Tag);
    virtual bool AppendAttribute(Attribute* attribute);
    virtual Attribute* NewAttribute();
    virtual bool RemoveAttribute(const char16_t* name);
    virtual char16_t* GetAttributeName(int32_t index);
    virtual char16_t* GetAttributeValue(int32_t index);
    virtual char16_t* GetAttributeValueByName(const char16_t* name);
    virtual char16_t* GetName();
    virtual int32_t IsEmptyElement();
    virtual int32_t GetAttributeCount();
    virtual bool Parse(const char16_t* text, int32_t* position, int32_t end);
    virtual bool ReservedSlot();
    virtual bool HasAttribute(const char16_t* name);
    virtual void SetName(const char16_t* name);
    virtual void SetEmptyElement(int32_t flag);
    virtual bool SetAttribute(const char16_t* name, const char16_t* value);
    virtual int32_t GetSerializedLength();
    virtual void Serialize(char16_t* output, int32_t* position);

    char16_t* name;
    int32_t nameLength;
    Attribute* firstAttribute;
    int32_t emptyElement;
};

class Element {
public:
    RZXML_VIEW_SLOT0(Element);
    virtual bool AppendChild(Element* child);
    virtual Element* AppendChildCopy(const Element* source);
    virtual char16_t* GetAttributeName(int32_t index);
    virtual char16_t* GetAttributeValue(int32_t index);
    virtual char16_t* GetAttributeValueByName(const char16_t* name);
    virtual Element* GetChild(int32_t index);
    virtual Element* GetParent();
    virtual char16_t* GetTagName();
    virtual int32_t GetChildCount();
    virtual bool InsertChildCopy(int32_t index, const Element* source);
    virtual bool RemoveChildren(const char16_t* name);
    virtual bool RemoveChild(int32_t index);
    virtual bool Parse(const char16_t* text, int32_t* position, int32_t length);
    virtual bool AppendOutline(char16_t* output);
    virtual bool HasAttribute(const char16_t* name);
    virtual void SetBodyText(const char16_t* text);
    virtual int32_t GetSerializedLength();
    virtual void Serialize(char16_t* output, int32_t* position);
    virtual int32_t ToString(char16_t* output);

    Element** children;
    Element* parent;
    Tag* tag;
    char16_t* bodyText;
    int32_t bodyTextLength;
    int32_t childCount;
};

class ListElement {
public:
    RZXML_VIEW_SLOT0(ListElement);
    virtual int32_t GetCount();
    virtual bool AddElement(Element* element, const char16_t* sortKey, bool rejectDuplicates);
    virtual bool Clear();
    virtual Element* GetElement(int32_t index);
    virtual bool Select(const char16_t* tagPattern, Element* root, bool recursive, const char16_t* condition,
                        const char16_t* sortKey);
    virtual bool Refine(ListElement* sourceList, const char16_t* condition, const char16_t* sortKey);

    int32_t count;
    int32_t capacity;
    Element** items;
};

#undef RZXML_VIEW_SLOT0

}  // namespace public_view

#endif
