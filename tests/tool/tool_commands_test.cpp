// The tool's four commands end to end on small documents: what each prints
// on standard output and standard error, and its exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands.h"
#include "run_tool.h"
#include "support/tree_check.h"

using rzxml_tool_test::RunTool;
using rzxml_tool_test::WriteFile;

namespace {

using namespace std::string_literals;

constexpr const char* kShop = R"(<?xml version="1.0"?>
<shop>
  <!-- stock -->
  <item id="3" kind="tool" price="20">hammer</item>
  <item id="1" kind="food" price="5">apple &amp; pear</item>
  <group><item id="2" kind="tool" price="7">saw</item></group>
  <item id="4" kind="food">bread</item>
</shop>
)";

// These four are the items as the library writes them back, not as kShop spells them: attribute
// values turn from double to single quotes and the ampersand is escaped again. Expected outputs
// are built from them, so a change to an item in kShop needs the same change here.
const std::string kHammer = "<item id='3' kind='tool' price='20'>hammer</item>";
const std::string kApple = "<item id='1' kind='food' price='5'>apple &amp; pear</item>";
const std::string kSaw = "<item id='2' kind='tool' price='7'>saw</item>";
const std::string kBread = "<item id='4' kind='food'>bread</item>";

// A line is the depth, counted from 1 at the root, directly followed by the name. Text prints
// nothing, while a CDATA section counts as a child element named CDATA, hence 2CDATA between 3b
// and 2c.
TEST(ToolOutline, PrintsDepthAndNamePerElement) {
    const std::string path = WriteFile("outline.xml", "<r><a><b/></a><![CDATA[x]]><c>t</c></r>");
    const auto run = RunTool({"outline", path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "1r\n2a\n3b\n2CDATA\n2c\n");
    EXPECT_EQ(run.err, "");
    // With "-" as the file the tool reads standard input, which RunTool feeds from the file given
    // as its second argument.
    const auto piped = RunTool({"outline", "-"}, path);
    EXPECT_EQ(piped.out, run.out);
}

TEST(ToolFormat, WritesTheDocumentAsTheLibraryDoes) {
    const std::string path = WriteFile("format.xml", "<?xml version='1.0'?>\n<a x=\"1\">t <!-- c --><b/> u</a>\n");
    const auto run = RunTool({"format", path});
    EXPECT_EQ(run.exitCode, 0);
    // The declaration and the comment are gone, and the text on both sides of the comment and of
    // <b/> is joined into one body, "t u", written ahead of the children. Text position among
    // children is therefore not kept.
    EXPECT_EQ(run.out, "<a x='1'>t u<b/></a>\n");
    EXPECT_EQ(run.err, "");
}

// The expected text is a std::string because the shop row is put together at run time from kHammer
// and its siblings.
struct IndentCase {
    const char* text;
    const char* indent;
    std::string out;
};

TEST(ToolFormat, IndentPutsEachElementOnItsOwnLine) {
    // An element without children stays on one line, text included; one with children gets its end
    // tag on a line of its own. With an indent of 3, <c> stands at 3 spaces and its child <d/> at
    // 6. An indent of 0 still breaks the lines and only leaves out the spaces.
    const std::vector<IndentCase> cases = {
        {kShop, "2",
         "<shop>\n"
         "  " +
             kHammer + "\n  " + kApple +
             "\n"
             "  <group>\n    " +
             kSaw +
             "\n  </group>\n"
             "  " +
             kBread +
             "\n"
             "</shop>\n"},
        // Body text stays right after the start tag, where the library
        // writes it; a CDATA element's content follows its <CDATA/>.
        {"<a>t<![CDATA[x<y]]><b/>u &amp; v<c><d/></c></a>", "3",
         "<a>tu &amp; v\n   <CDATA/>x&lt;y\n   <b/>\n   <c>\n      <d/>\n   </c>\n</a>\n"},
        {"<a><b><c/></b></a>", "0", "<a>\n<b>\n<c/>\n</b>\n</a>\n"},
        {"<a x='1'/>", "4", "<a x='1'/>\n"},
    };
    for (const IndentCase& c : cases) {
        const std::string path = WriteFile("indent.xml", c.text);
        const auto run = RunTool({"format", "--indent", c.indent, path});
        EXPECT_EQ(run.exitCode, 0) << c.text;
        EXPECT_EQ(run.out, c.out) << c.text;
        EXPECT_EQ(run.err, "") << c.text;
        // Read back, the indented text gives the tree that the library's
        // own text gives (a CDATA element's does not read back as itself).
        const std::string indented = WriteFile("indented.xml", run.out);
        const std::string plain = WriteFile("plain.xml", RunTool({"format", path}).out);
        // Both sides go through format once more, so the line breaks added by indenting do not
        // count as a difference. It also puts the CDATA row on equal terms: <CDATA/> followed by
        // text reads back as an empty element plus body text on both sides.
        EXPECT_EQ(RunTool({"format", indented}).out, RunTool({"format", plain}).out) << c.text;
    }
    // A negative number, a non-number and 65, which is above the accepted range, are refused with
    // exit code 2 before anything reaches standard output.
    for (const char* bad : {"-1", "x", "65"}) {
        const auto run = RunTool({"format", "--indent", bad, WriteFile("indent-bad.xml", "<a/>")});
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_EQ(run.out, "") << bad;
    }
}

// An indent of 0 keeps the output in proportion to the depth. Even an indent of 1 would add about
// ten billion spaces at this depth, since each level is indented by the number of levels above it.
TEST(ToolFormat, IndentWalksDeepTreesWithoutRecursion) {
    constexpr int depth = 100'000;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    const auto run = RunTool({"format", "--indent", "0", WriteFile("indent-deep.xml", text)});
    EXPECT_EQ(run.exitCode, 0);
    // The innermost start and end tag share a line and the other 99,999 elements take two lines
    // each, which gives 199,999 = 2 * depth - 1.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2 * depth - 1);
    EXPECT_EQ(run.out.substr(0, 8), "<a>\n<a>\n");
}

TEST(ToolFormat, EveryInputEncodingGivesTheSameText) {
    const std::string expected = "<p q='\xC3\xA9\xE2\x82\xAC'>\xF0\x9F\x98\x80</p>\n";
    // <p q="é€">😀</p> in each accepted encoding.
    const std::string utf8 = "<p q=\"\xC3\xA9\xE2\x82\xAC\">\xF0\x9F\x98\x80</p>";
    // The s suffix is needed: without it the string would be built from a plain pointer and end at
    // the first zero byte, here after "<". The emoji U+1F600 is the surrogate pair D83D DE00,
    // stored low byte first as 3D D8 00 DE.
    const std::string le = "\xFF\xFE<\0p\0 \0q\0=\0\"\0\xE9\0\xAC\x20\"\0>\0\x3D\xD8\x00\xDE<\0/\0p\0>\0"s;
    // The same code units with the high byte first, so the zero byte comes before each ASCII
    // character and the mark is FE FF.
    const std::string be = "\xFE\xFF\0<\0p\0 \0q\0=\0\"\0\xE9\x20\xAC\0\"\0>\xD8\x3D\xDE\x00\0<\0/\0p\0>"s;
    // The temporary vector lives until the loop ends, so binding its pairs by reference is valid.
    // The first element of a pair serves as file name and as failure label.
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"plain.xml", utf8}, {"bom8.xml", "\xEF\xBB\xBF" + utf8}, {"le.xml", le}, {"be.xml", be}}) {
        const auto run = RunTool({"format", WriteFile(name, bytes)});
        EXPECT_EQ(run.exitCode, 0) << name << run.err;
        EXPECT_EQ(run.out, expected) << name;
    }
}

TEST(ToolFormat, Utf16OutputStartsWithAByteOrderMark) {
    const auto run = RunTool({"format", "--utf16", WriteFile("u16.xml", "<a>\xC3\xA9</a>")});
    EXPECT_EQ(run.exitCode, 0);
    // The mark FF FE announces little-endian order, and the closing line feed takes two bytes like
    // the other characters.
    EXPECT_EQ(run.out, "\xFF\xFE<\0a\0>\0\xE9\0<\0/\0a\0>\0\n\0"s);
}

TEST(ToolFormat, EncodingOptionWritesEachEncoding) {
    // <p q="é€">😀 Œ</p>, read from a latin-1 file whose references give
    // what latin-1 lacks (the library reads a reference to 16 bits, so 😀
    // comes as its two halves).
    const std::string path =
        WriteFile("latin1-in.xml",
                  "<?xml version='1.0' encoding='ISO-8859-1'?>\n<p q=\"\xE9&#x20AC;\">&#xD83D;&#xDE00; &#x152;</p>");
    // The expected bytes are held in a std::string since the UTF-16 rows contain zero bytes, which
    // a C string would end at.
    struct Case {
        const char* name;
        std::string out;
    };
    // UTF-8 and the UTF-16 forms are written without a declaration; the others get one carrying
    // the standard name, so CP1252 becomes windows-1252. A character the target lacks turns into a
    // reference: the euro sign is byte 80 in windows-1252 but &#x20AC; in ISO-8859-1, and the
    // emoji stays two references, one per surrogate. Rows 0, 1 and 3 are used by index further
    // down, so their order matters.
    const std::vector<Case> cases = {
        {"UTF-8", "<p q='\xC3\xA9\xE2\x82\xAC'>\xF0\x9F\x98\x80 \xC5\x92</p>\n"},
        {"utf-16", "\xFF\xFE<\0p\0 \0q\0=\0'\0\xE9\0\xAC\x20'\0>\0\x3D\xD8\x00\xDE \0\x52\x01<\0/\0p\0>\0\n\0"s},
        {"UTF-16BE", "\xFE\xFF\0<\0p\0 \0q\0=\0'\0\xE9\x20\xAC\0'\0>\xD8\x3D\xDE\x00\0 \x01\x52\0<\0/\0p\0>\0\n"s},
        {"ISO-8859-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<p q='\xE9&#x20AC;'>&#xD83D;&#xDE00; &#x152;</p>\n"},
        {"CP1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<p q='\xE9\x80'>&#xD83D;&#xDE00; \x8C</p>\n"},
        {"US-ASCII",
         "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<p q='&#xE9;&#x20AC;'>&#xD83D;&#xDE00; &#x152;</p>\n"},
    };
    for (const Case& c : cases) {
        const auto run = RunTool({"format", "--encoding", c.name, path});
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.name;
        // What format wrote reads back to the same text.
        const auto again = RunTool({"format", WriteFile("again.xml", run.out)});
        // Reading back without any option works because the output names its own encoding by mark
        // or declaration, with UTF-8 as the default. Whatever the encoding, the result must equal
        // the UTF-8 row.
        EXPECT_EQ(again.out, cases[0].out) << c.name << ": " << again.err;
    }
    // The document is a single element holding only text, so indenting changes nothing and the
    // ISO-8859-1 row applies. It also shows latin1 accepted as another name for that encoding.
    const auto indented = RunTool({"format", "--encoding", "latin1", "--indent", "1", path});
    EXPECT_EQ(indented.out, cases[3].out);
    // --utf16 stays a synonym for UTF-16LE.
    EXPECT_EQ(RunTool({"format", "--utf16", path}).out, cases[1].out);
}

TEST(ToolFormat, EncodingOptionRefusesUnknownNamesAndNamesItCannotWrite) {
    // The é stands both in the element name and in an attribute value. In the value a reference
    // could replace it; in the name it cannot, and that alone makes US-ASCII impossible for this
    // document.
    const std::string path = WriteFile("names.xml", "<caf\xC3\xA9 n='\xC3\xA9'/>");
    const auto unknown = RunTool({"format", "--encoding", "EBCDIC-US", path});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("--encoding: EBCDIC-US is not an encoding rzxml writes; give UTF-8"), std::string::npos)
        << unknown.err;
    // The two options are refused together, even though each is accepted alone.
    EXPECT_EQ(RunTool({"format", "--encoding", "UTF-8", "--utf16", path}).exitCode, 2);
    const auto ascii = RunTool({"format", "--encoding", "ascii", path});
    EXPECT_EQ(ascii.exitCode, 2);
    // The refusal leaves standard output empty, so no half-written document is produced.
    EXPECT_EQ(ascii.out, "");
    EXPECT_EQ(ascii.err, "rzxml: " + path +
                             ": U+00E9 cannot be written in US-ASCII: it stands in a name (after \"<caf\"), where no "
                             "character reference can stand for it\n");
    EXPECT_EQ(RunTool({"format", "--encoding", "latin1", path}).out,
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<caf\xE9 n='\xE9'/>\n");
}

TEST(ToolFormat, UnpairedSurrogateFromAReferenceBecomesReplacement) {
    const std::string path = WriteFile("lone.xml", "<a v='&#xDC00;'>&#xD800;x</a>");
    const auto utf8 = RunTool({"format", path});
    EXPECT_EQ(utf8.exitCode, 0);
    // A low half alone in the attribute and a high half followed by an ordinary letter both become
    // U+FFFD, which is EF BF BD in UTF-8. The letter after the high half survives.
    EXPECT_EQ(utf8.out, "<a v='\xEF\xBF\xBD'>\xEF\xBF\xBDx</a>\n");
    const auto utf16 = RunTool({"format", "--utf16", path});
    // Skipping the 2-byte mark, the 14 bytes are six characters of two bytes each, up to the
    // opening quote, and then U+FFFD as FD FF.
    EXPECT_EQ(utf16.out.substr(2, 14), "<\0a\0 \0v\0=\0'\0\xFD\xFF"s);
}

TEST(ToolFormat, ContentAfterTheRootIsReportedNotLostSilently) {
    const std::string path = WriteFile("two-roots.xml", "<a/>\n<!-- fine -->\n<b/>");
    const auto run = RunTool({"format", path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "<a/>\n");
    EXPECT_EQ(run.err, path + ":3:1: warning: content after the root element is ignored\n");
    // A comment or processing instruction after the root brings neither this warning nor the
    // dropped-comment note that check gives for a comment inside the root.
    EXPECT_EQ(RunTool({"check", WriteFile("trailing-misc.xml", "<a/> <!-- c --> <?pi?>\n")}).err, "");
}

TEST(ToolCheck, WellFormedIsSilentButForWhatASaveDrops) {
    const std::string path = WriteFile("shop.xml", kShop);
    const auto run = RunTool({"check", path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    // Notes go to standard error and leave the exit code at 0, so a script can still take the code
    // as the verdict on well-formedness.
    EXPECT_EQ(run.err, path +
                           ":3:3: warning: a comment is dropped: the library reads past it and writes none back "
                           "[comment]\n" +
                           path + ": 1 note of 1 kind; check --all lists every one\n");
    EXPECT_EQ(RunTool({"check", "--quiet", path}).err, "");
}

struct Malformed {
    const char* name;
    const char* text;
    const char* where;  // what follows the file name in the message
};

TEST(ToolCheck, MalformedNamesLineColumnAndReason) {
    // For input that ends too early the position is one past the last character: "  <b>text" has 9
    // characters, hence 2:10. The place where the open construct began follows in parentheses. A
    // final line feed moves the end to column 1 of the next line, as in text.xml.
    const Malformed cases[] = {
        {"unclosed.xml", "<a>\n  <b>text", ":2:10: unclosed element <b> (opened at 2:3)"},
        {"mismatch.xml", "<a>\n<b>\n</a>", ":3:1: end tag </a> does not match <b> (opened at 2:1)"},
        {"case.xml", "<A></a>", ":1:4: end tag </a> does not match <A> (opened at 1:1)"},
        {"cdata.xml", "<a><![CDATA[x", ":1:14: unterminated CDATA section (opened at 1:4)"},
        {"comment.xml", "<a>\n<!-- x", ":2:7: unterminated comment (opened at 2:1)"},
        {"value.xml", "<a x='1/>", ":1:10: unterminated value of attribute x (opened at 1:6)"},
        {"text.xml", "just words\n", ":2:1: no element was found"},
        {"only-comment.xml", "<!-- nothing yet -->\n", ":2:1: no element was found"},
        {"only-declaration.xml", "<?xml version='1.0'?>", ":1:22: no element was found"},
        {"empty.xml", "", ":1:1: the document is empty"},
    };
    for (const Malformed& c : cases) {
        const std::string path = WriteFile(c.name, c.text);
        // The three commands must give the identical message and print nothing, even though
        // outline and format could have printed the part before the error.
        for (const char* command : {"check", "outline", "format"}) {
            const auto run = RunTool({command, path});
            EXPECT_EQ(run.exitCode, 1) << c.name;
            EXPECT_EQ(run.out, "") << c.name;
            EXPECT_EQ(run.err, path + c.where + "\n") << command;
        }
    }
    // select needs a pattern as well, so it is tried apart from the loop. A <b> was already open
    // when the input ended, yet it is not printed.
    const auto select = RunTool({"select", WriteFile("unclosed2.xml", "<a><b>"), "b"});
    EXPECT_EQ(select.exitCode, 1);
    EXPECT_EQ(select.out, "");
}

struct SelectCase {
    std::vector<std::string> options;
    std::string out;
    int exitCode;
};

TEST(ToolSelect, PatternsConditionsSortsAndRefines) {
    const std::string shop = WriteFile("select-shop.xml", kShop);
    // Without -r only the root's children are searched, so saw is missing. Values compare as text:
    // '20' is less than '3', so the refine on price keeps only the hammer. A bare attrib.price
    // asks whether the attribute exists. Repeated --refine options narrow step by step: food
    // leaves ids 1 and 4, having a price leaves 1. The depths printed by --outline are those in
    // the whole document, so group shows as 2. No match gives exit code 1, even when --count
    // prints 0.
    const std::vector<SelectCase> cases = {
        {{"item"}, kHammer + "\n" + kApple + "\n" + kBread + "\n", 0},
        {{"item", "-r"}, kHammer + "\n" + kApple + "\n" + kSaw + "\n" + kBread + "\n", 0},
        {{"item", "-r", "--attr", "id", "-s", "id"}, "1\n2\n3\n4\n", 0},
        {{"item", "-r", "--attr", "id", "--sort", "id DESC"}, "4\n3\n2\n1\n", 0},
        {{"*", "--attr", "id"}, "3\n1\n\n4\n", 0},  // group has no id: an empty line
        {{"it*", "-r", "-w", "attrib.kind.value='tool'", "--attr", "id"}, "3\n2\n", 0},
        {{"item", "--where", "body.text<'b'", "--attr", "id"}, "1\n", 0},
        {{"item", "-w", "body.text='*pear'", "--attr", "id"}, "1\n", 0},
        {{"item", "-w", "attrib.price", "--count"}, "2\n", 0},
        {{"item", "-r", "--refine", "attrib.kind.value='food'", "--refine", "attrib.price", "--attr", "id"}, "1\n", 0},
        {{"item", "-r", "-s", "price", "--refine", "attrib.price.value<'3'", "--attr", "price"}, "20\n", 0},
        {{"group", "--outline"}, "2group\n3item\n", 0},
        {{"item", "-w", "attrib.id.value='9'"}, "", 1},
        {{"item", "-w", "attrib.id.value='9'", "--count"}, "0\n", 1},
        {{"nothing"}, "", 1},
    };
    for (const SelectCase& c : cases) {
        std::vector<std::string> args = {"select", shop};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto run = RunTool(args);
        std::string joined;
        // The options are joined only to label a failing row.
        for (const auto& a : c.options) joined += a + " ";
        EXPECT_EQ(run.exitCode, c.exitCode) << joined;
        EXPECT_EQ(run.out, c.out) << joined;
        EXPECT_EQ(run.err, "") << joined;
    }
    const auto piped = RunTool({"select", "-", "item", "--count"}, shop);
    EXPECT_EQ(piped.out, "3\n");
}

TEST(ToolSelect, SortKeysOtherThanKeyAndKeyDescAreRefused) {
    const std::string shop = WriteFile("sort-shop.xml", kShop);
    // The accepted form is exact: one space and upper-case DESC after a non-empty name. Lower
    // case, ASC, a doubled or leading space and a tab are all refused instead of being taken as
    // part of an attribute name.
    for (const char* key : {"id desc", "id ASC", "id  DESC", " id", "id\tDESC", "", " DESC"}) {
        const auto run = RunTool({"select", shop, "item", "-r", "--sort", key, "--attr", "id"});
        EXPECT_EQ(run.exitCode, 2) << key;
        EXPECT_EQ(run.out, "") << key;
        // The s suffix makes the first piece a std::string; two plain character pointers cannot be
        // added.
        EXPECT_EQ(run.err, "rzxml: select: malformed sort key \""s + key +
                               "\": write KEY (ascending) or \"KEY DESC\" (descending), KEY an attribute name\n")
            << key;
    }
}

TEST(ToolSelect, SortByAnAttributeNoMatchHasIsNoted) {
    const std::string shop = WriteFile("sort-missing.xml", kShop);
    const auto run = RunTool({"select", shop, "item", "--sort", "weight DESC", "--attr", "id"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "3\n1\n4\n");
    // The sort still succeeds with exit code 0, and DESC does not reverse the matches: they stay
    // in document order.
    EXPECT_EQ(run.err, "rzxml: select: no match has the attribute weight, so the sort leaves document order\n");
    // One match with it is enough to make the order mean something.
    const auto some = RunTool({"select", shop, "item", "--sort", "price", "--attr", "id"});
    // This is the same output as above, though now it is a sorted one: as text "20" comes before
    // "5", and the item without a price goes last. The empty standard error is what tells the two
    // cases apart.
    EXPECT_EQ(some.out, "3\n1\n4\n");
    EXPECT_EQ(some.err, "");
}

TEST(ToolSelect, ChildWithoutTagNameStopsTheSelectionAndIsReported) {
    // The parser always names tags, so the tree is built by hand.
    const rzxml::Library library = rzxml::Library::Linked();
    // The root is held by an owning pointer and handed on as a raw one. Being declared after the
    // library, it is destroyed before it.
    rzxml::ElementPtr root = library.Own(rzxml_test::MakeElement(u"r"));
    rzxml_test::AddChild(root.get(), u"a");
    // The nameless child stands between two matching ones, so the result shows that the first is
    // found and the second is not reached.
    rzxml_test::AddChild(root.get(), nullptr);
    rzxml_test::AddChild(root.get(), u"a");
    rzxml_tool::SelectOptions options;
    options.pattern = "a";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int exitCode = rzxml_tool::SelectFrom(library, root.get(), options);
    // Both captures are ended before the first expectation, since a failure message printed during
    // a capture would be swallowed by it.
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // The code is 1 although one match was printed, because the selection is incomplete.
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(out, "<a></a>\n");
    EXPECT_EQ(err,
              "rzxml: select: a child of the root element has no tag name, so the selection stopped there; "
              "1 found before it\n");
}

TEST(ToolDeep, AMillionLevels) {
    constexpr int depth = 1'000'000;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    std::string closing;
    for (int i = 0; i < depth; ++i) closing += "</a>";
    const std::string path = WriteFile("deep.xml", text + closing);

    const auto outline = RunTool({"outline", path});
    EXPECT_EQ(outline.exitCode, 0);
    EXPECT_EQ(std::count(outline.out.begin(), outline.out.end(), '\n'), depth);
    // The last line is the deepest element: seven digits, the name and a line feed make 9
    // characters.
    EXPECT_EQ(outline.out.substr(outline.out.size() - 9), "1000000a\n");
    const auto format = RunTool({"format", path});
    EXPECT_EQ(format.exitCode, 0);
    // A plain truth check keeps a failure from dumping two strings of seven million characters, as
    // EXPECT_EQ would.
    EXPECT_TRUE(format.out == text + closing + "\n");
    const auto select = RunTool({"select", path, "a", "-r", "--count"});
    // The root itself is not a candidate for select, so one level is missing from the count.
    EXPECT_EQ(select.out, std::to_string(depth - 1) + "\n");
    EXPECT_EQ(RunTool({"check", path}).exitCode, 0);

    // Dropping one 4-character end tag leaves 3,000,000 + 3,999,996 characters, so the input ends
    // at column 6,999,997. The end tags present close the inner elements, which leaves the
    // outermost <a>, opened at 1:1, as the unclosed one.
    const std::string broken = WriteFile("deep-broken.xml", text + closing.substr(4));
    const auto check = RunTool({"check", broken});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.err, broken + ":1:6999997: unclosed element <a> (opened at 1:1)\n");
}

}  // namespace

namespace {

// A document of many items of several kinds, long enough to be cut.
std::string ManyItems() {
    std::string text = "<?xml version='1.0'?>\n<catalog>\n";
    for (int i = 0; i < 400; ++i) {
        const std::string n = std::to_string(i);
        // The text mixes in spots that are awkward to cut at: a CDATA section holding something
        // like a tag, a comment with a ">" inside, an entity and loose text between elements.
        // Prices repeat every 37 books, so sorting by price meets many ties, whose order must not
        // depend on the thread count either.
        text += "  <book id='" + n + "' price='" + std::to_string(i % 37) + "'><title>T&amp;" + n +
                "</title><![CDATA[<raw>]]></book>\n  <!-- c > --> loose " + n + " <empty n=\"" + n + "\"/>\n";
    }
    return text + "</catalog>\n";
}

// Every command prints the same on any number of threads, well-formed or not.
TEST(ToolThreads, EveryCommandPrintsTheSameOnAnyNumberOfThreads) {
    const std::string many = ManyItems();
    // The broken document is cut at half its length wherever that falls and then given an end tag.
    // Its exact error is not spelled out here; the runs are only compared with each other.
    const std::vector<std::pair<std::string, std::string>> documents = {
        {"threads-shop.xml", kShop},
        {"threads-many.xml", many},
        {"threads-broken.xml", many.substr(0, many.size() / 2) + "</catalog>"},
        {"threads-after.xml", "<r><a/>x<b/></r><second/>"},
    };
    // FILE marks where the path goes in the select rows; the other rows get the path inserted.
    const std::vector<std::vector<std::string>> commands = {
        {"outline"},
        {"format"},
        {"format", "--indent", "2"},
        {"check", "--all"},
        {"select", "FILE", "*", "-r", "--sort", "price DESC"},
        {"select", "FILE", "book", "--where", "attrib.price.value>='20'", "--count"},
    };
    for (const auto& [name, text] : documents) {
        const std::string path = WriteFile(name, text);
        for (const std::vector<std::string>& command : commands) {
            std::vector<std::string> args = command;
            // The path goes right after the command name if nothing or one of these two options
            // follows; otherwise the second word is overwritten. A new row with a different option
            // in second place must be added to this condition, or its option would be replaced by
            // the path.
            if (args.size() == 1 || args[1] == "--indent" || args[1] == "--all") {
                args.insert(args.begin() + 1, path);
            } else {
                args[1] = path;
            }
            // The lambda is called on the spot and extends a copy, so args stays without --threads
            // for the later runs. The single-threaded result is the reference for the others.
            const auto one = RunTool([&] {
                std::vector<std::string> a = args;
                a.insert(a.end(), {"--threads", "1"});
                return a;
            }());
            for (const char* threads : {"2", "7"}) {
                std::vector<std::string> split = args;
                split.insert(split.end(), {"--threads", threads});
                const auto run = RunTool(split);
                EXPECT_EQ(run.exitCode, one.exitCode) << name << " " << command[0] << " " << threads;
                EXPECT_EQ(run.out, one.out) << name << " " << command[0] << " " << threads;
                EXPECT_EQ(run.err, one.err) << name << " " << command[0] << " " << threads;
            }
            // Without --threads the tool picks the count itself, and the output must still match.
            const auto byDefault = RunTool(args);
            EXPECT_EQ(byDefault.out, one.out) << name << " " << command[0];
        }
    }
}

TEST(ToolThreads, ThreadCountIsRefusedOutsideOneTo1024) {
    const std::string path = WriteFile("threads-count.xml", "<r/>");
    // The values 0 and 1025 lie just outside the two ends of the range; the others are a
    // non-number and a negative number.
    for (const char* count : {"0", "x", "1025", "-3"}) {
        const auto run = RunTool({"outline", path, "--threads", count});
        EXPECT_EQ(run.exitCode, 2) << count;
        EXPECT_NE(run.err.find("--threads"), std::string::npos) << run.err;
    }
}

}  // namespace
