// Selection reached the way a host reaches it: the library is loaded with
// dlopen, objects come from the exports found with dlsym, and everything
// else goes through the objects' virtual operations and public members.
#include <gtest/gtest.h>

#include <string>

#include "host/loaded_library.h"
#include "rzxml.h"

namespace {

// Named builds small trees by hand, without parsing, and Ids turns a list into a string such as
// "c;b;a;" so that one comparison checks both the members and their order. The test narrows,
// extends and clears lists made over one tree.
class SelectHost : public rzxml_test::LoadedLibrary {
protected:
    RZXMLElement* Named(const char16_t* name, const char16_t* id) {
        RZXMLElement* element = createElement(nullptr);
        element->tag = createTag();
        element->tag->SetName(name);
        // With a null id the element gets no attribute. The caller owns the result until
        // AppendChild gives it to a parent.
        if (id != nullptr) element->tag->SetAttribute(u"id", id);
        return element;
    }

    static std::string Ids(RZXMLListElement* list) {
        std::string out;
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            const WideChar* id = list->GetElement(i)->GetAttributeValueByName(u"id");
            // An element without an id adds just ";", so it still shows in the result. The ids
            // used here are ASCII, so the narrowing cast loses nothing.
            for (; id != nullptr && *id != 0; ++id) out += static_cast<char>(*id);
            out += ";";
        }
        return out;
    }
};

}  // namespace

TEST_F(SelectHost, SelectRefineAndAddElement) {
    RZXMLElement* root = Named(u"root", nullptr);
    ASSERT_TRUE(root->AppendChild(Named(u"item", u"b")));
    ASSERT_TRUE(root->AppendChild(Named(u"item", u"a")));
    RZXMLElement* group = Named(u"group", u"g");
    ASSERT_TRUE(root->AppendChild(group));
    ASSERT_TRUE(group->AppendChild(Named(u"item", u"c")));

    RZXMLListElement* list = createList();
    ASSERT_NE(list, nullptr);
    // The pattern matches item but not group, and c is found although it lies inside group.
    EXPECT_TRUE(list->Select(u"it*", root, true, u"attrib.id", u"id DESC"));
    EXPECT_EQ(Ids(list), "c;b;a;");
    EXPECT_EQ(list->count, 3);
    EXPECT_EQ(list->capacity, 2000);
    EXPECT_EQ(list->items[0], group->GetChild(0));

    RZXMLListElement* narrowed = createList();
    EXPECT_TRUE(narrowed->Refine(list, u"attrib.id.value<'c'", u"id"));
    EXPECT_EQ(Ids(narrowed), "a;b;");
    EXPECT_TRUE(narrowed->AddElement(group, u"id", true));
    // group is already in the list, so adding it again is refused and the ids stay a, b, g.
    EXPECT_FALSE(narrowed->AddElement(group, u"id", true));
    EXPECT_EQ(Ids(narrowed), "a;b;g;");
    EXPECT_FALSE(narrowed->Refine(list, u"body.text='x'", nullptr));
    EXPECT_TRUE(narrowed->Clear());
    EXPECT_EQ(narrowed->GetCount(), 0);

    EXPECT_FALSE(list->Select(nullptr, root, true, nullptr, nullptr));
    // A null name is refused with the earlier result kept, whereas the failing Select below leaves
    // the list empty.
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_FALSE(list->Select(u"*", root, false, u"attrib.id.value=7", nullptr));
    EXPECT_EQ(list->GetCount(), 0);

    // The lists point into the tree, so they are released before root.
    deleteList(narrowed);
    deleteList(list);
    deleteElement(root);
}
