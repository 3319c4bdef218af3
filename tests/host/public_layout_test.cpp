// A host that declares the classes from the interface alone
// (public_view.h: public members in order, operations in slot order)
// reads the library's objects right: every public member lies where that
// declaration puts it, every operation has the slot it gives, and a class
// has as many slots. Private bookkeeping that sat between public members
// (where it is padding on x64 but not on 32-bit x86) moves them for such a
// host, and fails here.
#include <gtest/gtest.h>
#include <string.h>

#include <cstddef>
#include <string>

#include "host/loaded_library.h"
#include "host/public_view.h"
#include "rzxml.h"

namespace {

// Where member lies in object, in bytes.
std::ptrdiff_t OffsetOf(const void* object, const void* member) {
    return static_cast<const char*>(member) - static_cast<const char*>(object);
}

// The vtable slot a pointer to a virtual operation names. g++ keeps it in
// the pointer's first word: one more than the slot's byte offset, or on
// ARM the offset itself (the second word then marks it virtual).
template <class Operation>
std::ptrdiff_t SlotOf(Operation operation) {
    struct Words {
        std::ptrdiff_t pointer;
        std::ptrdiff_t adjustment;
    } words;
    static_assert(sizeof(operation) == sizeof(words), "a pointer to an operation takes two words");
    memcpy(&words, &operation, sizeof(words));
#if defined(__arm__) || defined(__aarch64__)
    return words.pointer / static_cast<std::ptrdiff_t>(sizeof(void*));
#else
    return (words.pointer - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
#endif
}

std::u16string Text(const char16_t* s) { return s == nullptr ? u"(null)" : std::u16string(s); }

class PublicLayout : public rzxml_test::LoadedLibrary {
protected:
    void SetUp() override {
        LoadedLibrary::SetUp();
        root = createElement(nullptr);
        ASSERT_NE(root, nullptr);
        int32_t position = 0;
        const char16_t text[] = u"<r a='1' bee='22'>body<c/><d/></r>";
        ASSERT_TRUE(root->Parse(text, &position, -1));
        list = createList();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->Select(u"*", root, false, nullptr, nullptr));
        ASSERT_EQ(list->count, 2);
    }
    void TearDown() override {
        if (list != nullptr) deleteList(list);
        if (root != nullptr) deleteElement(root);
        LoadedLibrary::TearDown();
    }

    RZXMLElement* root = nullptr;
    RZXMLListElement* list = nullptr;
};

// Each public member: its offset through the host's declaration and
// through rzxml.h, and the two reads agree.
#define RZXML_SAME_MEMBER(view, real, member)                                                          \
    do {                                                                                               \
        EXPECT_EQ(OffsetOf(view, &(view)->member), OffsetOf(real, &(real)->member)) << #member;        \
        EXPECT_TRUE(memcmp(&(view)->member, &(real)->member, sizeof((real)->member)) == 0) << #member; \
    } while (0)

TEST_F(PublicLayout, EveryPublicMemberLiesWhereTheInterfaceAloneSays) {
    RZXMLTag* tag = root->tag;
    RZXMLAttribute* attribute = tag->firstAttribute;
    auto* viewElement = reinterpret_cast<public_view::Element*>(root);
    auto* viewTag = reinterpret_cast<public_view::Tag*>(tag);
    auto* viewAttribute = reinterpret_cast<public_view::Attribute*>(attribute);
    auto* viewList = reinterpret_cast<public_view::ListElement*>(list);

    RZXML_SAME_MEMBER(viewAttribute, attribute, name);
    RZXML_SAME_MEMBER(viewAttribute, attribute, nameLength);
    RZXML_SAME_MEMBER(viewAttribute, attribute, value);
    RZXML_SAME_MEMBER(viewAttribute, attribute, valueLength);
    RZXML_SAME_MEMBER(viewAttribute, attribute, next);
    RZXML_SAME_MEMBER(viewTag, tag, name);
    RZXML_SAME_MEMBER(viewTag, tag, nameLength);
    RZXML_SAME_MEMBER(viewTag, tag, firstAttribute);
    RZXML_SAME_MEMBER(viewTag, tag, emptyElement);
    RZXML_SAME_MEMBER(viewElement, root, children);
    RZXML_SAME_MEMBER(viewElement, root, parent);
    RZXML_SAME_MEMBER(viewElement, root, tag);
    RZXML_SAME_MEMBER(viewElement, root, bodyText);
    RZXML_SAME_MEMBER(viewElement, root, bodyTextLength);
    RZXML_SAME_MEMBER(viewElement, root, childCount);
    RZXML_SAME_MEMBER(viewList, list, count);
    RZXML_SAME_MEMBER(viewList, list, capacity);
    RZXML_SAME_MEMBER(viewList, list, items);

    // What such a host reads: the document as parsed.
    EXPECT_EQ(Text(viewAttribute->name), u"a");
    EXPECT_EQ(Text(viewAttribute->value), u"1");
    EXPECT_EQ(viewAttribute->valueLength, 1);
    ASSERT_NE(viewAttribute->next, nullptr);
    EXPECT_EQ(Text(viewAttribute->next->value), u"22");
    EXPECT_EQ(viewAttribute->next->nameLength, 3);
    EXPECT_EQ(viewAttribute->next->next, nullptr);
    EXPECT_EQ(Text(viewTag->name), u"r");
    EXPECT_EQ(viewTag->emptyElement, 0);
    EXPECT_EQ(Text(viewElement->bodyText), u"body");
    ASSERT_EQ(viewElement->childCount, 2);
    EXPECT_EQ(viewElement->children[1]->parent, viewElement);
    EXPECT_EQ(Text(viewElement->children[1]->tag->name), u"d");
    EXPECT_EQ(viewElement->children[0]->tag->emptyElement, 1);
    EXPECT_EQ(viewList->items[0], viewElement->children[0]);
}

// Each operation's slot through the host's declaration and through rzxml.h.
#define RZXML_SAME_SLOT(View, Real, operation) \
    EXPECT_EQ(SlotOf(&public_view::View::operation), SlotOf(&Real::operation)) << #operation

// A class's slot count: one past its last operation's slot.
#define RZXML_SAME_SLOT_COUNT(View, Real, last) \
    EXPECT_EQ(SlotOf(&public_view::View::last) + 1, SlotOf(&Real::last) + 1) << #View " slots"

TEST_F(PublicLayout, EveryOperationHasTheSlotTheInterfaceAloneSays) {
    RZXML_SAME_SLOT(Attribute, RZXMLAttribute, AppendAttribute);
    RZXML_SAME_SLOT(Attribute, RZXMLAttribute, NewAttribute);
    RZXML_SAME_SLOT(Attribute, RZXMLAttribute, GetName);
    RZXML_SAME_SLOT(Attribute, RZXMLAttribute, GetNext);
    RZXML_SAME_SLOT(Attribute, RZXMLAttribute, GetValue);
    RZXML_SAME_SLOT(Attribute, RZXMLAttribute, Parse);
    RZXML_SAME_SLOT(Attribute, RZXMLAttribute, GetValueByName);
    RZXML_SAME_SLOT(Attribute, RZXMLAttribute, HasAttribute);
    RZXML_SAME_SLOT(Attribute, RZXMLAttribute, ReservedSlot);
    RZXML_SAME_SLOT(Attribute, RZXMLAttribute, SetName);
    RZXML_SAME_SLOT(Attribute, RZXMLAttribute, SetValue);
    RZXML_SAME_SLOT(Attribute, RZXMLAttribute, SetAttribute);
    RZXML_SAME_SLOT(Attribute, RZXMLAttribute, GetSerializedLength);
    RZXML_SAME_SLOT_COUNT(Attribute, RZXMLAttribute, Serialize);

    RZXML_SAME_SLOT(Tag, RZXMLTag, AppendAttribute);
    RZXML_SAME_SLOT(Tag, RZXMLTag, NewAttribute);
    RZXML_SAME_SLOT(Tag, RZXMLTag, RemoveAttribute);
    RZXML_SAME_SLOT(Tag, RZXMLTag, GetAttributeName);
    RZXML_SAME_SLOT(Tag, RZXMLTag, GetAttributeValue);
    RZXML_SAME_SLOT(Tag, RZXMLTag, GetAttributeValueByName);
    RZXML_SAME_SLOT(Tag, RZXMLTag, GetName);
    RZXML_SAME_SLOT(Tag, RZXMLTag, IsEmptyElement);
    RZXML_SAME_SLOT(Tag, RZXMLTag, GetAttributeCount);
    RZXML_SAME_SLOT(Tag, RZXMLTag, Parse);
    RZXML_SAME_SLOT(Tag, RZXMLTag, ReservedSlot);
    RZXML_SAME_SLOT(Tag, RZXMLTag, HasAttribute);
    RZXML_SAME_SLOT(Tag, RZXMLTag, SetName);
    RZXML_SAME_SLOT(Tag, RZXMLTag, SetEmptyElement);
    RZXML_SAME_SLOT(Tag, RZXMLTag, SetAttribute);
    RZXML_SAME_SLOT(Tag, RZXMLTag, GetSerializedLength);
    RZXML_SAME_SLOT_COUNT(Tag, RZXMLTag, Serialize);

    RZXML_SAME_SLOT(Element, RZXMLElement, AppendChild);
    RZXML_SAME_SLOT(Element, RZXMLElement, AppendChildCopy);
    RZXML_SAME_SLOT(Element, RZXMLElement, GetAttributeName);
    RZXML_SAME_SLOT(Element, RZXMLElement, GetAttributeValue);
    RZXML_SAME_SLOT(Element, RZXMLElement, GetAttributeValueByName);
    RZXML_SAME_SLOT(Element, RZXMLElement, GetChild);
    RZXML_SAME_SLOT(Element, RZXMLElement, GetParent);
    RZXML_SAME_SLOT(Element, RZXMLElement, GetTagName);
    RZXML_SAME_SLOT(Element, RZXMLElement, GetChildCount);
    RZXML_SAME_SLOT(Element, RZXMLElement, InsertChildCopy);
    RZXML_SAME_SLOT(Element, RZXMLElement, RemoveChildren);
    RZXML_SAME_SLOT(Element, RZXMLElement, RemoveChild);
    RZXML_SAME_SLOT(Element, RZXMLElement, Parse);
    RZXML_SAME_SLOT(Element, RZXMLElement, AppendOutline);
    RZXML_SAME_SLOT(Element, RZXMLElement, HasAttribute);
    RZXML_SAME_SLOT(Element, RZXMLElement, SetBodyText);
    RZXML_SAME_SLOT(Element, RZXMLElement, GetSerializedLength);
    RZXML_SAME_SLOT(Element, RZXMLElement, Serialize);
    RZXML_SAME_SLOT_COUNT(Element, RZXMLElement, ToString);

    RZXML_SAME_SLOT(ListElement, RZXMLListElement, GetCount);
    RZXML_SAME_SLOT(ListElement, RZXMLListElement, AddElement);
    RZXML_SAME_SLOT(ListElement, RZXMLListElement, Clear);
    RZXML_SAME_SLOT(ListElement, RZXMLListElement, GetElement);
    RZXML_SAME_SLOT(ListElement, RZXMLListElement, Select);
    RZXML_SAME_SLOT_COUNT(ListElement, RZXMLListElement, Refine);
}

// Calls through the host's declaration reach the library's operations.
TEST_F(PublicLayout, CallsThroughTheInterfaceAloneReachTheLibrary) {
    auto* viewElement = reinterpret_cast<public_view::Element*>(root);
    auto* viewList = reinterpret_cast<public_view::ListElement*>(list);
    auto* viewAttribute = reinterpret_cast<public_view::Attribute*>(root->tag->firstAttribute);
    EXPECT_EQ(viewElement->GetChildCount(), 2);
    EXPECT_EQ(viewElement->GetSerializedLength(), root->GetSerializedLength());
    EXPECT_EQ(Text(viewElement->GetAttributeValueByName(u"bee")), u"22");
    EXPECT_EQ(Text(viewElement->tag->GetAttributeValue(1)), u"22");
    EXPECT_EQ(viewElement->tag->GetAttributeCount(), 2);
    EXPECT_EQ(Text(viewAttribute->GetNext()->GetName()), u"bee");
    EXPECT_EQ(viewList->GetCount(), 2);
    EXPECT_EQ(viewList->GetElement(1), viewElement->children[1]);
}

}  // namespace
