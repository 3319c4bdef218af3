// The tool end to end on arguments and input it must refuse before (or
// without) parsing: usage errors, unreadable files and undecodable bytes.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "rzxml.hpp"
#include "run_tool.h"

using rzxml_tool_test::RunTool;
using rzxml_tool_test::WriteFile;

namespace {

using namespace std::string_literals;

// A cap on the tool's address space, in KiB, for runs that must stay small;
// none under the address sanitizer, whose shadow memory needs more.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kSmallMemoryKb = 0;
#else
// 256 * 1024 KiB makes 262144 KiB, or 256 MiB: far below the 5 GiB file and the endless stream it
// is used with, so a tool that buffered either would run out of memory instead of giving the
// expected message.
constexpr std::size_t kSmallMemoryKb = 256 * 1024;
#endif

TEST(ToolUsage, VersionNamesToolAndInterface) {
    const auto run = RunTool({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // The whole line is compared, so a change of version or interface number must be made here
    // too.
    EXPECT_EQ(run.out, "rzxml 1.0.0 (interface 0001001099999999)\n");
    EXPECT_EQ(run.err, "");
}

TEST(ToolUsage, EachCommandHasHelp) {
    // No FILE is given with --help, so help must win over the complaint about a missing argument.
    for (const char* command : {"outline", "select", "format", "check"}) {
        const auto run = RunTool({command, "--help"});
        EXPECT_EQ(run.exitCode, 0) << command;
        // The s suffix makes the left side a std::string; without it the line would add two char
        // pointers, which does not compile.
        EXPECT_NE(run.out.find("Usage: rzxml "s + command), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "") << command;
    }
    const auto select = RunTool({"select", "--help"});
    EXPECT_NE(select.out.find("attrib.NAME.value OP 'VALUE'"), std::string::npos);
}

// One refused command line. errPart is looked for anywhere in stderr, so a case may give a
// fragment such as "excludes"; a case that ends in a newline also pins how its message ends.
struct UsageCase {
    std::vector<std::string> args;
    std::string errPart;
};

TEST(ToolUsage, UsageErrorsExitTwoWithAMessage) {
    // A well-formed document, so that exit status 2 can come from the arguments and from nothing
    // in the file.
    const std::string doc = WriteFile("usage.xml", "<a/>");
    // The indent cases stand on the edges of the rule 0 to 64: 65 is the first number past the
    // top, while 2x and 007x begin with digits, so a conversion that stopped at the first other
    // character would wrongly accept them as 2 and 7.
    const std::vector<UsageCase> cases = {
        {{}, "A subcommand is required"},
        {{"outline"}, "FILE is required"},
        {{"frobnicate", doc},
         "rzxml: unknown command \"frobnicate\"; the commands are outline, select, format and check\n"},
        {{"bogus"}, "rzxml: unknown command \"bogus\""},
        {{"--bogus", doc}, "rzxml: unknown option \"--bogus\"; the commands are outline, select, format and check\n"},
        {{"format", "--indent", "x", doc}, "--indent: x is not a number; give N from 0 to 64\n"},
        {{"format", "--indent", "2x", doc}, "--indent: 2x is not a number; give N from 0 to 64\n"},
        {{"format", "--indent", "65", doc}, "--indent: 65 is more than 64; give N from 0 to 64\n"},
        {{"format", "--indent", "007x", doc}, "is not a number"},
        {{"outline", doc, "--bogus"}, "--bogus"},
        {{"select", doc}, "PATTERN is required"},
        {{"select", doc, "a", "--count", "--attr", "id"}, "excludes"},
        {{"select", doc, "a", "--count", "--outline"}, "excludes"},
    };
    for (const UsageCase& c : cases) {
        const auto run = RunTool(c.args);
        // The arguments joined with spaces serve as the label of a failed check; the case without
        // arguments has an empty label.
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(run.exitCode, 2) << joined;
        // Usage errors belong on stderr alone, so that a caller who pipes stdout gets no message
        // mixed into the data.
        EXPECT_EQ(run.out, "") << joined;
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << joined << "\n" << run.err;
    }
}

// One faulty option for select: the flag, then its text. The loop relies on that order when it
// labels a failure with options.back().
struct SyntaxCase {
    std::vector<std::string> options;
    std::string message;  // the whole of stderr
};

// A complaint has three lines: the reason, the text as given behind two spaces, and a caret under
// the place of the fault.
TEST(ToolUsage, MalformedConditionsAndPatternsShowTheText) {
    const std::string doc = WriteFile("syntax.xml", "<a/>");
    // The caret's line repeats the two-space indent, so the spaces before the caret, less two,
    // give the offset in the text. "colour=red" fails at offset 0, with the caret right after the
    // indent. Something missing at the end is marked one past the last character: "attrib." has
    // seven characters, so nine spaces come before its caret.
    const std::vector<SyntaxCase> cases = {
        {{"-w", "attrib.id.value=7"},
         "rzxml select: malformed condition: expected an operator (=, >, <, >=, <=, <>) followed by an apostrophe\n"
         "  attrib.id.value=7\n"
         "                 ^\n"},
        {{"-w", "attrib.id='7'"},
         "rzxml select: malformed condition: the attribute name holds an apostrophe; a value test is written "
         "attrib.NAME.value='VALUE'\n"
         "  attrib.id='7'\n"
         "            ^\n"},
        {{"-w", "body.text='x"},
         "rzxml select: malformed condition: the value has no closing apostrophe\n"
         "  body.text='x\n"
         "              ^\n"},
        {{"--refine", "body.text='x'"},
         "rzxml select: malformed condition: --refine takes only attribute conditions (attrib.NAME...)\n"
         "  body.text='x'\n"
         "  ^\n"},
        {{"-w", "colour=red"},
         "rzxml select: malformed condition: not a condition; write attrib.NAME, attrib.NAME.value OP 'VALUE' or "
         "body.text OP 'VALUE'\n"
         "  colour=red\n"
         "  ^\n"},
        {{"-w", "attrib.i*.value='x*'"},
         "rzxml select: malformed condition: the attribute name and the value cannot both hold a wildcard *\n"
         "  attrib.i*.value='x*'\n"
         "         ^\n"},
        // The library would run the first half alone.
        {{"-w", "attrib.kind.value='tool' and attrib.price.value='7'"},
         "rzxml select: malformed condition: the condition ends before this text, which would be ignored; give "
         "one condition (--refine adds more)\n"
         "  attrib.kind.value='tool' and attrib.price.value='7'\n"
         "                          ^\n"},
        {{"--refine", "attrib.k.value='1' "},
         "rzxml select: malformed condition: the condition ends before this text, which would be ignored; give "
         "one condition (--refine adds more)\n"
         "  attrib.k.value='1' \n"
         "                    ^\n"},
        // The library would look for an attribute named "kind and more".
        {{"-w", "attrib.kind and more"},
         "rzxml select: malformed condition: an attribute name holds no white space; give one condition "
         "(--refine adds more)\n"
         "  attrib.kind and more\n"
         "             ^\n"},
        {{"-w", "value='x'"},
         "rzxml select: malformed condition: a value test needs its attribute: attrib.NAME.value OP 'VALUE'\n"
         "  value='x'\n"
         "  ^\n"},
        {{"-w", "attrib."},
         "rzxml select: malformed condition: the attribute name is missing\n"
         "  attrib.\n"
         "         ^\n"},
    };
    for (const SyntaxCase& c : cases) {
        // The document and the pattern "a" are both well formed, which leaves the appended option
        // as the sole cause of the refusal.
        std::vector<std::string> args = {"select", doc, "a"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto run = RunTool(args);
        EXPECT_EQ(run.exitCode, 2) << c.options.back();
        EXPECT_EQ(run.out, "");
        // Equality, not a search: a second complaint or a usage text after the caret would fail
        // the test.
        EXPECT_EQ(run.err, c.message);
    }
    // The C++ literal is the two characters a and backslash. The backslash is at offset 1, so the
    // caret follows three spaces.
    const auto backslash = RunTool({"select", doc, "a\\"});
    EXPECT_EQ(backslash.exitCode, 2);
    EXPECT_EQ(backslash.err,
              "rzxml select: malformed pattern: a backslash at the end of a pattern escapes nothing\n"
              "  a\\\n"
              "   ^\n");
    // The apostrophe in "it's" is at offset 2, so the caret follows four spaces.
    const auto pattern = RunTool({"select", doc, "it's"});
    EXPECT_EQ(pattern.exitCode, 2);
    EXPECT_EQ(pattern.err,
              "rzxml select: malformed pattern: an apostrophe in a tag pattern needs a backslash before it (\\')\n"
              "  it's\n"
              "    ^\n");
}

// One unreadable document. Bytes with a NUL need the s suffix, since a plain literal converted to
// std::string ends at its first NUL. The message starts with ":LINE:COLUMN" where the fault has a
// place, and with just ": " where the document is refused as a whole.
struct InputCase {
    const char* name;
    std::string bytes;
    std::string message;  // what follows "rzxml: FILE"
};

TEST(ToolInput, BadInputIsRefusedAtTheFirstFaultWithLineColumnAndByteOffset) {
    // Lines and columns count from 1, byte offsets from 0, and columns count characters. In
    // lines.xml the second line starts at byte 4; two spaces, <b>, the two-byte \xC3\xA9 and t
    // fill bytes 4 to 11, so \xE9 is byte 12 but column 8. A byte order mark counts in the offset
    // and not in the column: in truncated16.xml the mark and three units take bytes 0 to 7, which
    // puts the odd byte at offset 8, column 4.
    const std::vector<InputCase> cases = {
        {"bad-utf8.xml", "<a>caf\xC3</a>", ":1:7: invalid UTF-8 at byte offset 6"},
        {"lines.xml", "<a>\n  <b>\xC3\xA9t\xE9</b>", ":2:8: invalid UTF-8 at byte offset 12"},
        {"overlong.xml", "<a>\xC0\xAF</a>", ":1:4: invalid UTF-8 at byte offset 3"},
        {"surrogate-utf8.xml", "<a>\xED\xA0\x80</a>", ":1:4: invalid UTF-8 at byte offset 3"},
        {"cut-off.xml", "<a/>\xF0\x9F\x98", ":1:5: invalid UTF-8 at byte offset 4"},
        {"binary.png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, ":1:1: invalid UTF-8 at byte offset 0"},
        // Not "nul.xml": on Windows that names the null device.
        {"a-nul.xml", "<a>x\0y</a>"s, ":1:5: a NUL character at byte offset 4"},
        // An executable: its first NUL comes before its first invalid byte.
        {"program.elf",
         "\x7F"
         "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0\xD0"s,
         ":1:8: a NUL character at byte offset 7"},
        {"nul-then-bad.xml", "<a>\n\0\xFF"s, ":2:1: a NUL character at byte offset 4"},
        {"bad-then-nul.xml", "<a>\xFF\0"s, ":1:4: invalid UTF-8 at byte offset 3"},
        {"truncated16.xml", "\xFF\xFE<\0a\0/\0>"s,
         ":1:4: truncated UTF-16: the last code unit is cut off at byte offset 8"},
        {"lone16.xml", "\xFF\xFE<\0a\0>\0\x00\xD8<\0/\0a\0>\0"s,
         ":1:4: invalid UTF-16: a high surrogate without its low half at byte offset 8"},
        {"low16.xml", "\xFE\xFF\0<\0a\0\n\xDC\x00"s,
         ":2:1: invalid UTF-16: a low surrogate without its high half at byte offset 8"},
        {"nul16.xml", "\xFE\xFF\0<\0\0"s, ":1:2: a NUL character at byte offset 4"},
        {"nobom16.xml", "<\0a\0/\0>\0"s,
         ": the document looks like UTF-16LE without a byte order mark; add one (FEFF) or convert it to UTF-8"},
        {"utf32.xml", "\xFF\xFE\0\0<\0\0\0"s, ": UTF-32 is not supported; convert the document to UTF-8 or UTF-16"},
        // Declared encodings: refused by name, contradicted, and their bytes.
        {"ebcdic.xml", "<?xml version=\"1.0\" encoding=\"EBCDIC-US\"?><a/>",
         ":1:31: encoding \"EBCDIC-US\" is not supported"},
        {"marked.xml", "\xEF\xBB\xBF<?xml version='1.0' encoding='latin1'?><a/>",
         ":1:31: encoding \"latin1\" contradicts the byte order mark, which says UTF-8"},
        {"ascii.xml", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<a>\n caf\xE9</a>",
         ":3:5: invalid US-ASCII at byte offset 50"},
        {"cp1252.xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x80\x8D</a>",
         ":1:50: invalid windows-1252 at byte offset 49"},
        {"latin1-nul.xml", "<?xml version=\"1.0\" encoding=\"latin1\"?><a>\xE9\0</a>"s,
         ":1:44: a NUL character at byte offset 43"},
    };
    for (const InputCase& c : cases) {
        const std::string path = WriteFile(c.name, c.bytes);
        // The three commands must refuse a document in the same words. Empty stdout matters most
        // for outline and format, which must not print a part of the document before they meet the
        // fault.
        for (const char* command : {"check", "outline", "format"}) {
            const auto run = RunTool({command, path});
            EXPECT_EQ(run.exitCode, 2) << c.name;
            EXPECT_EQ(run.out, "") << c.name;
            EXPECT_EQ(run.err, "rzxml: " + path + c.message + "\n") << c.name;
        }
        // The second argument of RunTool is the file that becomes standard input, and "-" makes
        // the tool read it. The name in front changes to <stdin>; the place and the reason must
        // not.
        const auto piped = RunTool({"check", "-"}, path);
        EXPECT_EQ(piped.err, "rzxml: <stdin>" + c.message + "\n") << c.name;
    }
}

// The expected text is built from what the library reports for the same file, so this test holds
// the two to each other, not to fixed columns.
TEST(ToolInput, TheToolAndTheLayerPlaceAFaultAlike) {
    rzxml::Result opened;
    const rzxml::Library library = rzxml::Library::Open(RZXML_LIBRARY_PATH, &opened);
    ASSERT_TRUE(library.Valid()) << opened.description;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"utf8-3.xml", "<a>\n <b>\xC3\xA9</b>\n  \xF0\x9F\x98\x80x\xFF</a>"},
        {"nul-3.xml", "<a>\n\n\xE2\x82\xAC\0</a>"s},
        {"latin1-3.xml", "<?xml version='1.0' encoding='latin1'?>\n<a>\n\xE9\xE9\0</a>"s},
        {"ascii-3.xml", "<?xml version='1.0' encoding='ascii'?>\n<a>\nxy\xE9</a>"},
        {"utf16-3.xml", "\xFE\xFF\0<\0a\0>\0\n\0\n\xD8\x3D\xDE\x00\xDC\x00"s},
        {"name-3.xml", "<?xml version='1.0'\n\n   encoding='koi8-r'?><a/>"},
        {"malformed-3.xml", "<?xml version='1.0' encoding='windows-1252'?>\n<a>\n\x80</b>"},
    };
    for (const auto& [name, bytes] : cases) {
        const std::string path = WriteFile(name, bytes);
        const rzxml::ParseResult loaded = library.LoadFile(path.c_str());
        ASSERT_FALSE(loaded) << name;
        // Guards the table: a case whose fault slipped to another line would still agree with the
        // tool but test less.
        EXPECT_EQ(loaded.line, 3u) << name << ": " << loaded.Description();
        const std::string place = ":" + std::to_string(loaded.line) + ":" + std::to_string(loaded.column) + ": ";
        // A malformed document gives status 1 and a message that starts with the path; bytes that
        // cannot be decoded give status 2 and the prefix "rzxml: ".
        const bool malformed = loaded.status == rzxml::Status::Malformed;
        const auto run = RunTool({"check", path});
        EXPECT_EQ(run.exitCode, malformed ? 1 : 2) << name;
        EXPECT_EQ(run.err, (malformed ? "" : "rzxml: ") + path + place + loaded.Description() + "\n");
    }
}

// The tool reads a file in pieces: its first 4 bytes, then 64 KiB at a
// time. A sequence cut by either boundary, whole or faulty, reads as the
// layer reads the whole file.
TEST(ToolInput, SequencesCutBetweenTheToolsReads) {
    // A document built as start, filler, sequence or fault, then end. The sequence and the fault
    // of a form have the same length, so one split point serves both.
    struct Form {
        const char* name;
        std::string start;     // the bytes before the filler
        std::string filler;    // one character of it
        std::string sequence;  // a character that the boundary cuts
        std::string fault;     // a faulty one in its place
        std::string end;
    };
    // The fillers differ on purpose: x drives the column up, a newline drives the line up, so both
    // counts have to survive the boundary. In UTF-16 a filler takes two bytes, which keeps the
    // length of the text even.
    const std::vector<Form> forms = {
        {"utf8", "<a>", "x", "\xF0\x9F\x98\x80", "\xF0\x9F\x98x", "</a>"},
        {"utf8-3", "<a>", "\n", "\xE2\x82\xAC", "\xE2\x82\xC3", "</a>"},
        {"utf16le", "\xFF\xFE<\0a\0>\0"s, "x\0"s, "\x3D\xD8\x00\xDE"s, "\x3D\xD8x\0"s, "<\0/\0a\0>\0"s},
        {"utf16be", "\xFE\xFF\0<\0a\0>"s, "\0\n"s, "\xD8\x3D\xDE\x00"s, "\xDE\x00\xD8\x3D"s, "\0<\0/\0a\0>"s},
    };
    for (const Form& form : forms) {
        // The two boundaries are where the first read ends, at 4 bytes, and where the second ends,
        // at 4 + 65536 = 65540.
        for (const std::size_t boundary : {std::size_t{4}, std::size_t{4 + 65536}}) {
            // The number of the sequence's bytes that fall before the boundary. It runs from 1 to
            // size - 1, so at least one byte lies on either side: 1, 2 and 3 for a four-byte
            // sequence.
            for (std::size_t before = 1; before < form.sequence.size(); ++before) {
                std::string start = form.start;
                while (start.size() + before < boundary) start += form.filler;
                // At boundary 4, "<a>" leaves room for before = 1 alone (3 + 1 = 4); 2 and 3
                // overshoot and are skipped. The UTF-16 starts have 8 bytes and are skipped there
                // altogether. At 65540 they fit with before = 2, between the two halves of a pair,
                // as an odd split can't be reached by two-byte fillers.
                if (start.size() + before != boundary) continue;  // a filler character would be cut too
                for (const std::string* sequence : {&form.sequence, &form.fault}) {
                    const std::string bytes = start + *sequence + form.end;
                    const std::string path = WriteFile(std::string(form.name) + "-cut.xml", bytes);
                    std::u16string text;
                    rzxml::Result error;
                    const auto run = RunTool({"check", path});
                    // Names the offset where the sequence starts: 65540 - 3 gives 65537.
                    const std::string how = std::string(form.name) + " at " + std::to_string(boundary - before);
                    // The layer decodes the whole bytes at once and its verdict picks the branch.
                    // Decoded text is a closed <a> element, so the tool must pass it with 0;
                    // otherwise the tool must repeat the layer's line, column and words.
                    if (rzxml::DecodeDocument(bytes, &text, &error)) {
                        EXPECT_EQ(run.exitCode, 0) << how << ": " << run.err;
                        continue;
                    }
                    EXPECT_EQ(run.exitCode, 2) << how;
                    EXPECT_EQ(run.err, "rzxml: " + path + ":" + std::to_string(error.line) + ":" +
                                           std::to_string(error.column) + ": " + error.description + "\n")
                        << how;
                }
            }
        }
    }
}

TEST(ToolInput, AnEndlessStreamOfNulsStopsAtTheFirst) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no endless device to read";
#endif
    // Before, the whole stream up to the size limit was read first: gigabytes.
    const auto run = RunTool({"check", "-"}, "/dev/zero", {}, kSmallMemoryKb);
    // The stream has no end, so the run finishes only if the tool stops by itself at the first
    // unit.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "rzxml: <stdin>:1:1: a NUL character at byte offset 0\n");
}

// A file named outside ASCII, with Windows line ends, reads as its twin
// with Unix ones: the same output, the same exit status, the same lines and
// columns in a complaint.
TEST(ToolInput, NamesOutsideAsciiAndWindowsLineEnds) {
    const std::string unix = WriteFile("plain.xml", "<shop>\n  <item id='1'>caf\xC3\xA9</item>\n</shop>\n");
    // The name is UTF-8: a two-byte letter, a space and two three-byte characters. The content
    // differs from its twin in the line ends alone.
    const std::string windows = WriteFile("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.xml",
                                          "<shop>\r\n  <item id='1'>caf\xC3\xA9</item>\r\n</shop>\r\n");
    for (const char* command : {"outline", "format"}) {
        const auto expected = RunTool({command, unix});
        const auto run = RunTool({command, windows});
        EXPECT_EQ(expected.exitCode, 0) << command;
        EXPECT_EQ(run.exitCode, 0) << command << run.err;
        // A carriage return that survived into the output would show here as a difference from the
        // Unix twin.
        EXPECT_EQ(run.out, expected.out) << command;
        EXPECT_EQ(run.err, "") << command;
    }
    // The name is split into two literals because b and e are hexadecimal digits, which the escape
    // \xBC would otherwise swallow. The item is left open, so the parse fails at </shop> on the
    // third line.
    const std::string broken = WriteFile(
        "\xC3\xBC"
        "bel.xml",
        "<shop>\r\n  <item id='1'>\r\n</shop>\r\n");
    const auto run = RunTool({"check", broken});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.substr(0, broken.size() + 5), broken + ":3:1:") << run.err;
}

TEST(ToolInput, MissingFileAndDirectory) {
    const auto missing = RunTool({"check", "/nonexistent/doc.xml"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "rzxml: /nonexistent/doc.xml: No such file or directory\n");
    // A directory gets the tool's own wording with a small "is", unlike the missing file above,
    // whose text is the system's.
    const auto folder = RunTool({"outline", rzxml_tool_test::TempFolder()});
    EXPECT_EQ(folder.exitCode, 2);
    EXPECT_EQ(folder.err, "rzxml: " + rzxml_tool_test::TempFolder() + ": is a directory\n");
}

TEST(ToolInput, EmptyFileIsAnEmptyDocument) {
    const std::string path = WriteFile("empty.xml", "");
    const auto run = RunTool({"check", path});
    // Status 1, not 2: the file could be read, and it is the document that is at fault.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, path + ":1:1: the document is empty\n");
}

// Makes the file size bytes long (sparse where the file system can).
bool Grow(const std::string& path, long long size) {
#if defined(_WIN32)
    std::error_code failed;
    // This overload reports failure through the error code instead of throwing, so Grow returns
    // false and the caller's ASSERT_TRUE stops the test. u8path takes the path as UTF-8.
    std::filesystem::resize_file(std::filesystem::u8path(path), static_cast<std::uintmax_t>(size), failed);
    return !failed;
#else
    // truncate also lengthens a file; the added part reads as zero bytes.
    return truncate(path.c_str(), size) == 0;
#endif
}

TEST(ToolInput, DocumentTooLargeForPositionsIsRefusedUnread) {
    // Sparse: no disk or memory is used, and the tool must not read it.
    const std::string path = rzxml_tool_test::TempFolder() + "/huge.xml";
    // 7LL << 30 is 7516192768, the number in the message; the LL is needed because the value does
    // not fit an int. If the tool read on, it would meet the added zeros and complain of a NUL
    // character at byte 3 instead.
    ASSERT_TRUE(Grow(WriteFile("huge.xml", "<a>"), 7LL << 30));
    const auto run = RunTool({"check", path});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err,
              "rzxml: " + path + ": the document is too large: 7516192768 bytes cannot fit 32-bit positions\n");
    // UTF-16 needs two bytes a unit: its limit is told by the byte order
    // mark, before anything else is read.
    const std::string wide = rzxml_tool_test::TempFolder() + "/huge16.xml";
    // 5LL << 30 is 5368709120 bytes, or 2684354560 UTF-16 units: fewer than 4294967296, yet more
    // than 2147483647, the largest signed 32-bit number.
    ASSERT_TRUE(Grow(WriteFile("huge16.xml", "\xFF\xFE<\0"), 5LL << 30));
    // The cap backs up the message: reading 5 GiB into 256 MiB could not succeed. /dev/null and
    // the empty environment list are there to reach the fourth argument.
    const auto run16 = RunTool({"check", wide}, "/dev/null", {}, kSmallMemoryKb);
    EXPECT_EQ(run16.exitCode, 2);
    EXPECT_EQ(run16.err,
              "rzxml: " + wide + ": the document is too large: 5368709120 bytes cannot fit 32-bit positions\n");
}

TEST(ToolLibrary, UnusableLibraryIsReported) {
    const std::string doc = WriteFile("lib.xml", "<a/>");
    // The third argument adds environment entries; RZXML_LIBRARY names the library that the tool
    // loads.
    const auto missing = RunTool({"check", doc}, "/dev/null", {"RZXML_LIBRARY=/nonexistent/librzxml.so"});
    EXPECT_EQ(missing.exitCode, 2);
    // rfind with position 0 tests for a prefix. What follows the last colon is the loader's own
    // text, which differs between systems.
    EXPECT_EQ(missing.err.rfind("rzxml: cannot load the library: /nonexistent/librzxml.so: ", 0), 0u) << missing.err;
    // A file that exists but is no library must take the same way out as a missing one.
    const std::string notLibrary = WriteFile("not-a-library.so", "plain text");
    const auto bogus = RunTool({"check", doc}, "/dev/null", {"RZXML_LIBRARY=" + notLibrary});
    EXPECT_EQ(bogus.exitCode, 2);
    EXPECT_NE(bogus.err.find("cannot load the library"), std::string::npos) << bogus.err;
    // The control for the two cases above: the variable names a working library, and the empty
    // document then gives status 1. A library that failed to load would give 2, so 1 shows that
    // the parse was reached.
    const auto right =
        RunTool({"check", WriteFile("empty2.xml", "")}, "/dev/null", {"RZXML_LIBRARY=" RZXML_LIBRARY_PATH});
    EXPECT_EQ(right.exitCode, 1) << right.err;
}

}  // namespace
