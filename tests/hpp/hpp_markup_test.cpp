// rzxml.hpp over the parser, the writer and selection: parse results with
// their failure position, text and outline in buffers of the exact size,
// and list items, both linked and through a library opened at run time.
#include <gtest/gtest.h>

#include <string>

#include "rzxml.hpp"

namespace {

using namespace std::string_literals;

class HppMarkup : public testing::TestWithParam<bool> {
protected:
    // true: through dlopen; false: the linked symbols.
    rzxml::Library library = GetParam() ? rzxml::Library::Open(RZXML_LIBRARY_PATH) : rzxml::Library::Linked();
};

TEST_P(HppMarkup, ParseGivesTheRootOrWhereItStopped) {
    ASSERT_TRUE(library.CheckVersion());
    const rzxml::ParseResult ok = library.Parse(u"<a x='1'>hi &amp; bye</a>");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok.position, 24);
    EXPECT_EQ(rzxml::Element(ok.root).name_utf16(), u"a");
    EXPECT_EQ(rzxml::Element(ok.root).text_utf16(), u"hi & bye");

    const rzxml::ParseResult bad = library.Parse(u"<a><b></a>");
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.status, rzxml::Status::Malformed);
    EXPECT_EQ(bad.position, 6);
    ASSERT_TRUE(bad.root);  // the partial tree is the host's
    EXPECT_EQ(bad.root->GetChildCount(), 1);

    // A view into a longer text is terminated by the copy.
    const std::u16string longer = u"<a/><b/>";
    const rzxml::ParseResult first = library.Parse(std::u16string_view(longer).substr(0, 4));
    EXPECT_TRUE(first);
    EXPECT_EQ(library.Parse(u"").status, rzxml::Status::Malformed);
}

TEST_P(HppMarkup, TextAndOutlineFillBuffersExactly) {
    const rzxml::ParseResult doc = library.Parse(u"<r><a q=\"it's\"><b/></a><![CDATA[1<2]]><c>t</c></r>");
    ASSERT_TRUE(doc);
    const std::optional<std::u16string> text = rzxml::detail::ToText(doc.root.get());
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, u"<r><a q='it&apos;s'><b/></a><CDATA/>1&lt;2<c>t</c></r>");
    EXPECT_EQ(text->size(), static_cast<std::size_t>(doc.root->GetSerializedLength()));
    EXPECT_EQ(rzxml::detail::Outline(doc.root.get()), u"1r\n2a\n3b\n2CDATA\n2c\n");
    EXPECT_EQ(rzxml::detail::Outline(doc.root->GetChild(0)), u"2a\n3b\n");
    EXPECT_FALSE(rzxml::detail::ToText(nullptr));
}

// A child whose parent link a host pointed at a later sibling of its
// parent: the library's outline climbs that link out of the subtree and
// on to the siblings after it. The outline is refused rather than written
// past the measured room (under the address sanitizer, a write past the
// buffer before the check).
TEST_P(HppMarkup, OutlineRefusesAParentLinkOutOfTheSubtree) {
    const rzxml::ParseResult doc = library.Parse(u"<r><e><x/></e><s/><w/></r>");
    ASSERT_TRUE(doc);
    RZXMLElement* e = doc.root->children[0];
    RZXMLElement* x = e->children[0];
    x->parent = doc.root->children[1];
    rzxml::Result error;
    EXPECT_EQ(rzxml::detail::Outline(e, &error), u"");
    EXPECT_EQ(error.status, rzxml::Status::InvalidArgument);
    EXPECT_EQ(rzxml::detail::OutlineLength(e), 0u);
    x->parent = e;
    EXPECT_EQ(rzxml::detail::Outline(e), u"2e\n3x\n");
}

TEST_P(HppMarkup, TextTooLongForThirtyTwoBitsIsRefusedNotCut) {
    const rzxml::ParseResult doc = library.Parse(u"<r><a/></r>");
    ASSERT_TRUE(doc);
    // Only the measure reads the length member, so a claimed long name is
    // enough to make the measure saturate without writing anything.
    RZXMLTag* tag = doc.root->tag;  // written twice: start and end tag
    const int32_t real = tag->nameLength;
    tag->nameLength = 0x7FFFFFF0;
    EXPECT_EQ(doc.root->GetSerializedLength(), rzxml::kMaxOutputUnits);
    EXPECT_FALSE(rzxml::detail::ToText(doc.root.get()));
    tag->nameLength = real;
    EXPECT_EQ(rzxml::detail::ToText(doc.root.get()).value_or(u""), u"<r><a/></r>");
}

TEST_P(HppMarkup, ItemsOfASelection) {
    const rzxml::ParseResult doc = library.Parse(u"<r><i n='b'/><i n='a'/><j/><i n='c'/></r>");
    ASSERT_TRUE(doc);
    rzxml::ListPtr list = library.NewList();
    ASSERT_TRUE(list);
    list->Select(u"i", doc.root.get(), false, u"attrib.n", u"n DESC");
    std::u16string order;
    const rzxml::ListHandles<rzxml::Element> items(list.get());
    for (const rzxml::Element item : items) order += item.attribute(u"n").value_utf16();
    EXPECT_EQ(order, u"cba");
    EXPECT_EQ(items.size(), 3);
}

TEST_P(HppMarkup, AMillionLevelsThroughTheLayer) {
    constexpr int depth = 1'000'000;
    std::u16string text;
    text.reserve(7 * depth);
    for (int i = 0; i < depth; ++i) text += u"<a>";
    for (int i = 0; i < depth; ++i) text += u"</a>";
    const rzxml::ParseResult doc = library.ParseTerminated(text.c_str(), text.size());
    ASSERT_TRUE(doc);
    const std::u16string outline = rzxml::detail::Outline(doc.root.get());
    EXPECT_EQ(outline.size(), rzxml::detail::OutlineLength(doc.root.get()));
    EXPECT_EQ(outline.substr(outline.size() - 9), u"1000000a\n");
    const std::optional<std::u16string> written = rzxml::detail::ToText(doc.root.get());
    ASSERT_TRUE(written);
    EXPECT_TRUE(*written == text);
}

INSTANTIATE_TEST_SUITE_P(LinkedAndLoaded, HppMarkup, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) { return param.param ? "Loaded" : "Linked"; });

}  // namespace
