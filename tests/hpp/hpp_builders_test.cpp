// The handles' builders and finders as a host uses them: UTF-8 and UTF-16
// alike, attribute removal, ranges over descendants, and builders that
// leave a self-closing element written with an end tag once it gains
// content, so that what a host builds reads back the same.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rzxml.hpp"

namespace {

using namespace std::string_literals;

// Written text, read again and written again: the same.
void ExpectReadsBackTheSame(const rzxml::Element& root, const std::u16string& expected) {
    // Checks the written text against the expected one first, then parses it into a second
    // document and writes that. Comparing only the two writings would miss an error that both
    // share.
    const std::optional<std::u16string> written = root.ToTextUtf16();
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, expected);
    rzxml::Document again;
    const rzxml::LoadResult read = again.Parse(*written);
    // This ASSERT leaves only the helper. The calling test goes on with its next case.
    ASSERT_TRUE(read) << read.Description();
    EXPECT_EQ(again.ToTextUtf16(), written);
}

// The element starts as a self-closing e, and the builder decides how it is written afterwards: a
// non-empty text or a child brings an end tag, while an empty text or an attribute leaves it
// self-closing. When there are both, the text comes before the child.
TEST(HppBuilders, ContentUnderASelfClosingElementGetsAnEndTag) {
    struct Case {
        const char* name;
        void (*build)(const rzxml::Element&);
        const char16_t* written;
    };
    const std::vector<Case> cases = {
        {"a body text", [](const rzxml::Element& e) { EXPECT_TRUE(e.set_text(u"hi")); }, u"<r><e>hi</e></r>"},
        {"a child", [](const rzxml::Element& e) { EXPECT_TRUE(e.append_child(u"k")); }, u"<r><e><k/></e></r>"},
        {"both, from UTF-8",
         [](const rzxml::Element& e) {
             EXPECT_TRUE(e.set_text("h\xC3\xAF"));
             EXPECT_TRUE(e.append_child("k"));
         },
         u"<r><e>h\u00EF<k/></e></r>"},
        {"an empty body text is no content", [](const rzxml::Element& e) { EXPECT_TRUE(e.set_text(u"")); },
         u"<r><e/></r>"},
        {"an attribute is no content", [](const rzxml::Element& e) { EXPECT_TRUE(e.set_attribute("a", "1")); },
         u"<r><e a='1'/></r>"},
    };
    // A fresh document for each case keeps one builder's content out of the next case's expected
    // text.
    for (const Case& c : cases) {
        rzxml::Document document;
        ASSERT_TRUE(document.Parse(u"<r><e/></r>"));
        const rzxml::Element e = document.root().child("e");
        ASSERT_TRUE(e) << c.name;
        c.build(e);
        ExpectReadsBackTheSame(document.root(), c.written);
    }
}

TEST(HppBuilders, Utf8AndUtf16GoAlike) {
    rzxml::Document doc;
    const rzxml::Element shop = doc.create_root("shop");
    ASSERT_TRUE(shop);
    const rzxml::Element tea = shop.append_child("item");
    ASSERT_TRUE(tea.set_attribute("name", "th\xC3\xA9"));
    ASSERT_TRUE(shop.set_attribute(u"open", u"yes"));
    EXPECT_EQ(shop.name_utf16(), u"shop");
    EXPECT_EQ(shop.name(), "shop");
    EXPECT_EQ(shop.ToTextUtf16(), u"<shop open='yes'><item name='th\u00E9'/></shop>");
    EXPECT_EQ(shop.ToText(), "<shop open='yes'><item name='th\xC3\xA9'/></shop>");
    // The outline has one line per element, its depth and then its name, with the element asked at
    // depth 1.
    EXPECT_EQ(shop.outline(), "1shop\n2item\n");
    EXPECT_EQ(shop.child(u"item"), tea);
    EXPECT_EQ(shop.child("item"), tea);
    int attributes = 0;
    // The comparison adds 1 for a match and 0 otherwise, so the sum is the number of attributes
    // named open.
    for (const rzxml::Attribute attribute : shop.attributes()) attributes += attribute.name_utf16() == u"open";
    EXPECT_EQ(attributes, 1);
    EXPECT_EQ(shop.children().size(), 1);
    EXPECT_EQ(shop.child_count(), 1);
    // Not UTF-8: refused, nothing changed.
    EXPECT_FALSE(shop.append_child("bad\xFF"));
    EXPECT_FALSE(shop.set_attribute("x", "\xC3"));
    EXPECT_FALSE(shop.child("\xFF"));
    EXPECT_EQ(shop.children().size(), 1);
    EXPECT_EQ(shop.ToText(), "<shop open='yes'><item name='th\xC3\xA9'/></shop>");
    // The copy takes attributes and children with it, as the lookups below show. The pointer copy
    // owns the new element and copied is only a handle to it, so copy has to stay alive while the
    // handle is used.
    const rzxml::ElementPtr copy = doc.library().NewElement(shop.get());
    const rzxml::Element copied = copy;
    EXPECT_EQ(copied.ToTextUtf16(), shop.ToTextUtf16());
    EXPECT_TRUE(copied.equals(shop, rzxml::EmptyElements::Compare));
    EXPECT_EQ(copied.attribute("open").value_utf16(), u"yes");
    EXPECT_EQ(copied.child("item").attribute(u"name").value_utf16(), u"th\u00E9");
    EXPECT_EQ(copied.child("item").attribute(u"name").value(), "th\xC3\xA9");
}

TEST(HppBuilders, RemoveAttributeByName) {
    rzxml::Document document;
    ASSERT_TRUE(document.Parse(u"<a x='1' y='2' x='3'/>"));
    struct Case {
        const char* name;
        bool removed;
        const char16_t* after;
    };
    // The order of the rows matters: they run on one document, and each starts from what the row
    // before left. The first "x" removes x='1', and the last one finds x='3' and removes that.
    const std::vector<Case> cases = {
        {"x", true, u"<a y='2' x='3'/>"},   // the first of that name
        {"X", false, u"<a y='2' x='3'/>"},  // names compare exactly
        {"z", false, u"<a y='2' x='3'/>"},    {"", false, u"<a y='2' x='3'/>"},
        {"\xFF", false, u"<a y='2' x='3'/>"}, {"x", true, u"<a y='2'/>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(document.root().remove_attribute(c.name), c.removed) << c.name;
        EXPECT_EQ(document.ToTextUtf16(), c.after) << c.name;
    }
    EXPECT_FALSE(rzxml::Element().remove_attribute(u"x"));
    // An element made without a source has no tag and so no attributes. Removal reports false
    // there, as it does on a null handle.
    const rzxml::ElementPtr bare = document.library().NewElement();
    EXPECT_FALSE(rzxml::Element(bare).remove_attribute(u"x"));  // no tag
}

TEST(HppRanges, DescendantsInDocumentOrderAtAnyDepth) {
    rzxml::Document document;
    ASSERT_TRUE(document.Parse(u"<r><a><b/><c><d/></c></a><e/></r>"));
    std::u16string names;
    // The element asked is not part of its own range, so r is missing from the names. A parent
    // comes before its children, and a whole subtree before the next sibling: a, b, c, then d
    // under c, and last e.
    for (const rzxml::Element element : document.root().descendants()) names += element.name_utf16();
    EXPECT_EQ(names, u"abcde");
    // A null handle still gives a range that can be walked: it is empty, with begin equal to end.
    const rzxml::DescendantHandles<rzxml::Element> none = rzxml::Element().descendants();
    EXPECT_EQ(none.begin(), none.end());
    // A chain far deeper than any call stack could follow.
    constexpr int kDepth = 200000;
    rzxml::Document chain;
    rzxml::Element at = chain.create_root(u"n");
    // The loop stops at the first append that fails, because at is then a null handle, and the
    // assertion after it reports that.
    for (int i = 0; i < kDepth && at; ++i) at = at.append_child(u"n");
    ASSERT_TRUE(at);
    int count = 0;
    rzxml::Element last;
    // The comma joins two steps into the loop's one statement: count the element, then remember
    // it. The count is kDepth and not one more, since the root is left out, and the last element
    // seen has to be the deepest one appended.
    for (const rzxml::Element element : chain.root().descendants()) ++count, last = element;
    EXPECT_EQ(count, kDepth);
    EXPECT_EQ(last, at);
}

}  // namespace
