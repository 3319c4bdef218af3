// The tool's own routines: decoding limits, failure explanations and
// output encoding, called directly. Conditions and patterns are checked by
// rzxml.hpp (tests/hpp/syntax_check_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "parse_failure.h"
#include "read_input.h"
#include "write_output.h"

namespace {

using namespace rzxml_tool;
using namespace std::string_literals;

TEST(DecodeText, LimitCountsUtf16UnitsNotBytes) {
    std::u16string text;
    std::string message;
    // Four characters, five units: the astral one takes a pair.
    const std::string bytes = "ab\xC3\xA9\xF0\x9F\x98\x80";
    EXPECT_TRUE(DecodeText(bytes, 5, &text, &message)) << message;
    EXPECT_EQ(text, u"ab\u00E9\U0001F600");
    EXPECT_FALSE(DecodeText(bytes, 4, &text, &message));
    EXPECT_EQ(message, "the document is too large: more than 4 UTF-16 units do not fit 32-bit positions");
    EXPECT_TRUE(DecodeText("\xFF\xFE" "a\0b\0"s, 2, &text, &message));
    EXPECT_FALSE(DecodeText("\xFF\xFE" "a\0b\0c\0"s, 2, &text, &message));
}

TEST(DecodeText, ByteOrderMarksSelectTheEncoding) {
    std::u16string text;
    std::string message;
    ASSERT_TRUE(DecodeText("\xEF\xBB\xBF<a/>", 100, &text, &message));
    EXPECT_EQ(text, u"<a/>");
    ASSERT_TRUE(DecodeText("\xFE\xFF\x00<\x20\xAC"s, 100, &text, &message));
    EXPECT_EQ(text, u"<\u20AC");
    ASSERT_TRUE(DecodeText("\xFF\xFE=\xD8\x00\xDE"s, 100, &text, &message));
    EXPECT_EQ(text, u"\U0001F600");
    ASSERT_TRUE(DecodeText("", 100, &text, &message));
    EXPECT_EQ(text, u"");
}

TEST(ReadBytes, StreamLongerThanTheLimitIsRefused) {
    std::string bytes;
    std::string message;
    EXPECT_FALSE(ReadBytes("/dev/zero", 1000, &bytes, &message));
    EXPECT_EQ(message, "the document is too large: more than 1000 bytes cannot fit 32-bit positions");
}

TEST(ParseFailure, LocatesLinesAndCharacters) {
    const std::u16string text = u"ab\ncd\U0001F600e\r\nf";
    EXPECT_EQ(Locate(text, 0).line, 1u);
    EXPECT_EQ(Locate(text, 4).column, 2u);
    const LineColumn afterPair = Locate(text, 7);  // the e after the pair
    EXPECT_EQ(afterPair.line, 2u);
    EXPECT_EQ(afterPair.column, 4u);
    const LineColumn last = Locate(text, text.size());
    EXPECT_EQ(last.line, 3u);
    EXPECT_EQ(last.column, 2u);
}

struct Failure {
    const char16_t* text;
    int32_t position;  // where the parser stops on this text
    const char* reason;
};

TEST(ParseFailure, NamesTheConstructAtFault) {
    const Failure cases[] = {
        {u"<a>\n  <b>text", 13, "unclosed element <b> (opened at 2:3)"},
        {u"<a><b></a>", 6, "end tag </a> does not match <b> (opened at 1:4)"},
        {u"<a></a >", 3, "an end tag is </name> with no white space or anything else"},
        {u"</a>", 0, "end tag </a> has no start tag"},
        {u"<a><![CDATA[x]]", 15, "unterminated CDATA section (opened at 1:4)"},
        {u"<a><!-- x", 9, "unterminated comment (opened at 1:4)"},
        {u"<?xml version='1.0'", 19, "unterminated processing instruction (opened at 1:1)"},
        {u"<a x='1/>", 9, "unterminated value of attribute x (opened at 1:6)"},
        {u"<a x>", 5, "attribute x (at 1:4) has no quoted value"},
        {u"<a", 2, "unterminated start tag <a> (opened at 1:1)"},
        {u"just words", 10, "no element was found"},
        {u"<!-- only a comment -->", 23, "no element was found"},
        {u"<?xml version='1.0'?>\n", 22, "no element was found"},
        {u"", 0, "the document is empty"},
    };
    for (const Failure& c : cases) {
        const ParseFailure failure = ExplainParseFailure(c.text, c.position);
        EXPECT_EQ(failure.reason, c.reason);
        EXPECT_EQ(failure.position, static_cast<std::size_t>(c.position));
    }
}

TEST(ParseFailure, AStopWhereTheTextReadsWellIsLeftUnexplained) {
    // The parser answers false when memory runs out too; a document whose
    // every construct is complete, or an end tag that closes the open
    // element, cannot be the reason.
    for (const auto& [text, position] : std::vector<std::pair<std::u16string, int32_t>>{
             {u"<a><b/><c/></a>", 7}, {u"<a><b></b></a>", 6}}) {
        const ParseFailure failure = ExplainParseFailure(text, position);
        EXPECT_FALSE(failure.explained) << failure.reason;
    }
    EXPECT_TRUE(ExplainParseFailure(u"<a><b></c></a>", 6).explained);
}

TEST(ParseFailure, FindsContentAfterTheRoot) {
    const std::u16string text = u"<a/> <!-- c --> <?pi?>\n";
    EXPECT_EQ(FindIgnoredContent(text, 3), std::u16string_view::npos);
    const std::u16string second = u"<a/>\n<b/>";
    EXPECT_EQ(FindIgnoredContent(second, 3), 5u);
}

TEST(WriteOutput, UnpairedSurrogatesBecomeReplacementCharacters) {
    std::string out;
    AppendEncoded(u"a\xD800" u"b\U0001F600\xDC00", Encoding::Utf8, &out);
    EXPECT_EQ(out, "a\xEF\xBF\xBD" "b\xF0\x9F\x98\x80\xEF\xBF\xBD");
    out.clear();
    AppendEncoded(u"a\xDC00\U0001F600", Encoding::Utf16LE, &out);
    EXPECT_EQ(out, "a\0\xFD\xFF=\xD8\0\xDE"s);
}

}  // namespace
