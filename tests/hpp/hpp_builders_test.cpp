// rzxml.hpp's builders and finders as a host uses them: handles where raw
// pointers go, UTF-8 literals, attribute removal, ranges over descendants,
// and builders that leave a self-closing element written with an end tag
// once it gains content, so that what a host builds reads back the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rzxml.hpp"

namespace {

using namespace std::string_literals;

// Written text, read again and written again: the same.
void ExpectReadsBackTheSame(const rzxml::Library& library, RZXMLElement* root, const std::u16string& expected) {
    // A failed ASSERT in this helper returns from the helper alone, so a caller that loops over
    // cases goes on to the next one.
    const std::optional<std::u16string> written = rzxml::ToText(root);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, expected);
    const rzxml::ParseResult again = library.Parse(*written);
    ASSERT_TRUE(again) << again.Description();
    // Both sides are optionals here, so a second write that fails would not equal the first text.
    EXPECT_EQ(rzxml::ToText(again.root.get()), written);
}

TEST(HppBuild, ContentUnderASelfClosingElementGetsAnEndTag) {
    const rzxml::Library library = rzxml::Library::Linked();
    struct Case {
        const char* name;
        // Lambdas without captures turn into plain function pointers, so each case must get the
        // library and the element as arguments.
        void (*build)(const rzxml::Library&, RZXMLElement*);
        const char16_t* written;
    };
    const std::vector<Case> cases = {
        {"a body text", [](const rzxml::Library& l, RZXMLElement* e) { EXPECT_TRUE(l.SetBodyText(e, u"hi")); },
         u"<r><e>hi</e></r>"},
        {"a child", [](const rzxml::Library& l, RZXMLElement* e) { EXPECT_TRUE(l.AppendChild(e, u"k")); },
         u"<r><e><k></k></e></r>"},
        {"both, from UTF-8",
         [](const rzxml::Library& l, RZXMLElement* e) {
             // The two bytes C3 AF become the single unit U+00EF. The text is set before the child
             // is added and is written before it.
             EXPECT_TRUE(l.SetBodyText(e, "h\xC3\xAF"));
             EXPECT_TRUE(l.AppendChild(e, "k"));
         },
         u"<r><e>h\u00EF<k></k></e></r>"},
        {"an empty body text is no content",
         [](const rzxml::Library& l, RZXMLElement* e) { EXPECT_TRUE(l.SetBodyText(e, u"")); }, u"<r><e/></r>"},
        {"an attribute is no content",
         [](const rzxml::Library& l, RZXMLElement* e) { EXPECT_TRUE(l.SetAttribute(e, "a", "1")); },
         u"<r><e a='1'/></r>"},
    };
    for (const Case& c : cases) {
        // Each case parses its own document, so one build cannot leave content behind for the
        // next.
        rzxml::ParseResult document = library.Parse(u"<r><e/></r>");
        ASSERT_TRUE(document);
        // The pointer found belongs to the tree that document owns and must not outlive it.
        RZXMLElement* e = library.FindChild(document.root, "e");
        ASSERT_NE(e, nullptr) << c.name;
        c.build(library, e);
        ExpectReadsBackTheSame(library, document.root.get(), c.written);
    }
}

TEST(HppBuild, HandlesAndUtf8GoWhereRawPointersAndUtf16Go) {
    const rzxml::Library library = rzxml::Library::Linked();
    rzxml::ElementPtr shop = library.NewRoot("shop");
    ASSERT_TRUE(shop);
    // tea is a plain pointer into the tree that shop owns, so it is good only while shop lives.
    RZXMLElement* tea = library.AppendChild(shop, "item");
    ASSERT_TRUE(library.SetAttribute(tea, "name", "th\xC3\xA9"));
    ASSERT_TRUE(library.SetAttribute(shop, u"open", u"yes"));
    EXPECT_EQ(rzxml::TagName(shop), u"shop");
    // The item has no content but is still written with an end tag: it was appended, not parsed
    // from a self-closing tag.
    EXPECT_EQ(rzxml::ToText(shop), u"<shop open='yes'><item name='th\u00E9'></item></shop>");
    EXPECT_EQ(rzxml::ToUtf8(shop), "<shop open='yes'><item name='th\xC3\xA9'></item></shop>");
    EXPECT_EQ(rzxml::Outline(shop), u"1shop\n2item\n");
    // The library's finder and the free function must give the very same element, not an equal
    // one.
    EXPECT_EQ(library.FindChild(shop, u"item"), tea);
    EXPECT_EQ(rzxml::FindChild(shop, u"item"), tea);
    int attributes = 0;
    // The comparison adds 0 or 1, so the sum counts the attributes named open.
    for (RZXMLAttribute* attribute : rzxml::Attributes(shop)) attributes += rzxml::Name(attribute) == u"open";
    EXPECT_EQ(attributes, 1);
    EXPECT_EQ(rzxml::Children(shop).size(), 1);
    // Not UTF-8: refused, nothing changed.
    EXPECT_EQ(library.AppendChild(shop, "bad\xFF"), nullptr);
    // C3 begins a two-byte sequence and nothing follows it, so the value is cut off.
    EXPECT_FALSE(library.SetAttribute(shop, "x", "\xC3"));
    EXPECT_EQ(library.FindChild(shop, "\xFF"), nullptr);
    EXPECT_EQ(rzxml::Children(shop).size(), 1);
    // Given an element, NewElement makes a separate copy with its attributes and children, as the
    // lookups through copy below show.
    const rzxml::ElementPtr copy = library.NewElement(shop);
    EXPECT_EQ(rzxml::ToText(copy), rzxml::ToText(shop));
    EXPECT_EQ(rzxml::AttributeValue(copy, "open"), u"yes");
    EXPECT_EQ(rzxml::AttributeValue(library.FindChild(copy, "item"), u"name"), u"th\u00E9");
}

TEST(HppBuild, RemoveAttributeByName) {
    const rzxml::Library library = rzxml::Library::Linked();
    // The parser keeps both attributes named x, which lets the cases tell which of the two is
    // removed.
    rzxml::ParseResult document = library.Parse(u"<a x='1' y='2' x='3'/>");
    ASSERT_TRUE(document);
    struct Case {
        const char* name;
        bool removed;
        const char16_t* after;
    };
    // The cases share one document and run in order, so each expected text includes the removals
    // before it. The last x takes away x='3' because the first case has already taken x='1'.
    const std::vector<Case> cases = {
        {"x", true, u"<a y='2' x='3'/>"},   // the first of that name
        {"X", false, u"<a y='2' x='3'/>"},  // names compare exactly
        {"z", false, u"<a y='2' x='3'/>"}, {"", false, u"<a y='2' x='3'/>"}, {"x", true, u"<a y='2'/>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(library.RemoveAttribute(document.root, c.name), c.removed) << c.name;
        EXPECT_EQ(rzxml::ToText(document.root), c.after) << c.name;
    }
    // The cast gives the null pointer an element type. A null element is answered with false, like
    // a name that is not found.
    EXPECT_FALSE(library.RemoveAttribute(static_cast<RZXMLElement*>(nullptr), u"x"));
    rzxml::ElementPtr bare = library.NewElement();
    EXPECT_FALSE(library.RemoveAttribute(bare, u"x"));  // no tag
}

TEST(HppRanges, DescendantsInDocumentOrderAtAnyDepth) {
    const rzxml::Library library = rzxml::Library::Linked();
    rzxml::ParseResult document = library.Parse(u"<r><a><b/><c><d/></c></a><e/></r>");
    ASSERT_TRUE(document);
    std::u16string names;
    // The root is left out: r does not show up in the names. The order is depth first, so b, c and
    // d come before a's sibling e.
    for (RZXMLElement* element : rzxml::Descendants(document.root)) names += rzxml::TagName(element);
    EXPECT_EQ(names, u"abcde");
    // A null element gives an empty range, whose begin equals its end.
    EXPECT_EQ(rzxml::Descendants(static_cast<RZXMLElement*>(nullptr)).begin(),
              rzxml::Descendants(static_cast<RZXMLElement*>(nullptr)).end());
    // A chain far deeper than any call stack could follow.
    constexpr int kDepth = 200000;
    rzxml::ElementPtr root = library.NewRoot(u"n");
    RZXMLElement* at = root.get();
    // Each pass appends under the element made just before, which leaves at 200000 levels below
    // root. The null test ends the loop at the first failed append.
    for (int i = 0; i < kDepth && at != nullptr; ++i) at = library.AppendChild(at, u"n");
    ASSERT_NE(at, nullptr);
    int count = 0;
    RZXMLElement* last = nullptr;
    // In a single chain the last element visited must be the deepest one, so count and last
    // together show that the walk reached the bottom.
    for (RZXMLElement* element : rzxml::Descendants(root)) ++count, last = element;
    EXPECT_EQ(count, kDepth);
    EXPECT_EQ(last, at);
}

}  // namespace
