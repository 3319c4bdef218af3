// rzxml.hpp's building helpers: a root or a child by name, an attribute on
// an element with or without a tag, the first child of a name; each refuses
// what it cannot do and then changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "rzxml.hpp"
#include "support/failing_allocator.h"
#include "support/tree_check.h"

namespace {

using namespace std::string_literals;

std::string Markup(RZXMLElement* element) { return rzxml::ToUtf8(element).value_or("(none)"); }

TEST(HppBuild, ATreeFromNamesAndAttributes) {
    const rzxml::Library library = rzxml::Library::Linked();
    rzxml::ElementPtr root = library.NewRoot(u"shop");
    ASSERT_TRUE(root);
    ASSERT_TRUE(library.SetAttribute(root.get(), u"version", u"1"));
    RZXMLElement* item = library.AppendChild(root.get(), u"item");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetParent(), root.get());
    EXPECT_TRUE(library.SetAttribute(item, u"id", u"7"));
    EXPECT_TRUE(library.SetAttribute(item, u"price", u"2.50"));
    EXPECT_TRUE(library.SetAttribute(item, u"ID", u"8"));  // the library's rule: ASCII case is ignored
    RZXMLElement* name = library.AppendChild(item, u"name");
    ASSERT_NE(name, nullptr);
    name->SetBodyText(u"tea");
    ASSERT_NE(library.AppendChild(root.get(), u"note"), nullptr);
    EXPECT_EQ(Markup(root.get()),
              "<shop version='1'><item id='8' price='2.50'><name>tea</name></item><note></note></shop>");
    EXPECT_EQ(rzxml_test::CheckTree(root.get()), "");

    // An element without a tag gets one from its first attribute.
    rzxml::ElementPtr bare = library.NewElement();
    ASSERT_TRUE(bare);
    ASSERT_TRUE(library.SetAttribute(bare.get(), u"k", u"v"));
    ASSERT_NE(bare->tag, nullptr);
    EXPECT_EQ(rzxml::View(bare->GetAttributeValueByName(u"k")), u"v");
    EXPECT_EQ(bare->GetTagName(), nullptr);
}

TEST(HppBuild, RefusalsChangeNothing) {
    const rzxml::Library library = rzxml::Library::Linked();
    rzxml::ElementPtr root = library.Own(rzxml_test::MakeElement(u"r"));
    rzxml::ElementPtr bare = library.NewElement();
    const std::u16string withNul = u"a\0b"s;
    EXPECT_EQ(library.AppendChild(nullptr, u"a"), nullptr);
    EXPECT_EQ(library.AppendChild(root.get(), u""), nullptr);
    EXPECT_EQ(library.AppendChild(root.get(), withNul), nullptr);
    EXPECT_FALSE(library.SetAttribute(nullptr, u"a", u"1"));
    EXPECT_FALSE(library.SetAttribute(root.get(), u"", u"1"));
    EXPECT_FALSE(library.SetAttribute(root.get(), withNul, u"1"));
    EXPECT_FALSE(library.SetAttribute(root.get(), u"a", withNul));
    EXPECT_FALSE(library.SetAttribute(bare.get(), u"", u"1"));
    EXPECT_FALSE(library.NewRoot(u""));
    EXPECT_FALSE(library.NewRoot(withNul));
    EXPECT_EQ(Markup(root.get()), "<r></r>");
    EXPECT_EQ(bare->tag, nullptr);  // no tag was made for a refused pair
}

TEST(HppBuild, WithoutMemoryNothingIsAddedOrLeaked) {
    const rzxml::Library library = rzxml::Library::Linked();
    rzxml::ElementPtr root = library.Own(rzxml_test::MakeElement(u"r"));
    rzxml::ElementPtr bare = library.NewElement();
    // Fail each allocation of each helper in turn; every run either does
    // its work or leaves the tree as it was (the sanitizers see leaks).
    for (int64_t n = 1; n <= 12; ++n) {
        rzxml_test::FailingAllocator::Arm(n);
        RZXMLElement* child = library.AppendChild(root.get(), u"c");
        const bool tagged = library.SetAttribute(bare.get(), u"k", u"v");
        rzxml::ElementPtr other = library.NewRoot(u"o");
        rzxml_test::FailingAllocator::Disarm();
        if (other) {
            EXPECT_EQ(Markup(other.get()), "<o></o>");
        }
        if (child != nullptr) {
            EXPECT_EQ(rzxml::TagName(child), u"c");
            EXPECT_TRUE(root->RemoveChild(root->GetChildCount() - 1));
        }
        EXPECT_EQ(Markup(root.get()), "<r></r>") << n;
        if (tagged) {
            EXPECT_EQ(rzxml::View(bare->GetAttributeValueByName(u"k")), u"v");
            bare = library.NewElement();
        } else {
            EXPECT_EQ(bare->tag, nullptr) << n;
        }
    }
    rzxml_test::NoMemory noMemory;
    EXPECT_FALSE(library.NewRoot(u"o"));
    EXPECT_EQ(library.AppendChild(root.get(), u"c"), nullptr);
    EXPECT_FALSE(library.SetAttribute(bare.get(), u"k", u"v"));
    EXPECT_FALSE(library.SetAttribute(root.get(), u"k", u"v"));
}

TEST(HppBuild, FindChildMatchesTheNameExactly) {
    const rzxml::Library library = rzxml::Library::Linked();
    rzxml::ParseResult document = library.Parse(u"<r><a>1</a><B/><b>2</b><b>3</b></r>");
    ASSERT_TRUE(document);
    RZXMLElement* root = document.root.get();
    RZXMLElement* untagged = root->AppendChildCopy(nullptr);
    ASSERT_NE(untagged, nullptr);
    EXPECT_EQ(rzxml::BodyText(rzxml::FindChild(root, u"b")), u"2");
    EXPECT_EQ(rzxml::TagName(rzxml::FindChild(root, u"B")), u"B");
    EXPECT_EQ(rzxml::FindChild(root, u"c"), nullptr);
    EXPECT_EQ(rzxml::FindChild(root, u""), nullptr);  // the element without a tag has no name
    EXPECT_EQ(rzxml::FindChild(nullptr, u"a"), nullptr);
    EXPECT_EQ(rzxml::FindChild(rzxml::FindChild(root, u"a"), u"a"), nullptr);
}

}  // namespace
