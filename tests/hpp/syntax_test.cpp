// The rules syntax.hpp keeps for the library, the layer and the tool: each
// case holds one rule to what the library does with it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "rzxml.hpp"
#include "rzxml/syntax.hpp"

namespace {

namespace syntax = rzxml::syntax;

struct SortKeyCase {
    std::string_view key;
    bool descending;
    std::size_t attributeLength;
};

// The suffix counts only with something before it, and only as written:
// case and the number of blanks matter.
constexpr SortKeyCase kSortKeys[] = {
    {"id", false, 2},      {"id DESC", true, 2},   {" DESC", false, 5}, {"x DESC", true, 1}, {"id desc", false, 7},
    {"id  DESC", true, 3}, {"id DESC ", false, 8}, {"DESC", false, 4},  {"", false, 0},
};

TEST(Syntax, SortKeySuffixInBothUnitWidths) {
    for (const SortKeyCase& c : kSortKeys) {
        const std::u16string wide(c.key.begin(), c.key.end());
        EXPECT_EQ(syntax::HasDescendingSuffix(c.key.data(), c.key.size()), c.descending) << c.key;
        EXPECT_EQ(syntax::HasDescendingSuffix(wide.data(), wide.size()), c.descending) << c.key;
        EXPECT_EQ(syntax::SortAttributeLength(c.key.data(), c.key.size()), c.attributeLength) << c.key;
        EXPECT_EQ(syntax::SortAttributeLength(wide.data(), wide.size()), c.attributeLength) << c.key;
    }
}

struct ReferenceCase {
    std::u16string_view afterAmpersand;
    std::size_t nameLength;  // kTerminated: no reference
    syntax::ReferenceKind kind;
    char16_t unit;
};

// A name of nine units still decodes, ten do not; the digits go through
// the base-16 conversion, of which only the low 16 bits count.
const ReferenceCase kReferences[] = {
    {u"amp;", 3, syntax::ReferenceKind::Named, u'&'},
    {u"quot;x", 4, syntax::ReferenceKind::Named, u'"'},
    {u"Amp;", 3, syntax::ReferenceKind::None, u'&'},
    {u"#x41;", 4, syntax::ReferenceKind::Character, u'A'},
    {u"#x 0x4A;", 7, syntax::ReferenceKind::Character, u'J'},
    {u"#x-1;", 4, syntax::ReferenceKind::Character, u'\xFFFF'},
    {u"#x1F600;", 7, syntax::ReferenceKind::Character, u'\xF600'},
    {u"#x;", 2, syntax::ReferenceKind::Character, u'\0'},
    {u"#X41;", 4, syntax::ReferenceKind::None, u'&'},
    {u"#x0000041;", 9, syntax::ReferenceKind::Character, u'A'},
    {u"#x00000041;", syntax::kTerminated, syntax::ReferenceKind::None, u'&'},
    {u"amp", syntax::kTerminated, syntax::ReferenceKind::None, u'&'},
};

TEST(Syntax, ReferencesDecodeByName) {
    for (const ReferenceCase& c : kReferences) {
        const syntax::Units name{c.afterAmpersand.data(), c.afterAmpersand.size()};
        const std::size_t length = syntax::ReferenceNameLength(name);
        EXPECT_EQ(length, c.nameLength) << c.afterAmpersand.size();
        if (length == syntax::kTerminated) continue;
        const syntax::DecodedReference decoded = syntax::DecodeReferenceName(name, length);
        EXPECT_EQ(decoded.kind, c.kind) << length;
        EXPECT_EQ(decoded.unit, c.unit) << length;
    }
}

TEST(Syntax, Base16SaturatesAndStopsAtTheFirstNonDigit) {
    EXPECT_EQ(syntax::ConvertBase16(syntax::Terminated(u"FFFFFFFF")), 0xFFFFFFFFu);
    EXPECT_EQ(syntax::ConvertBase16(syntax::Terminated(u"100000000")), 0xFFFFFFFFu);
    EXPECT_EQ(syntax::ConvertBase16(syntax::Terminated(u"-100000000")), 0xFFFFFFFFu);
    EXPECT_EQ(syntax::ConvertBase16(syntax::Terminated(u"\t+0x1g2")), 1u);
    EXPECT_EQ(syntax::ConvertBase16(syntax::Terminated(u"0x")), 0u);
    EXPECT_EQ(syntax::ConvertBase16(syntax::Units{u"123", 2}), 0x12u);
}

// Each size against what the library writes: a document made of one
// piece of markup at a time, its length less the lengths of its strings.
TEST(Syntax, MarkupSizesAreWhatTheLibraryWrites) {
    const rzxml::Library library = rzxml::Library::Linked();
    struct Case {
        const char16_t* document;
        std::size_t strings;  // units of names and values, written as they are
        std::size_t markup;
    };
    const Case cases[] = {
        {u"<abc/>", 3, syntax::kEmptyStartTagMarkup},
        {u"<abc>x</abc>", 3 + 1 + 3, syntax::kStartTagMarkup + syntax::kEndTagMarkup},
        {u"<a k='v'/>", 1 + 1 + 1, syntax::kEmptyStartTagMarkup + syntax::kAttributeMarkup},
        {u"<a k='&quot;'/>", 1 + 1, syntax::kEmptyStartTagMarkup + syntax::kAttributeMarkup + syntax::kLongestEscape},
        {u"<a>&apos;</a>", 1 + 1, syntax::kStartTagMarkup + syntax::kEndTagMarkup + syntax::kLongestEscape},
    };
    for (const Case& c : cases) {
        rzxml::ParseResult parsed = library.Parse(c.document);
        ASSERT_TRUE(parsed) << rzxml::Utf16ToUtf8(c.document);
        EXPECT_EQ(rzxml::detail::ToText(parsed.root.get()).value_or(u"").size(), c.strings + c.markup)
            << rzxml::Utf16ToUtf8(c.document);
        EXPECT_EQ(static_cast<std::size_t>(parsed.root->GetSerializedLength()), c.strings + c.markup);
        // The layer's bound, from the same sizes, never falls below it.
        EXPECT_GE(rzxml::detail::SerializedBound(parsed.root.get(), 1000), c.strings + c.markup);
    }
    // One line a tagged element: its depth's digits, its name and the line end.
    rzxml::ParseResult nested = library.Parse(u"<ab><c/></ab>");
    ASSERT_TRUE(nested);
    const std::u16string outline = rzxml::detail::Outline(nested.root.get());
    EXPECT_EQ(outline, u"1ab\n2c\n");
    EXPECT_EQ(outline.size(), (1 + 2 + syntax::kOutlineLineEnd) + (1 + 1 + syntax::kOutlineLineEnd));
    EXPECT_EQ(rzxml::detail::OutlineLength(nested.root.get()), outline.size());
}

}  // namespace
