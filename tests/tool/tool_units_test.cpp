// The tool's own routines: failure explanations, called directly.
// Conditions and patterns are checked by rzxml.hpp
// (tests/hpp/syntax_check_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "parse_failure.h"

namespace {

using namespace rzxml_tool;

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

}  // namespace
