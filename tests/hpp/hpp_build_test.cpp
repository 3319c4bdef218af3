// Building a tree through the handles: a root or a child by name, an
// attribute on an element with or without a tag, the first child of a
// name; each refuses what it cannot do and then changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "rzxml.hpp"
#include "support/failing_allocator.h"
#include "support/tree_check.h"

namespace {

using namespace std::string_literals;

std::string Markup(const rzxml::Element& element) { return element.ToText().value_or("(none)"); }

TEST(HppBuild, ATreeFromNamesAndAttributes) {
    rzxml::Document doc;
    const rzxml::Element root = doc.create_root(u"shop");
    ASSERT_TRUE(root);
    ASSERT_TRUE(root.set_attribute(u"version", u"1"));
    const rzxml::Element item = root.append_child(u"item");
    ASSERT_TRUE(item);
    EXPECT_EQ(item.get()->GetParent(), root.get());
    EXPECT_TRUE(item.set_attribute(u"id", u"7"));
    EXPECT_TRUE(item.set_attribute(u"price", u"2.50"));
    EXPECT_TRUE(item.set_attribute(u"ID", u"8"));  // the library's rule: ASCII case is ignored
    const rzxml::Element name = item.append_child(u"name");
    ASSERT_TRUE(name);
    ASSERT_TRUE(name.set_text(u"tea"));
    ASSERT_TRUE(root.append_child(u"note"));
    EXPECT_EQ(Markup(root), "<shop version='1'><item id='8' price='2.50'><name>tea</name></item><note/></shop>");
    EXPECT_EQ(rzxml_test::CheckTree(root.get()), "");

    // An element without a tag cannot take an attribute through a handle
    // (making a tag takes the table of exports): refused, no tag made.
    const rzxml::ElementPtr bare = doc.library().NewElement();
    ASSERT_TRUE(bare);
    EXPECT_FALSE(rzxml::Element(bare).set_attribute(u"k", u"v"));
    EXPECT_EQ(bare->tag, nullptr);
    // The raw level can give it one, which then reads through the handle.
    rzxml::TagPtr tag = doc.library().NewTag();
    ASSERT_TRUE(tag);
    ASSERT_TRUE(tag->SetAttribute(u"k", u"v"));
    bare->tag = tag.release();
    EXPECT_EQ(rzxml::Element(bare).attribute(u"k").value_utf16(), u"v");
    EXPECT_EQ(bare->GetTagName(), nullptr);
    EXPECT_EQ(rzxml::Element(bare).name(), "");
}

TEST(HppBuild, RefusalsChangeNothing) {
    rzxml::Document doc;
    const rzxml::Element root = doc.create_root(u"r");
    ASSERT_TRUE(root);
    const rzxml::ElementPtr bare = doc.library().NewElement();
    const std::u16string withNul = u"a\0b"s;
    EXPECT_FALSE(rzxml::Element().append_child(u"a"));
    EXPECT_FALSE(root.append_child(u""));
    EXPECT_FALSE(root.append_child(withNul));
    EXPECT_FALSE(root.append_child("bad\xFF"));
    EXPECT_FALSE(rzxml::Element().set_attribute(u"a", u"1"));
    EXPECT_FALSE(root.set_attribute(u"", u"1"));
    EXPECT_FALSE(root.set_attribute(withNul, u"1"));
    EXPECT_FALSE(root.set_attribute(u"a", withNul));
    EXPECT_FALSE(root.set_attribute("a", "\xC3"));
    EXPECT_FALSE(rzxml::Element(bare).set_attribute(u"", u"1"));
    // A refused root keeps the document's tree.
    EXPECT_FALSE(doc.create_root(u""));
    EXPECT_FALSE(doc.create_root(withNul));
    EXPECT_FALSE(doc.create_root("\xFF"));
    EXPECT_EQ(doc.root(), root);
    EXPECT_EQ(Markup(root), "<r/>");
    EXPECT_EQ(bare->tag, nullptr);  // no tag was made for a refused pair
}

TEST(HppBuild, WithoutMemoryNothingIsAddedOrLeaked) {
    rzxml::Document doc;
    const rzxml::Element root = doc.create_root(u"r");
    ASSERT_TRUE(root);
    const rzxml::Element holder = root.append_child(u"h");
    ASSERT_TRUE(holder);
    const rzxml::Element texted = root.append_child(u"t");
    ASSERT_TRUE(texted.set_text(u"old"));
    const rzxml::ElementPtr bare = doc.library().NewElement();
    ASSERT_TRUE(bare);
    // Fail each allocation of each helper in turn; every run either does
    // its work or leaves the tree as it was (the sanitizers see leaks).
    for (int64_t n = 1; n <= 12; ++n) {
        rzxml::Document other;
        rzxml_test::FailingAllocator::Arm(n);
        const rzxml::Element child = root.append_child(u"c");
        const bool set = holder.set_attribute(u"k", u"v");
        const bool replaced = texted.set_text(u"new text, longer than the old");
        const rzxml::Element otherRoot = other.create_root(u"o");
        rzxml_test::FailingAllocator::Disarm();
        if (otherRoot) {
            EXPECT_EQ(Markup(otherRoot), "<o/>");
        } else {
            EXPECT_TRUE(other.empty()) << n;
        }
        if (child) {
            EXPECT_EQ(child.name_utf16(), u"c");
            EXPECT_EQ(root.remove_child(child), rzxml::Element());
        }
        if (set) {
            EXPECT_EQ(holder.attribute(u"k").value_utf16(), u"v");
            EXPECT_TRUE(holder.remove_attribute(u"k"));
        }
        if (replaced) {
            EXPECT_EQ(texted.text(), "new text, longer than the old") << n;
            ASSERT_TRUE(texted.set_text(u"old"));
        }
        EXPECT_EQ(Markup(root), "<r><h/><t>old</t></r>") << n;
    }
    rzxml_test::NoMemory noMemory;
    rzxml::Document other;
    EXPECT_FALSE(other.create_root(u"o"));
    EXPECT_FALSE(root.append_child(u"c"));
    EXPECT_FALSE(holder.set_attribute(u"k", u"v"));
    EXPECT_FALSE(root.set_attribute(u"k", u"v"));
    EXPECT_FALSE(texted.set_text(u"new text, longer than the old"));
    EXPECT_EQ(texted.text_utf16(), u"old");
    EXPECT_FALSE(rzxml::Element(bare).set_attribute(u"k", u"v"));
    EXPECT_EQ(bare->tag, nullptr);
}

TEST(HppBuild, ChildMatchesTheNameExactly) {
    rzxml::Document doc;
    ASSERT_TRUE(doc.Parse(u"<r><a>1</a><B/><b>2</b><b>3</b></r>"));
    const rzxml::Element root = doc.root();
    RZXMLElement* untagged = root.get()->AppendChildCopy(nullptr);
    ASSERT_NE(untagged, nullptr);
    EXPECT_EQ(root.child(u"b").text_utf16(), u"2");
    EXPECT_EQ(root.child("b").text(), "2");
    EXPECT_EQ(root.child(u"B").name_utf16(), u"B");
    EXPECT_FALSE(root.child(u"c"));
    EXPECT_FALSE(root.child(u""));  // the element without a tag has no name
    EXPECT_FALSE(root.child("\xFF"));
    EXPECT_FALSE(rzxml::Element().child(u"a"));
    EXPECT_FALSE(root.child(u"a").child(u"a"));
}

}  // namespace
