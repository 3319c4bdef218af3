// The tool's markup scanner against the library's own parse: on any text
// both stop at the same unit, and agree on whether the root was read.
// Failure explanations and reading notes rest on that.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "markup_scan.h"
#include "parse_failure.h"
#include "reading_notes.h"
#include "rzxml.hpp"

namespace {

using namespace rzxml_tool;

// Pieces that make every construct, whole, cut short and out of place.
const std::vector<std::u16string> kPieces = {
    u"<a>", u"</a>", u"<b/>", u"</b>", u"<b x='1'>", u"<", u">", u"/", u"/>", u"a", u"b", u" ", u"\n", u"'", u"\"",
    u"=", u"x", u"1", u"&", u";", u"&amp;", u"&#x41;", u"&#x0;", u"&#x", u"&#65;", u"&bogus;", u"<?pi", u"?>",
    u"<!--", u"-->", u"<!", u"<![CDATA[", u"]]>", u"]", u"< a", u"</ a>", u"</a >", u"<a b c='2'>", u"<a 1b='3'/>",
    u"\xE9", u"\xD83D\xDE00",
};

std::u16string RandomText(std::mt19937& random) {
    std::uniform_int_distribution<std::size_t> count(0, 24);
    std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
    std::u16string text;
    // Most texts start with a root, so that the scan gets deep.
    if (random() % 4 != 0) text = u"<a>";
    for (std::size_t n = count(random); n > 0; --n) text += kPieces[piece(random)];
    return text;
}

TEST(MarkupScan, StopsWhereTheParserStops) {
    const rzxml::Library library = rzxml::Library::Linked();
    std::mt19937 random(20261224);
    for (int round = 0; round < 40000; ++round) {
        const std::u16string text = RandomText(random);
        if (text.empty()) continue;
        const rzxml::ParseResult parsed = library.Parse(text);
        ASSERT_TRUE(parsed.status == rzxml::ParseStatus::Ok || parsed.status == rzxml::ParseStatus::Malformed);
        const ScanOutcome scan = ScanMarkup(text);
        const std::string shown = rzxml::Utf16ToUtf8(text);
        ASSERT_EQ(scan.end == ScanEnd::RootClosed, static_cast<bool>(parsed)) << shown;
        ASSERT_EQ(scan.position, static_cast<std::size_t>(parsed.position)) << shown;
        if (parsed) {
            FindReadingNotes(text);  // reads within the text (the sanitizers watch)
        } else {
            const ParseFailure failure = ExplainParseFailure(text, parsed.position);
            EXPECT_TRUE(failure.explained) << shown;
            EXPECT_FALSE(failure.reason.empty()) << shown;
        }
    }
}

TEST(MarkupScan, ReadsReferencesAsTheParserDoes) {
    // Each as the text of an element, against the body text the parser gives.
    const std::u16string references[] = {
        u"&amp;", u"&AMP;", u"&#x41;", u"&#x0000041;", u"&#x00000041;", u"&#x;", u"&#x0;", u"&#x1F600;",
        u"&#x-1;", u"&#x 20AC;", u"&#x+7a;", u"&#x0x41;", u"&#x0x;", u"&#xFFFFFFFFF;", u"&#X41;", u"&#65;",
        u"&;", u"&amp", u"&#x41</a>;", u"&lt;&gt;&quot;&apos;",
    };
    const rzxml::Library library = rzxml::Library::Linked();
    for (const std::u16string& reference : references) {
        const std::u16string text = u"<a>" + reference + u"</a>";
        std::u16string read;
        for (std::size_t i = 3; i < text.size() && text[i] != u'<';) {
            if (text[i] != u'&') {
                read += text[i++];
                continue;
            }
            const Reference r = ReadReference(text, i);
            if (r.unit != 0) read += r.unit;
            i = r.end;
        }
        const rzxml::ParseResult parsed = library.Parse(text);
        if (!parsed) continue;  // the reference swallowed the end tag
        EXPECT_EQ(rzxml::BodyText(parsed.root.get()), read) << rzxml::Utf16ToUtf8(reference);
    }
}

}  // namespace
