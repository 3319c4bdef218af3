// Slot 0 in the Windows build, as an MSVC host calls it: with flags 1 (its
// `delete`) the object goes as through the Delete exports, an element that
// has a parent excepted; with flags 0 (an explicit destructor call) only
// what it owns goes, and the empty object stays for a Delete export. The
// leak check after each test sees anything left behind.
#include <gtest/gtest.h>

#include "rzxml.h"

#if defined(RZXML_MSVC_SLOT0)
namespace {

RZXMLElement* Parsed(const char16_t* text) {
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    EXPECT_TRUE(root->Parse(text, &position, -1));
    return root;
}

TEST(DeletingDestructor, FlagOneReleasesEveryKindAndReturnsTheObject) {
    RZXMLElement* root = Parsed(u"<r a='1'><b>text</b><c/></r>");
    EXPECT_EQ(root->DeletingDestructor(1), root);
    RZXMLTag* tag = CreateRZXMLTag();
    tag->SetAttribute(u"k", u"v");
    EXPECT_EQ(tag->DeletingDestructor(1), tag);
    RZXMLAttribute* chain = CreateRZXMLAttribute();
    chain->SetAttribute(u"x", u"1");
    ASSERT_NE(chain->NewAttribute(), nullptr);
    EXPECT_EQ(chain->DeletingDestructor(1), chain);
    RZXMLListElement* list = CreateRZXMLListElement();
    RZXMLElement* listed = Parsed(u"<r><i/></r>");
    ASSERT_TRUE(list->AddElement(listed->GetChild(0), nullptr, false));
    EXPECT_EQ(list->DeletingDestructor(1), list);
    DeleteRZXMLElement(listed);
}

TEST(DeletingDestructor, FlagOneLeavesAChildToItsParent) {
    RZXMLElement* root = Parsed(u"<r><b/><c/></r>");
    RZXMLElement* child = root->GetChild(0);
    EXPECT_EQ(child->DeletingDestructor(1), child);
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->GetChild(0), child);
    EXPECT_EQ(child->parent, root);
    DeleteRZXMLElement(root);
}

TEST(DeletingDestructor, FlagZeroEmptiesTheObjectAndKeepsIt) {
    RZXMLTag* tag = CreateRZXMLTag();
    tag->SetName(u"t");
    tag->SetAttribute(u"k", u"v");
    EXPECT_EQ(tag->DeletingDestructor(0), tag);
    EXPECT_EQ(tag->name, nullptr);
    EXPECT_EQ(tag->firstAttribute, nullptr);
    DeleteRZXMLTag(tag);
    RZXMLElement* root = Parsed(u"<r>body<b/></r>");
    EXPECT_EQ(root->DeletingDestructor(0), root);
    EXPECT_EQ(root->parent, nullptr);
    DeleteRZXMLElement(root);
}

}  // namespace
#endif
