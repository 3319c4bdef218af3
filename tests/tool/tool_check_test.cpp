// check's warnings, where the library reads a document differently from
// XML 1.0, and check --strict, which also asks Expat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"

using rzxml_tool_test::RunTool;
using rzxml_tool_test::WriteFile;

namespace {

struct WarningCase {
    const char* name;
    const char* text;
    std::vector<std::string> warnings;  // each after "FILE:"
};

TEST(ToolCheck, WarnsWhereTheLibraryReadsDifferentlyFromXml) {
    const std::vector<WarningCase> cases = {
        {"decimal.xml", "<a v='&#65;'>&#8364;</a>",
         {"1:7: warning: &#65; is not read as a character reference and stays as text; write &#x41;",
          "1:14: warning: &#8364; is not read as a character reference and stays as text; write &#x20AC;"}},
        {"capital.xml", "<a>\n  x&#X41;y\n</a>",
         {"2:4: warning: &#X41; is not read as a character reference and stays as text; write &#x41;",
          "2:11: warning: white space at the end of a text run is dropped"}},
        {"comment.xml", "<a><!-- see <b> --><!-- 1 > 0 --></a>",
         {"1:13: warning: a \"<\" inside a comment: the library counts \"<\" and \">\" to find the comment's end",
          "1:27: warning: a \">\" inside a comment: the library counts \"<\" and \">\" to find the comment's end"}},
        {"cdata.xml", "<a><![CDATA[1 < 2]]></a>",
         {"1:4: warning: a CDATA section is read as an element named CDATA, its content as that element's text"}},
        {"trailing.xml", "<a k='v  '>one <b/>two\t</a>",
         {"1:8: warning: white space at the end of an attribute value is dropped",
          "1:15: warning: white space at the end of a text run is dropped",
          "1:23: warning: white space at the end of a text run is dropped"}},
        {"after-root.xml", "<a/>\n<b/>", {"2:1: warning: content after the root element is ignored"}},
        // Indentation, hexadecimal references, a plain comment and
        // references the library decodes: nothing to say.
        {"plain.xml", "<?xml version='1.0'?>\n<a x='&#x41;'>\n  <b>t&amp;u</b>\n  <!-- c -->\n</a>\n", {}},
        // Reading stops with the root: what follows is one warning, not more.
        {"after-notes.xml", "<a/><b>&#65;</b>", {"1:5: warning: content after the root element is ignored"}},
    };
    for (const WarningCase& c : cases) {
        const std::string path = WriteFile(c.name, c.text);
        std::string expected;
        for (const std::string& warning : c.warnings) expected += path + ":" + warning + "\n";
        const auto run = RunTool({"check", path});
        EXPECT_EQ(run.exitCode, 0) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(run.err, expected) << c.name;
    }
}

TEST(ToolCheck, WarningsComeOnlyFromCheck) {
    const std::string path = WriteFile("quiet.xml", "<a>&#65; </a>");
    for (const char* command : {"outline", "format"}) {
        EXPECT_EQ(RunTool({command, path}).err, "") << command;
    }
}

struct StrictCase {
    const char* name;
    const char* text;
    std::string message;  // after "FILE:"
};

TEST(ToolCheck, StrictRefusesWhatIsNotWellFormedXml) {
    // Each of these the library reads without complaint.
    const std::vector<StrictCase> cases = {
        {"bare-amp.xml", "<a>fish & chips</a>", "1:10: not well-formed XML 1.0 (Expat): not well-formed (invalid token)"},
        {"duplicate.xml", "<a x='1' x='2'/>", "1:10: not well-formed XML 1.0 (Expat): duplicate attribute"},
        {"two-roots.xml", "<a/><b/>", "1:5: not well-formed XML 1.0 (Expat): junk after document element"},
        {"unquoted.xml", "<a b c='1'/>", "1:6: not well-formed XML 1.0 (Expat): not well-formed (invalid token)"},
        {"text-first.xml", "junk<a/>", "1:5: not well-formed XML 1.0 (Expat): not well-formed (invalid token)"},
        {"undefined.xml", "<a>&nbsp;</a>", "1:4: not well-formed XML 1.0 (Expat): undefined entity"},
        {"capital.xml", "<a>\xC3\xA9&#X41;</a>", "1:7: not well-formed XML 1.0 (Expat): not well-formed (invalid token)"},
    };
    for (const StrictCase& c : cases) {
        const std::string path = WriteFile(c.name, c.text);
        const auto plain = RunTool({"check", path});
        EXPECT_EQ(plain.exitCode, 0) << c.name << plain.err;
        const auto run = RunTool({"check", "--strict", path});
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        // Any warnings come first; Expat's verdict is the last line.
        const std::string last = path + ":" + c.message + "\n";
        ASSERT_GE(run.err.size(), last.size()) << c.name;
        EXPECT_EQ(run.err.substr(run.err.size() - last.size()), last) << c.name << "\n" << run.err;
    }
}

TEST(ToolCheck, StrictAcceptsWellFormedXmlInEveryInputEncoding) {
    const std::string utf8 = "<?xml version='1.0' encoding='ISO-8859-1'?>\n<p q='\xC3\xA9'>\xF0\x9F\x98\x80</p>\n";
    const std::string le("\xFF\xFE<\0p\0/\0>\0", 10);
    for (const auto& [name, bytes] :
         std::vector<std::pair<std::string, std::string>>{{"strict8.xml", utf8}, {"strict16.xml", le}}) {
        const auto run = RunTool({"check", "--strict", WriteFile(name, bytes)});
        EXPECT_EQ(run.exitCode, 0) << name;
        EXPECT_EQ(run.err, "") << name;
    }
    // The library's own refusal comes first and Expat is not asked.
    const std::string broken = WriteFile("strict-broken.xml", "<a><b></a>");
    EXPECT_EQ(RunTool({"check", "--strict", broken}).err,
              broken + ":1:7: end tag </a> does not match <b> (opened at 1:4)\n");
}

}  // namespace
