// The layer's markup scan against the library's own parse: on any text
// both stop at the same unit and agree on whether the root was read; and
// the descriptions of failed parses that rest on it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "rzxml.hpp"
#include "rzxml/markup_scan.hpp"

namespace {

using namespace rzxml::scan;

// Pieces that make every construct, whole, cut short and out of place.
const std::vector<std::u16string> kPieces = {
    u"<a>",
    u"</a>",
    u"<b/>",
    u"</b>",
    u"<b x='1'>",
    u"<",
    u">",
    u"/",
    u"/>",
    u"a",
    u"b",
    u" ",
    u"\n",
    u"'",
    u"\"",
    u"=",
    u"x",
    u"1",
    u"&",
    u";",
    u"&amp;",
    u"&#x41;",
    u"&#x0;",
    u"&#x",
    u"&#65;",
    u"&bogus;",
    u"<?pi",
    u"?>",
    u"<!--",
    u"-->",
    u"<!",
    u"<![CDATA[",
    u"]]>",
    u"]",
    u"< a",
    u"</ a>",
    u"</a >",
    u"<a b c='2'>",
    u"<a 1b='3'/>",
    u"\xE9",
    u"\xD83D\xDE00",
};

// Adds 0 to 24 pieces to the start. One text in four gets no root in front, so such a text is
// empty when the count is 0 too, and the caller has to skip it.
std::u16string RandomText(std::mt19937& random) {
    std::uniform_int_distribution<std::size_t> count(0, 24);
    // Both bounds of the distribution are inclusive, hence size() - 1; with size() the draw could
    // index one past the last piece.
    std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
    std::u16string text;
    // Most texts start with a root, so that the scan gets deep.
    if (random() % 4 != 0) text = u"<a>";
    for (std::size_t n = count(random); n > 0; --n) text += kPieces[piece(random)];
    return text;
}

// Checks that every place a scan reports lies in the text, in order.
struct InTheText : Visitor {
    explicit InTheText(std::size_t size) : n(size) {}
    // Once a check has failed, ok stays false whatever later calls report, so one look at it after
    // the scan covers every place.
    void Check(bool holds) { ok = ok && holds; }
    void OnProcessingInstruction(std::size_t lt, std::size_t gt) { Check(lt < gt && gt < n); }
    void OnDeclaration(std::size_t lt, std::size_t gt) { Check(lt < gt && gt < n); }
    void OnCharacterData(std::size_t lt) { Check(lt < n); }
    // A reference covers at least one unit, and its end is exclusive: it may equal n when the
    // reference reaches the end of the text.
    void OnReference(const Reference& r) { Check(r.at < r.end && r.end <= n); }
    // An empty text run must not be reported, so from is strictly below stop. The stop may be n,
    // since a text can end within a run.
    void OnTextRun(const RunShape& run, bool) { Check(run.from < run.stop && run.stop <= n && Kept(run)); }
    void OnAttribute(std::size_t name, std::size_t nameEnd, std::size_t quote) {
        Check(name < nameEnd && nameEnd <= quote && quote < n);
    }
    // Unlike a text run a value may be empty, as in x='', where from equals stop. A unit must
    // still stand at stop, so a value that the end of the text cuts off may not be reported here.
    void OnValue(const RunShape& value) { Check(value.from <= value.stop && value.stop < n && Kept(value)); }
    void OnPassedOver(std::size_t at) { Check(at < n); }
    // Each of the two places is either kNone or an index within from (inclusive) and stop
    // (exclusive). They are tested apart because a run of nothing but white space has a trailing
    // place and no first kept one.
    bool Kept(const RunShape& run) const {
        return (run.firstKept == kNone || (run.firstKept >= run.from && run.firstKept < run.stop)) &&
               (run.trailing == kNone || (run.trailing >= run.from && run.trailing < run.stop));
    }
    std::size_t n;
    bool ok = true;
};

TEST(MarkupScan, StopsWhereTheParserStops) {
    const rzxml::Library library = rzxml::Library::Linked();
    // The fixed seed gives the same texts on each run with the same standard library, so a failure
    // can be reproduced.
    std::mt19937 random(20261224);
    for (int round = 0; round < 40000; ++round) {
        const std::u16string text = RandomText(random);
        if (text.empty()) continue;
        const rzxml::ParseResult parsed = library.Parse(text);
        ASSERT_TRUE(parsed.status == rzxml::ParseStatus::Ok || parsed.status == rzxml::ParseStatus::Malformed);
        InTheText visitor{text.size()};
        const Outcome scan = ScanMarkup(text, visitor);
        const std::string shown = rzxml::Utf16ToUtf8(text);
        // The scan must end with the root closed exactly when the parse succeeds. The positions
        // are then compared for successes and failures alike, so agreeing on the verdict alone is
        // not enough.
        ASSERT_EQ(scan.end == End::RootClosed, static_cast<bool>(parsed)) << shown;
        ASSERT_EQ(scan.position, static_cast<std::size_t>(parsed.position)) << shown;
        ASSERT_TRUE(visitor.ok) << shown;
        // Every refusal has its reason: none is taken for memory running out.
        if (!parsed) {
            ASSERT_NE(parsed.description, "out of memory") << shown;
        }
    }
}

TEST(MarkupScan, ReadsReferencesAsTheParserDoes) {
    // Each as the text of an element, against the body text the parser gives.
    const std::u16string references[] = {
        u"&amp;",   u"&AMP;",    u"&#x41;",    u"&#x0000041;",   u"&#x00000041;",
        u"&#x;",    u"&#x0;",    u"&#x1F600;", u"&#x-1;",        u"&#x 20AC;",
        u"&#x+7a;", u"&#x0x41;", u"&#x0x;",    u"&#xFFFFFFFFF;", u"&#X41;",
        u"&#65;",   u"&;",       u"&amp",      u"&#x41</a>;",    u"&lt;&gt;&quot;&apos;",
    };
    const rzxml::Library library = rzxml::Library::Linked();
    for (const std::u16string& reference : references) {
        const std::u16string text = u"<a>" + reference + u"</a>";
        std::u16string read;
        // Index 3 is the first unit after "<a>". For "&amp;" the text is "<a>&amp;</a>": the
        // reference at 3 is five units long, so i moves to 8, where the "<" of the end tag ends
        // the loop. A "<" that comes from "&lt;" does not end it, because it is appended from the
        // decoded unit and is not seen in the text.
        for (std::size_t i = 3; i < text.size() && text[i] != u'<';) {
            if (text[i] != u'&') {
                read += text[i++];
                continue;
            }
            const Reference r = ReadReference(text, i);
            // A unit of 0 means that the reference gives no character. Appending it would put a
            // NUL in the expected text.
            if (r.unit != 0) read += r.unit;
            i = r.end;
        }
        const rzxml::ParseResult parsed = library.Parse(text);
        if (!parsed) continue;  // the reference swallowed the end tag
        EXPECT_EQ(rzxml::Element(parsed.root).text_utf16(), read) << rzxml::Utf16ToUtf8(reference);
    }
}

// The scan takes a run's stretches between "&"s several units at a time and finds
// what trimming keeps by looking back; a reading unit by unit must agree
// on every run and value of random texts.
struct RunRecorder : rzxml::scan::Visitor {
    std::vector<rzxml::scan::RunShape> runs;
    void OnTextRun(const rzxml::scan::RunShape& run, bool /*afterChild*/) { runs.push_back(run); }
    void OnValue(const rzxml::scan::RunShape& value) { runs.push_back(value); }
};

// The slow but plain reading that the scan is held to. For "x &#x20;" starting at 3, the "x" sets
// firstKept to 3, the space sets trailing to 4, and the reference at 5 counts as white space by
// its decoded unit, so trailing stays 4.
rzxml::scan::RunShape UnitByUnit(std::u16string_view text, std::size_t from, std::size_t stop) {
    rzxml::scan::RunShape run;
    run.from = from;
    run.stop = stop;
    for (std::size_t q = from; q < stop;) {
        char16_t unit = text[q];
        std::size_t next = q + 1;
        if (unit == u'&') {
            const rzxml::scan::Reference reference = rzxml::scan::ReadReference(text, q);
            unit = reference.unit;
            next = reference.end;
        }
        // A unit of 0 enters neither branch: a literal NUL, or a reference that gives nothing,
        // neither counts as kept text nor starts or ends the white space at the end.
        if (unit != 0 && !rzxml::syntax::IsWhiteSpace(unit)) {
            if (run.firstKept == rzxml::scan::kNone) run.firstKept = q;
            // White space followed by a kept unit was inside the run, not at its end, so the place
            // is forgotten and the next white unit sets it anew.
            run.trailing = rzxml::scan::kNone;
        } else if (unit != 0 && run.trailing == rzxml::scan::kNone) {
            run.trailing = q;
        }
        // Going on from the end of a reference keeps its own letters and digits from being counted
        // as text of the run.
        q = next;
    }
    return run;
}

TEST(MarkupScan, RunsAgreeWithAReadingUnitByUnit) {
    // The eight spaces and the eight letters make stretches long enough for several units to be
    // taken at once. The NUL piece is built with a count, because a literal holding only a NUL
    // would convert to an empty string.
    const std::u16string pieces[] = {u"<a>",      u"</a>",  u"<b/>",    u"<b x='1 '>",   u" ",
                                     u"\t",       u"\n",    u"x",       u"yz",           u"&",
                                     u";",        u"'",     u"\"",      u"abcdefgh",     u"&amp;",
                                     u"&#x20;",   u"&#x0;", u"&#65;",   u"\xE9",         u"<",
                                     u"        ", u"=",     u"<c v=\"", u"\xD83D\xDE00", std::u16string(1, u'\0')};
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::u16string text = u"<a>";
        const int count = static_cast<int>(random() % 24);
        for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        RunRecorder recorder;
        rzxml::scan::ScanMarkup(text, recorder);
        for (const rzxml::scan::RunShape& run : recorder.runs) {
            // The bounds come from the scan itself, so this test compares only what trimming keeps
            // within them.
            const rzxml::scan::RunShape expected = UnitByUnit(text, run.from, run.stop);
            ASSERT_EQ(run.firstKept, expected.firstKept) << rzxml::Utf16ToUtf8(text) << " from " << run.from;
            ASSERT_EQ(run.trailing, expected.trailing) << rzxml::Utf16ToUtf8(text) << " from " << run.from;
        }
    }
}

struct Failure {
    const char16_t* text;
    const char* where;  // line:column where the parser stops
    const char* reason;
};

TEST(ParseFailure, NamesTheConstructAtFault) {
    // Lines and columns count from 1. In the first case the second line has nine units and the
    // parser stops after them, hence 2:10. The cases with a faulty end tag stop at its "<", while
    // the other unterminated constructs stop at the end of the text.
    const Failure cases[] = {
        {u"<a>\n  <b>text", "2:10", "unclosed element <b> (opened at 2:3)"},
        {u"<a><b></a>", "1:7", "end tag </a> does not match <b> (opened at 1:4)"},
        {u"<shop>\n  <item id='1'>\n</shop>\n", "3:1", "end tag </shop> does not match <item> (opened at 2:3)"},
        {u"<a></a >", "1:4", "an end tag is </name> with no white space or anything else"},
        {u"<a></ a>", "1:4", "an end tag is </name> with no white space or anything else"},
        {u"</a>", "1:1", "end tag </a> has no start tag"},
        {u"<a>x</a", "1:5", "unterminated end tag </a> (opened at 1:5)"},
        {u"<a><![CDATA[x]]", "1:16", "unterminated CDATA section (opened at 1:4)"},
        {u"<a><!-- x", "1:10", "unterminated comment (opened at 1:4)"},
        {u"<!DOCTYPE a [<!ENTITY b 'c'>", "1:29", "unterminated declaration (opened at 1:1)"},
        {u"<?xml version='1.0'", "1:20", "unterminated processing instruction (opened at 1:1)"},
        {u"<a x='1/>", "1:10", "unterminated value of attribute x (opened at 1:6)"},
        {u"<a x>", "1:6", "attribute x (at 1:4) has no quoted value"},
        {u"<a", "1:3", "unterminated start tag <a> (opened at 1:1)"},
        {u"<a><b c='1'", "1:12", "unterminated start tag <b> (opened at 1:4)"},
        {u"just words", "1:11", "no element was found"},
        {u"<!-- only a comment -->", "1:24", "no element was found"},
        {u"<?xml version='1.0'?>\n", "2:1", "no element was found"},
        {u"", "1:1", "the document is empty"},
    };
    const rzxml::Library library = rzxml::Library::Linked();
    for (const Failure& c : cases) {
        const rzxml::ParseResult result = library.Parse(c.text);
        EXPECT_EQ(result.status, rzxml::Status::Malformed) << c.reason;
        EXPECT_STREQ(result.Description(), c.reason);
        EXPECT_EQ(std::to_string(result.location.line) + ":" + std::to_string(result.location.column), c.where)
            << c.reason;
    }
}

TEST(ParseFailure, AStopWhereTheTextReadsWellIsMemoryRunningOut) {
    // The parser answers false when memory runs out too; a document whose
    // every construct is complete, an end tag that closes the open element,
    // or a stop before the construct at fault, cannot be the reason.
    for (const auto& [text, position] : std::vector<std::pair<std::u16string, std::size_t>>{
             {u"<a><b/><c/></a>", 7}, {u"<a><b></b></a>", 6}, {u"<a><b></c></a>", 3}}) {
        // Position 7 is the "<" of the complete <c/>, 6 is the </b> that closes the open <b>, and
        // 3 is the <b> that comes before the mismatched </c>. The call changes the status in
        // place, so each result starts out as Malformed.
        rzxml::Result result{rzxml::Status::Malformed, position, ""};
        rzxml::DescribeParseFailure(text, &result);
        EXPECT_EQ(result.status, rzxml::Status::NoMemory) << rzxml::Utf16ToUtf8(text);
        EXPECT_STREQ(result.Description(), "out of memory");
    }
    // The third text again, now stopped at 6, on the </c> itself. Here the construct does explain
    // the stop, so the status must stay Malformed.
    rzxml::Result refused{rzxml::Status::Malformed, 6, ""};
    rzxml::DescribeParseFailure(u"<a><b></c></a>", &refused);
    EXPECT_EQ(refused.status, rzxml::Status::Malformed);
    EXPECT_STREQ(refused.Description(), "end tag </c> does not match <b> (opened at 1:4)");
}

}  // namespace
