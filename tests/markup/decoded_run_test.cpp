// A run that decodes to its own units is stored by a verbatim copy; every
// other run goes through the decoding loop. Both must give the same string
// for every run, whether carved from pages or made on its own.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "markup/decoded_run.h"
#include "model/page_store.h"
#include "model/storage.h"
#include "support/wide.h"

namespace {

// Pieces that runs are made of: text, white space, references that
// decode (to text, to white space, to nothing) and "&"s that are none.
const char16_t* const kPieces[] = {u"a",    u"xyz",    u" ",      u"\t",     u"\n",    u"&amp;",
                                   u"&lt;", u"&#x41;", u"&#x20;", u"&#x0;",  u"& ",    u"&bogus;",
                                   u"&",    u"<",      u"'",      u"\u00e9", u"&quot;"};

std::u16string RandomRun(std::mt19937& random) {
    std::u16string run;
    const int pieces = static_cast<int>(random() % 12);
    for (int i = 0; i < pieces; ++i) run += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
    return run;
}

std::u16string Stored(const WideChar* text, int32_t length) {
    return text == nullptr ? u"(null)" : std::u16string(text, static_cast<size_t>(length));
}

TEST(DecodedRun, VerbatimCopyAgreesWithTheDecodingLoop) {
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        const std::u16string text = RandomRun(random) + u"<";
        const int32_t end = static_cast<int32_t>(text.size());
        const rzxml::RunExtent run = rzxml::ScanRun(text.c_str(), 0, end, u'<');
        const rzxml::RunReading reading = rzxml::ReadingOf(run, 0);
        for (int carved = 0; carved < 2; ++carved) {
            rzxml::PageBuilder pages;
            rzxml::PageBuilder* builder = carved ? &pages : nullptr;
            WideChar* fast = nullptr;
            int32_t fastLength = 0;
            WideChar* decoded = nullptr;
            int32_t decodedLength = 0;
            ASSERT_TRUE(rzxml::AppendDecoded(&fast, &fastLength, text.c_str(), 0, run.stop, run.keptUnits,
                                             rzxml::TrailingSpace::Trim, reading, builder));
            ASSERT_TRUE(rzxml::AppendDecoded(&decoded, &decodedLength, text.c_str(), 0, run.stop, run.keptUnits,
                                             rzxml::TrailingSpace::Trim, rzxml::RunReading::Decode, builder));
            ASSERT_EQ(Stored(fast, fastLength), Stored(decoded, decodedLength)) << rzxml_test::Narrow(text);
            ASSERT_EQ(fast[fastLength], 0);
            rzxml::FreeString(fast);
            rzxml::FreeString(decoded);
        }
    }
}

}  // namespace

// Where a parsed body text is stored: a first run of at least 32 units
// that a child's start tag (or other markup than an end tag) ends takes a
// block of its own at once, as more runs of the same text may follow; any
// other first run is carved from the parse's pages, and a text that grows
// moves to a block of its own. Either way the text is the same.
TEST(DecodedRun, AFirstRunThatMoreMayFollowTakesABlockOfItsOwn) {
    const std::u16string longRun(40, u'x');
    const std::string longText(40, 'x');
    const struct {
        std::u16string markup;  // the body text read is the root's
        std::string body;
        bool lone;  // with pages of full size
    } kCases[] = {
        {u"<p>" + longRun + u"<b/>tail</p>", longText + "tail", true},
        {u"<p>" + longRun + u"<b/></p>", longText, true},
        {u"<p>" + longRun + u"<!-- c -->tail</p>", longText + "tail", true},
        {u"<p>" + longRun + u"&amp;&lt;   <b/>  more  </p>", longText + "&<  more", true},
        {u"<p>" + longRun + u"</p>", longText, false},
        {u"<p>" + longRun + u"   </p>", longText, false},
        {u"<p>short<b/></p>", "short", false},
        {u"<p>short<b/>tail</p>", "shorttail", true},
        {u"<p><b/>" + longRun + u"<c/></p>", longText, true},
        {u"<p>" + std::u16string(31, u'y') + u"<b/></p>", std::string(31, 'y'), false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(rzxml_test::Narrow(c.markup.c_str()));
        RZXMLElement* root = CreateRZXMLElement(nullptr);
        int32_t position = 0;
        ASSERT_TRUE(root->Parse(c.markup.c_str(), &position, -1));
        ASSERT_NE(root->bodyText, nullptr);
        EXPECT_EQ(rzxml_test::Narrow(root->bodyText), c.body);
        EXPECT_EQ(root->bodyTextLength, static_cast<int32_t>(c.body.size()));
        const size_t blockBytes = rzxml::StringBlockBytes(static_cast<size_t>(root->bodyTextLength));
        const bool lone = c.lone || blockBytes > rzxml::kLargestCarvedBytes;
        EXPECT_EQ(rzxml::BackOffset(root->bodyText) == rzxml::kLoneOffset, lone);
        DeleteRZXMLElement(root);
    }
}
