// check's warnings, where the library reads a document differently from
// XML 1.0 or writes back something else: one line each with --all, one
// line per kind without it, none with --quiet; and check --strict, which
// also asks Expat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_tool.h"

using rzxml_tool_test::RunTool;
using rzxml_tool_test::WriteFile;

namespace {

// A document with the complete list of warnings it must give. An empty list is a claim too: that
// document must give none.
struct WarningCase {
    const char* name;
    const char* text;
    // The path is left out because it contains a generated folder name, known only once the file
    // is written.
    std::vector<std::string> warnings;  // each after "FILE:"
};

TEST(ToolCheck, WarnsWhereTheLibraryReadsDifferentlyFromXml) {
    // Lines and columns count from 1. In decimal.xml the reference in the value starts at column 7
    // and the one in the text at column 14; 65 is hexadecimal 41 and 8364 is 20AC. In capital.xml
    // the dropped white space is the line break itself, at column 11 after the y at column 10. In
    // trailing.xml the place is the first of the two blanks, column 8, and the tab after "two" is
    // column 23. In comment.xml the bracketed b gives one warning, at its opening bracket.
    const std::vector<WarningCase> cases = {
        {"decimal.xml",
         "<a v='&#65;'>&#8364;</a>",
         {"1:7: warning: &#65; is not read as a character reference and stays as text; write &#x41;",
          "1:14: warning: &#8364; is not read as a character reference and stays as text; write &#x20AC;"}},
        {"capital.xml",
         "<a>\n  x&#X41;y\n</a>",
         {"2:4: warning: &#X41; is not read as a character reference and stays as text; write &#x41;",
          "2:11: warning: white space at the end of a text run is dropped"}},
        {"comment.xml",
         "<a><!-- see <b> --><!-- 1 > 0 --></a>",
         {"1:4: warning: a comment is dropped: the library reads past it and writes none back",
          "1:13: warning: a \"<\" inside a comment: the library counts \"<\" and \">\" to find the comment's end",
          "1:20: warning: a comment is dropped: the library reads past it and writes none back",
          "1:27: warning: a \">\" inside a comment: the library counts \"<\" and \">\" to find the comment's end"}},
        {"cdata.xml",
         "<a><![CDATA[1 < 2]]></a>",
         {"1:4: warning: a CDATA section is read as an element named CDATA, its content as that element's text"}},
        {"trailing.xml",
         "<a k='v  '>one <b/>two\t</a>",
         {"1:8: warning: white space at the end of an attribute value is dropped",
          "1:15: warning: white space at the end of a text run is dropped",
          "1:20: warning: text after a child element is written before the element's first child: the library "
          "keeps all of an element's text as one body text",
          "1:23: warning: white space at the end of a text run is dropped"}},
        {"after-root.xml", "<a/>\n<b/>", {"2:1: warning: content after the root element is ignored"}},
        // The declaration, indentation, hexadecimal references and
        // references the library decodes: nothing to say.
        {"plain.xml", "<?xml version='1.0'?>\n<a x='&#x41;'>\n  <b>t&amp;u</b>\n</a>\n", {}},
        // Reading stops with the root: what follows is one warning, not more.
        {"after-notes.xml", "<a/><b>&#65;</b>", {"1:5: warning: content after the root element is ignored"}},
    };
    for (const WarningCase& c : cases) {
        const std::string path = WriteFile(c.name, c.text);
        std::string expected;
        // Joined in the listed order and compared with the whole error output, so a missing, extra
        // or reordered warning fails the case.
        for (const std::string& warning : c.warnings) expected += path + ":" + warning + "\n";
        const auto run = RunTool({"check", "--all", path});
        // Warnings leave the exit status at 0; only errors change it.
        EXPECT_EQ(run.exitCode, 0) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(run.err, expected) << c.name;
    }
}

// Pairs a warning with the output of format for the same document, so the wording of the warning
// is held against what a read and a write really do to the text.
struct ChangeCase {
    const char* name;
    const char* text;
    std::string warning;  // after "FILE:"
    const char* format;   // what format writes: the change the warning tells of
};

TEST(ToolCheck, WarnsWhereAReadAndAWriteChangeTheDocument) {
    // The part that the two references beyond 16 bits have in common. Hexadecimal 1F600 keeps
    // F600, which format writes as the bytes EF 98 80; 10000 keeps 0, which is no character, so
    // that reference is dropped.
    const std::string later = ": the library keeps only the low 16 bits of a reference; write the character itself ";
    // The same cut to 16 bits explains the two references beyond the Unicode range: hexadecimal
    // 110000 leaves 0 and is dropped, while 110041 leaves 41 and is read as A. In long-hex.xml the
    // reference has eight digits, one more than the library reads, so it stays as text and its "&"
    // is escaped on writing. In mixed.xml the words after the em element move in front of it,
    // because the element has a single body text.
    const std::vector<ChangeCase> cases = {
        {"entity.xml", "<a>by &writer;</a>",
         "1:7: warning: &writer; is not an entity the library reads (it knows amp, lt, gt, quot and apos): it stays "
         "as text, written back as &amp;writer;",
         "<a>by &amp;writer;</a>"},
        {"entity-value.xml", "<a t='&copy.2;'/>",
         "1:7: warning: &copy.2; is not an entity the library reads (it knows amp, lt, gt, quot and apos): it stays "
         "as text, written back as &amp;copy.2;",
         "<a t='&amp;copy.2;'/>"},
        {"not-hex.xml", "<a>x&#xZZ;y</a>", "1:5: warning: &#xZZ; is not a character reference: the library drops it",
         "<a>xy</a>"},
        {"zero.xml", "<a>x&#x0;y</a>",
         "1:5: warning: &#x0; names no character: the library drops it, and it cannot be written", "<a>xy</a>"},
        {"beyond.xml", "<a>x&#x110000;y</a>", "1:5: warning: &#x110000; names no character: the library drops it",
         "<a>xy</a>"},
        {"beyond-kept.xml", "<a>&#x110041;</a>",
         "1:4: warning: &#x110041; names no character: the library reads it as U+0041", "<a>A</a>"},
        {"plane-one.xml", "<a v='&#x1F600;'/>", "1:7: warning: &#x1F600; is read as U+F600" + later + "(U+1F600)",
         "<a v='\xEF\x98\x80'/>"},
        {"plane-one-zero.xml", "<a>&#x10000;</a>", "1:4: warning: &#x10000; is dropped" + later + "(U+10000)",
         "<a></a>"},
        {"lax.xml", "<a>&#x 41;&#x+42;</a>",
         "1:4: warning: &#x 41; is not a character reference: the library reads it as U+0041", "<a>AB</a>"},
        {"half.xml", "<a>&#xD800;</a>",
         "1:4: warning: &#xD800; is half of a surrogate pair, not a character: it is written back as U+FFFD",
         "<a>\xEF\xBF\xBD</a>"},
        {"decimal-zero.xml", "<a>&#0;</a>",
         "1:4: warning: &#0; is not read as a character reference and stays as text; it names no character and "
         "cannot be written",
         "<a>&amp;#0;</a>"},
        {"decimal-plane-one.xml", "<a>&#128512;</a>",
         "1:4: warning: &#128512; is not read as a character reference and stays as text; write the character "
         "itself (U+1F600)",
         "<a>&amp;#128512;</a>"},
        {"long-hex.xml", "<a>&#x00000041;</a>",
         "1:4: warning: &#x00000041; is not read as a character reference (the library reads at most seven digits) "
         "and stays as text; write &#x41;",
         "<a>&amp;#x00000041;</a>"},
        {"pi.xml", "<a><?pi x > y?>t</a>",
         "1:11: warning: a \">\" inside a processing instruction: the library ends the instruction here and reads "
         "what follows as text",
         "<a> y?&gt;t</a>"},
        {"no-value.xml", "<a b c=\"1\"/>",
         "1:4: warning: attribute b has no value of its own: the library gives it the next quoted value and drops "
         "what stands before that value",
         "<a b='1'/>"},
        {"passed-over.xml", "<a 1b='x'/>",
         "1:4: warning: \"1\" cannot begin an attribute name: the library passes over it", "<a b='x'/>"},
        {"mixed.xml", "<p>The<em>appstreamcli</em> command-line tool</p>",
         "1:29: warning: text after a child element is written before the element's first child: the library keeps "
         "all of an element's text as one body text",
         "<p>The command-line tool<em>appstreamcli</em></p>"},
        {"after-cdata.xml", "<a><![CDATA[x]]>y</a>",
         "1:4: warning: a CDATA section is read as an element named CDATA, its content as that element's text",
         "<a>y<CDATA/>x</a>"},
        {"bare-amp.xml", "<a t='R&D'>AT&T</a>",
         "1:8: warning: an \"&\" that begins no reference: the library keeps it as text and writes it back as &amp;",
         "<a t='R&amp;D'>AT&amp;T</a>"},
        {"amp-no-semicolon.xml", "<a>&amp &#x41</a>",
         "1:4: warning: an \"&\" that begins no reference: the library keeps it as text and writes it back as &amp;",
         "<a>&amp;amp &amp;#x41</a>"},
        {"duplicate.xml", "<a x=\"1\" y=\"2\" x=\"3\"/>",
         "1:16: warning: attribute x is given again in the same tag: the library keeps both and writes both back, "
         "which is not well-formed XML",
         "<a x='1' y='2' x='3'/>"},
        {"dropped-comment.xml", "<a>x<!-- c -->y</a>",
         "1:5: warning: a comment is dropped: the library reads past it and writes none back", "<a>xy</a>"},
        {"doctype.xml", "<!DOCTYPE a [<!ENTITY e \"x\">]>\n<a>&e;</a>",
         "1:1: warning: a DOCTYPE declaration is dropped: the library reads past it, and the entities it declares "
         "are not read",
         "<a>&amp;e;</a>"},
        {"declaration.xml", "<a><!ELEMENT a ANY>t</a>",
         "1:4: warning: a \"<!\" declaration is dropped: the library reads past it and writes none back", "<a>t</a>"},
        {"instruction.xml", "<?xml-stylesheet href='s.css'?><a>t</a>",
         "1:1: warning: a processing instruction is dropped: the library reads past it and writes none back",
         "<a>t</a>"},
    };
    for (const ChangeCase& c : cases) {
        const std::string path = WriteFile(c.name, c.text);
        const auto run = RunTool({"check", "--all", path});
        EXPECT_EQ(run.exitCode, 0) << c.name;
        // A search, not a full comparison: some documents give more warnings than the one listed.
        // In lax.xml two references are malformed, and in bare-amp.xml a second "&" stands in the
        // text.
        EXPECT_NE(run.err.find(path + ":" + c.warning + "\n"), std::string::npos) << c.name << "\n" << run.err;
        // format ends its output with a line break that the table leaves out. It uses single
        // quotes around values whichever the document had, so duplicate.xml goes in with double
        // quotes and comes out with single ones.
        EXPECT_EQ(RunTool({"format", path}).out, std::string(c.format) + "\n") << c.name;
    }
}

TEST(ToolCheck, WhatAReadAndAWriteKeepIsNotWarnedAbout) {
    // The declaration, the five entities, references XML reads alike, a
    // surrogate pair made of references, "=" and white space before a
    // value, the same attribute name in two tags, and indentation after
    // children.
    const std::string path =
        WriteFile("kept.xml",
                  "<?xml version='1.0'?>\n<a x = \"&amp;&lt;&gt;&quot;&apos;\" y='&#x41;&#x20AC;&#xD83D;&#xDE00;'>\n"
                  "  <b x='1'>&#xFFFD;</b>\n  <c x='1' X='2'/>\n</a>\n");
    // The silence must hold in the fullest mode, in the quietest and, after the loop, in the
    // grouped default.
    for (const char* mode : {"--all", "--quiet"}) {
        const auto run = RunTool({"check", mode, path});
        EXPECT_EQ(run.exitCode, 0) << mode;
        EXPECT_EQ(run.err, "") << mode;
    }
    EXPECT_EQ(RunTool({"check", path}).err, "");
}

TEST(ToolCheck, WarningsComeOnlyFromCheck) {
    // Has two things check would warn of, a decimal reference and a blank at the end of the text,
    // so silence from the other commands means something.
    const std::string path = WriteFile("quiet.xml", "<a>&#65; </a>");
    for (const char* command : {"outline", "format"}) {
        EXPECT_EQ(RunTool({command, path}).err, "") << command;
    }
}

TEST(ToolCheck, GroupsTheNotesByKind) {
    // Five of one kind: the first three places and how many more; one of
    // another; kinds in the order of their first notes.
    const std::string path =
        WriteFile("grouped.xml", "<a>\n<!-- c -->\n<b>1 </b><b>2 </b>\n<b>3 </b><b>4 </b><b>\xC3\xA9 5 </b>\n</a>\n");
    const auto run = RunTool({"check", path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, path +
                           ":2:1: warning: a comment is dropped: the library reads past it and writes none back "
                           "[comment]\n" +
                           path +
                           ":3:5: warning: white space at the end of a text run is dropped [trailing-space-in-text: 5 "
                           "notes, at 3:5, 3:14, 4:5 and 2 more]\n" +
                           path + ": 6 notes of 2 kinds; check --all lists every one\n");
    // --all: the same notes, each on its line.
    const auto all = RunTool({"check", "--all", path});
    std::vector<std::string> places;
    // Each hit is the start of one output line; adding the path's length moves the search past it,
    // or the same hit would be found forever.
    for (std::size_t at = 0; (at = all.err.find(path + ":", at)) != std::string::npos; at += path.size()) {
        const std::size_t from = at + path.size() + 1;
        // Cuts out the text up to the second colon after the path: from "3:14: warning" it takes
        // "3:14".
        places.push_back(all.err.substr(from, all.err.find(':', all.err.find(':', from) + 1) - from));
    }
    // The last place is column 25 because columns count characters: the accented letter fills two
    // bytes but one column. Counted in bytes it would be 26.
    EXPECT_EQ(places, (std::vector<std::string>{"2:1", "3:5", "3:14", "4:5", "4:14", "4:25"})) << all.err;
}

TEST(ToolCheck, QuietPrintsOnlyErrors) {
    // Notes and content after the root: nothing, and success.
    const std::string noted = WriteFile("quiet-notes.xml", "<a>&#65; x <b/>y</a>\n<c/>");
    const auto quiet = RunTool({"check", "--quiet", noted});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
    // A malformed document is still an error, said and answered.
    const std::string broken = WriteFile("quiet-broken.xml", "<a>&#65;<b></a>");
    const auto refused = RunTool({"check", "--quiet", broken});
    EXPECT_EQ(refused.exitCode, 1);
    // The comparison is exact, so the decimal reference at column 4 must stay unmentioned even
    // though the document fails. The reference fills columns 4 to 8, which puts the b tag at 9 and
    // the wrong end tag at 12.
    EXPECT_EQ(refused.err, broken + ":1:12: end tag </a> does not match <b> (opened at 1:9)\n");
    // Each or none, not both.
    const auto both = RunTool({"check", "--all", "--quiet", noted});
    // Conflicting options give status 2, distinct from the 1 of a malformed document, and the
    // document is not checked.
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_EQ(both.out, "");
}

// A document that plain check passes but --strict must refuse, with the verdict expected from
// Expat.
struct StrictCase {
    const char* name;
    const char* text;
    std::string message;  // after "FILE:"
};

TEST(ToolCheck, StrictRefusesWhatIsNotWellFormedXml) {
#if !RZXML_TOOL_STRICT_CHECK
    // GTEST_SKIP returns from the test body, so the cases below are compiled in both kinds of
    // build but run only in one with Expat.
    GTEST_SKIP() << "this build of the tool has no Expat";
#endif
    // Each of these the library reads without complaint.
    const std::vector<StrictCase> cases = {
        {"bare-amp.xml", "<a>fish & chips</a>",
         "1:10: not well-formed XML 1.0 (Expat): not well-formed (invalid token)"},
        {"duplicate.xml", "<a x='1' x='2'/>", "1:10: not well-formed XML 1.0 (Expat): duplicate attribute"},
        {"two-roots.xml", "<a/><b/>", "1:5: not well-formed XML 1.0 (Expat): junk after document element"},
        {"unquoted.xml", "<a b c='1'/>", "1:6: not well-formed XML 1.0 (Expat): not well-formed (invalid token)"},
        {"text-first.xml", "junk<a/>", "1:5: not well-formed XML 1.0 (Expat): not well-formed (invalid token)"},
        {"undefined.xml", "<a>&nbsp;</a>", "1:4: not well-formed XML 1.0 (Expat): undefined entity"},
        {"capital.xml", "<a>\xC3\xA9&#X41;</a>",
         "1:7: not well-formed XML 1.0 (Expat): not well-formed (invalid token)"},
    };
    for (const StrictCase& c : cases) {
        const std::string path = WriteFile(c.name, c.text);
        // Run without --strict first: this proves that the refusal below comes from Expat and not
        // from the library.
        const auto plain = RunTool({"check", path});
        EXPECT_EQ(plain.exitCode, 0) << c.name << plain.err;
        const auto run = RunTool({"check", "--strict", path});
        // Being malformed for Expat gives the same status as being malformed for the library. The
        // place is Expat's: in bare-amp.xml the "&" is at column 9, but the error is reported at
        // the blank after it, column 10. In capital.xml the X is at column 7 only if the two-byte
        // letter before it counts as one column.
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        // Any warnings come first; Expat's verdict is the last line.
        const std::string last = path + ":" + c.message + "\n";
        // Checked with ASSERT because the subtraction below would wrap around if the output were
        // shorter than the expected line, and substr would then throw.
        ASSERT_GE(run.err.size(), last.size()) << c.name;
        EXPECT_EQ(run.err.substr(run.err.size() - last.size()), last) << c.name << "\n" << run.err;
    }
}

TEST(ToolCheck, StrictAcceptsWellFormedXmlInEveryInputEncoding) {
#if !RZXML_TOOL_STRICT_CHECK
    GTEST_SKIP() << "this build of the tool has no Expat";
#endif
    // The declaration names ISO-8859-1 while the bytes are UTF-8, with one two-byte and one
    // four-byte character; the document must still pass.
    const std::string utf8 = "<?xml version='1.0' encoding='ISO-8859-1'?>\n<p q='\xC3\xA9'>\xF0\x9F\x98\x80</p>\n";
    // The length is given because the text contains NUL bytes, at which a plain literal would be
    // cut short: two bytes of byte order mark and four characters of two bytes each make 10.
    const std::string le("\xFF\xFE<\0p\0/\0>\0", 10);
    for (const auto& [name, bytes] :
         std::vector<std::pair<std::string, std::string>>{{"strict8.xml", utf8}, {"strict16.xml", le}}) {
        const auto run = RunTool({"check", "--strict", WriteFile(name, bytes)});
        EXPECT_EQ(run.exitCode, 0) << name;
        EXPECT_EQ(run.err, "") << name;
    }
    // The library's own refusal comes first and Expat is not asked.
    const std::string broken = WriteFile("strict-broken.xml", "<a><b></a>");
    // An exact comparison: one line from the library and no second verdict from Expat after it.
    EXPECT_EQ(RunTool({"check", "--strict", broken}).err,
              broken + ":1:7: end tag </a> does not match <b> (opened at 1:4)\n");
}

// What --strict must answer in a build that has no Expat: the exit status and how the last line of
// the error output ends.
struct UncheckedCase {
    const char* name;
    const char* text;
    int exitCode;
    // The two forms differ in their start: a complaint about the build begins with the tool's
    // name, while one about the document begins with its path and place.
    std::string lastLine;  // after "FILE"; {} for "rzxml: FILE"
};

TEST(ToolCheck, StrictWithoutExpatSaysItCannotCheck) {
#if RZXML_TOOL_STRICT_CHECK
    // The counterpart of the skip in the other strict tests: any one build runs either this test
    // or those two.
    GTEST_SKIP() << "this build of the tool has Expat";
#endif
    const std::string cannot = ": cannot check --strict: this build of the tool has no Expat";
    // Neither a pass (0) nor the malformed status (1): whatever Expat would
    // say. The library's own refusal still comes first, with its status.
    const std::vector<UncheckedCase> cases = {
        {"unchecked-fine.xml", "<a><b/></a>", 3, cannot},
        {"unchecked-amp.xml", "<a>fish & chips</a>", 3, cannot},
        {"unchecked-broken.xml", "<a><b></a>", 1, ":1:7: end tag </a> does not match <b> (opened at 1:4)"},
    };
    for (const UncheckedCase& c : cases) {
        const std::string path = WriteFile(c.name, c.text);
        const auto run = RunTool({"check", "--strict", path});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << run.err;
        EXPECT_EQ(run.out, "") << c.name;
        // Status 3 decides the form: the cannot-check line gets "rzxml: " in front of the path,
        // the library's own error does not.
        const std::string last = (c.exitCode == 3 ? "rzxml: " : "") + path + c.lastLine + "\n";
        ASSERT_GE(run.err.size(), last.size()) << c.name << run.err;
        EXPECT_EQ(run.err.substr(run.err.size() - last.size()), last) << c.name << "\n" << run.err;
        // Without --strict the same build passes what the library reads.
        EXPECT_EQ(RunTool({"check", path}).exitCode, c.exitCode == 3 ? 0 : 1) << c.name;
    }
    const auto help = RunTool({"--help"});
    // Ties the help text to the status tested above, so that changing one without the other fails
    // here.
    EXPECT_NE(help.out.find("3 check --strict in a build without Expat"), std::string::npos) << help.out;
}

}  // namespace
