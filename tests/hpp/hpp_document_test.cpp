// rzxml.hpp's documents: decoding bytes with the offset of a fault, reading
// and writing files, loading and saving, line and column of a position, and
// what a successful parse leaves unread after the root.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#if defined(_WIN32)
#include <direct.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "rzxml.hpp"

namespace {

using namespace std::string_literals;
using rzxml::Status;

// The system's temporary folder (TMPDIR, else /tmp).
std::string SystemTempFolder() { return std::filesystem::temp_directory_path().string(); }

// A file in a fresh folder of its own, removed with the folder.
class TempFiles {
public:
    // The pattern must be a writable string, since both branches replace its X characters in place
    // with a unique name.
    TempFiles() {
        std::string pattern = SystemTempFolder() + "/rzxml-hpp-XXXXXX";
#if defined(_WIN32)  // no mkdtemp: a unique name, then the folder
        // _mktemp only picks a name and creates nothing, so the folder needs a step of its own. If
        // that step fails, made goes back to null and the fallback below applies.
        const char* made = _mktemp(&pattern[0]);
        if (made != nullptr && _mkdir(made) != 0) made = nullptr;
#else
        // mkdtemp picks the name and creates the folder in one step, and answers null on failure.
        const char* made = mkdtemp(&pattern[0]);
#endif
        // made points into pattern, which ends with the constructor, so folder_ takes a copy of
        // the characters.
        folder_ = made != nullptr ? made : SystemTempFolder();
    }
    // The files go first because rmdir removes only an empty folder. A path that was handed out
    // but never written makes unlink fail, and that result is ignored.
    ~TempFiles() {
        for (const std::string& path : paths_) unlink(path.c_str());
        rmdir(folder_.c_str());
    }
    // A copy would delete the same files and folder a second time, and too early for the object
    // still using them.
    TempFiles(const TempFiles&) = delete;
    TempFiles& operator=(const TempFiles&) = delete;

    // A path built from this by hand is not recorded for removal, which suits names of files that
    // must not exist.
    const std::string& folder() const { return folder_; }
    // The path of name in the folder; with bytes, the file is written first.
    std::string Path(const std::string& name) {
        // The path is recorded as soon as it is handed out, so a file that the code under test
        // creates there later is removed as well.
        paths_.push_back(folder_ + "/" + name);
        return paths_.back();
    }
    // Goes through Path so the file is recorded for removal. It uses EXPECT because the ASSERT
    // macros return without a value and need a void function.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = Path(name);
        EXPECT_TRUE(rzxml::WriteFile(path.c_str(), bytes));
        return path;
    }

private:
    std::string folder_;
    // Each path that Path handed out, written or not. The destructor works through this list.
    std::vector<std::string> paths_;
};

// One refused document with the exact answer it must give. The decoding, loading and file tests
// all draw on the same cases, so the three ways in cannot drift apart.
struct BadBytes {
    std::string bytes;
    Status status;
    std::size_t byteOffset;  // npos when the fault has none
    // The whole description, including the offset where there is one, compared word for word.
    std::string message;
};

const std::size_t npos = std::string::npos;

// The encoding rules, one case each: what is refused, with the offset.
const std::vector<BadBytes>& BadDocuments() {
    // Offsets count bytes of the input as given, with any byte order mark: in the fourth case
    // three bytes of mark and three of "<a>" put the bad byte at 6. The s suffix keeps the NULs
    // inside a literal, which would otherwise end the string. In the last case the first two bytes
    // are also the UTF-16LE mark, so UTF-32 has to be recognised before UTF-16.
    static const std::vector<BadBytes> cases = {
        {"<a>caf\xC3</a>", Status::BadEncoding, 6, "invalid UTF-8 at byte offset 6"},
        {"<a>\xC0\xAF</a>", Status::BadEncoding, 3, "invalid UTF-8 at byte offset 3"},
        {"<a>\xED\xA0\x80</a>", Status::BadEncoding, 3, "invalid UTF-8 at byte offset 3"},
        {"\xEF\xBB\xBF<a>\xFF</a>", Status::BadEncoding, 6, "invalid UTF-8 at byte offset 6"},
        {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, Status::BadEncoding, 0, "invalid UTF-8 at byte offset 0"},
        {"<a>x\0y</a>"s, Status::HoldsNul, 4, "a NUL character at byte offset 4"},
        {"\xFF\xFE<\0a\0/\0>"s, Status::BadEncoding, 8,
         "truncated UTF-16: the last code unit is cut off at byte offset 8"},
        {"\xFF\xFE<\0a\0>\0\x00\xD8<\0/\0a\0>\0"s, Status::BadEncoding, 8,
         "invalid UTF-16: a high surrogate without its low half at byte offset 8"},
        {"\xFE\xFF\0<\xDC\0\0>"s, Status::BadEncoding, 4,
         "invalid UTF-16: a low surrogate without its high half at byte offset 4"},
        {"\xFE\xFF\0<\0\0"s, Status::HoldsNul, 4, "a NUL character at byte offset 4"},
        {"<\0a\0/\0>\0"s, Status::BadEncoding, 0,
         "the document looks like UTF-16LE without a byte order mark; add one (FEFF) or convert it to UTF-8"},
        {"\0<\0a\0/\0>"s, Status::BadEncoding, 0,
         "the document looks like UTF-16BE without a byte order mark; add one (FEFF) or convert it to UTF-8"},
        {"\xFF\xFE\0\0<\0\0\0"s, Status::BadEncoding, 0,
         "UTF-32 is not supported; convert the document to UTF-8 or UTF-16"},
    };
    return cases;
}

TEST(HppDecode, RefusesWhatIsNotUtf8OrMarkedUtf16WithTheByteOffset) {
    for (const BadBytes& c : BadDocuments()) {
        std::u16string text = u"kept";
        rzxml::Result error;
        EXPECT_FALSE(rzxml::DecodeDocument(c.bytes, &text, &error)) << c.message;
        EXPECT_EQ(error.status, c.status) << c.message;
        EXPECT_EQ(error.offset, c.byteOffset) << c.message;
        EXPECT_EQ(error.description, c.message);
        // The error pointer is optional, and leaving it out must not change the answer.
        EXPECT_FALSE(rzxml::DecodeDocument(c.bytes, &text)) << "without an error to fill";
    }
}

TEST(HppDecode, ByteOrderMarksSelectTheEncoding) {
    // The fourth case holds the bytes of the units D83D and DE00, a surrogate pair that makes one
    // character. The empty document decodes to an empty text and is no error at this stage.
    struct Good {
        std::string bytes;
        std::u16string text;
    } const cases[] = {
        {"<a/>", u"<a/>"},
        {"\xEF\xBB\xBF<a/>", u"<a/>"},
        {"\xFE\xFF\x00<\x20\xAC"s, u"<\u20AC"},
        {"\xFF\xFE=\xD8\x00\xDE"s, u"\U0001F600"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", u"caf\u00E9 \U0001F600"},
        {"", u""},
    };
    for (const Good& c : cases) {
        // The output starts with old content, so a decoder that appended, or that left the text
        // alone for empty input, would be caught.
        std::u16string text = u"stale";
        rzxml::Result error;
        ASSERT_TRUE(rzxml::DecodeDocument(c.bytes, &text, &error)) << error.description;
        EXPECT_EQ(text, c.text);
    }
}

TEST(HppDecode, LimitCountsUtf16UnitsNotBytes) {
    std::u16string text;
    rzxml::Result error;
    // Four characters, five units: the astral one takes a pair.
    const std::string bytes = "ab\xC3\xA9\xF0\x9F\x98\x80";
    // The input has eight bytes, so this passes only if the limit is compared with units: one each
    // for a, b and the accented letter, and two for the last character.
    EXPECT_TRUE(rzxml::DecodeDocument(bytes, &text, &error, 5)) << error.description;
    EXPECT_EQ(text, u"ab\u00E9\U0001F600");
    EXPECT_FALSE(rzxml::DecodeDocument(bytes, &text, &error, 4));
    EXPECT_EQ(error.status, Status::TooLarge);
    EXPECT_EQ(error.description, "the document is too large: more than 4 UTF-16 units do not fit 32-bit positions");
    // The byte order mark does not count: six bytes hold two units and fit a limit of 2. The
    // literal is split because a hex escape takes in each hex digit that follows, and "a" is one.
    EXPECT_TRUE(
        rzxml::DecodeDocument("\xFF\xFE"
                              "a\0b\0"s,
                              &text, &error, 2));
    // One unit more than the limit, in the same encoding.
    EXPECT_FALSE(
        rzxml::DecodeDocument("\xFF\xFE"
                              "a\0b\0c\0"s,
                              &text, &error, 2));
}

TEST(HppFiles, ReadRefusesMissingFilesFoldersAndLongStreams) {
    std::string bytes;
    rzxml::Result error;
    // Without a limit argument the default applies, and the description is the system's own text
    // for the error.
    EXPECT_FALSE(rzxml::ReadFile("/nonexistent/doc.xml", &bytes, &error));
    EXPECT_EQ(error.status, Status::ReadError);
    EXPECT_EQ(error.description, "No such file or directory");
    EXPECT_FALSE(rzxml::ReadFile(SystemTempFolder().c_str(), &bytes, &error));
    EXPECT_EQ(error.description, "is a directory");
#if !defined(_WIN32)  // Windows has no endless device to read
    // The device never ends and has no size to check beforehand, so the limit has to stop the
    // reading itself. The message says "more than", since the full length is not known.
    EXPECT_FALSE(rzxml::ReadFile("/dev/zero", &bytes, &error, 1000));
    EXPECT_EQ(error.status, Status::TooLarge);
    EXPECT_EQ(error.description, "the document is too large: more than 1000 bytes cannot fit 32-bit positions");
#endif

    TempFiles files;
    const std::string path = files.Write("four.xml", "<a/>");
    EXPECT_FALSE(rzxml::ReadFile(path.c_str(), &bytes, &error, 3));  // refused on its size, unread
    EXPECT_EQ(error.description, "the document is too large: 4 bytes cannot fit 32-bit positions");
    // A size equal to the limit is still accepted.
    ASSERT_TRUE(rzxml::ReadFile(path.c_str(), &bytes, &error, 4));
    EXPECT_EQ(bytes, "<a/>");
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Emptied so that the content checked next can only come from ReadDescriptor.
    bytes.clear();
    EXPECT_TRUE(rzxml::ReadDescriptor(fd, &bytes));
    EXPECT_EQ(bytes, "<a/>");
    EXPECT_EQ(close(fd), 0);  // still open: the caller's to close
}

TEST(HppLoad, LoadsBytesAndFilesAsTheyAreDecoded) {
    const rzxml::Library library = rzxml::Library::Linked();
    std::u16string text;
    // The second byte pair is the unit 00E9, so the element name itself is outside ASCII. The
    // decoded text comes back through the pointer as well as the tree.
    const rzxml::ParseResult utf16 = library.Load("\xFF\xFE<\0\xE9\0/\0>\0"s, &text);
    ASSERT_TRUE(utf16);
    EXPECT_EQ(rzxml::Element(utf16.root).name_utf16(), u"\u00E9");
    EXPECT_EQ(text, u"<\u00E9/>");
    EXPECT_EQ(utf16.position, 3);  // units of the decoded text

    TempFiles files;
    const std::string path = files.Write("doc.xml", "\xEF\xBB\xBF<r>\n  <b x='1'/>\n</r>\n");
    const rzxml::ParseResult loaded = library.LoadFile(path.c_str(), &text);
    ASSERT_TRUE(loaded) << loaded.Description();
    // The outline gives one line per element, its depth counted from 1 and then its name.
    EXPECT_EQ(rzxml::detail::Outline(loaded.root.get()), u"1r\n2b\n");
    EXPECT_FALSE(loaded.HasContentAfterRoot());
    EXPECT_EQ(text, u"<r>\n  <b x='1'/>\n</r>\n");  // the byte order mark is not text
    // In Latin-1 the byte E9 is an accented letter. In UTF-8 it opens a three-byte sequence, which
    // the "<" after it cannot continue, so the fault lies at offset 6.
    const std::string latin1 = files.Write("latin1.xml", "<r>caf\xE9</r>");
    const rzxml::ParseResult refused = library.LoadFile(latin1.c_str());
    EXPECT_EQ(refused.status, Status::BadEncoding);
    EXPECT_EQ(refused.description, "invalid UTF-8 at byte offset 6");

    // The decoder's refusals must reach the caller of Load unchanged, with the same status,
    // message and offset, and with no tree.
    for (const BadBytes& c : BadDocuments()) {
        const rzxml::ParseResult bad = library.Load(c.bytes);
        EXPECT_EQ(bad.status, c.status) << c.message;
        EXPECT_EQ(bad.description, c.message);
        EXPECT_EQ(bad.offset, c.byteOffset);
        EXPECT_FALSE(bad.root);
    }
    // The name is built from folder() and nothing is written there, so the file is sure to be
    // missing.
    const rzxml::ParseResult missing = library.LoadFile((files.folder() + "/none.xml").c_str());
    EXPECT_EQ(missing.status, Status::ReadError);
    EXPECT_EQ(missing.description, "No such file or directory");
    // No byte is to blame when the file cannot be opened, so the offset stays npos.
    EXPECT_EQ(missing.offset, npos);
}

TEST(HppLoad, MalformedTextGivesLineAndColumn) {
    const rzxml::Library library = rzxml::Library::Linked();
    // The second line starts at unit 4, after "<a>" and the line break. Two blanks, "<b>" and four
    // letters follow, so the wrong end tag is at unit 13, which is column 10.
    const rzxml::ParseResult bad = library.Load("<a>\n  <b>caf\xC3\xA9</c>\n</a>");
    EXPECT_EQ(bad.status, Status::Malformed);
    EXPECT_EQ(bad.position, 13);  // on "</c>", after the é's one unit
    EXPECT_EQ(bad.location.line, 2u);
    EXPECT_EQ(bad.location.column, 10u);
    EXPECT_EQ(bad.offset, 14u);  // bytes: the é takes two
    EXPECT_STRNE(bad.Description(), "");
}

TEST(HppLocate, CountsLinesAndCharacters) {
    const std::u16string text = u"ab\ncd\U0001F600e\r\nf";
    struct Case {
        std::size_t index;
        std::size_t line;
        std::size_t column;
    } const cases[] = {
        {0, 1, 1},
        {2, 1, 3},
        {3, 2, 1},
        {4, 2, 2},
        {7, 2, 4},                  // the e after the pair: a pair is one character
        {text.size(), 3, 2},        // the end: just after the last character
        {text.size() + 100, 3, 2},  // past the end: the same
    };
    for (const Case& c : cases) {
        const rzxml::LineColumn at = rzxml::Locate(text, c.index);
        EXPECT_EQ(at.line, c.line) << c.index;
        EXPECT_EQ(at.column, c.column) << c.index;
    }
}

TEST(HppParse, SaysWhatFollowsTheRoot) {
    const rzxml::Library library = rzxml::Library::Linked();
    struct Case {
        const char16_t* text;
        std::size_t after;  // npos: nothing but white space, comments and instructions
        std::size_t line;
        std::size_t column;
    } const cases[] = {
        {u"<a/>", npos, 1, 1},          {u"<a/> <!-- c --> <?pi?>\n", npos, 1, 1},
        {u"<a></a>\r\n\t", npos, 1, 1}, {u"<a/><b/>", 4, 1, 5},
        {u"<a/>\n<b/>", 5, 2, 1},       {u"<a/> text", 5, 1, 6},
        {u"<a/><!-- open", 4, 1, 5},  // a comment that never ends is not passed over
        {u"<a/><?pi", 4, 1, 5},         {u"<a/><!-- x --><![CDATA[y]]>", 14, 1, 15},
    };
    for (const Case& c : cases) {
        const rzxml::ParseResult result = library.Parse(c.text);
        // The parse succeeds in each of these cases; what follows the root is reported beside the
        // success.
        ASSERT_TRUE(result) << rzxml::Utf16ToUtf8(c.text);
        EXPECT_EQ(result.contentAfterRoot, c.after) << rzxml::Utf16ToUtf8(c.text);
        EXPECT_EQ(result.HasContentAfterRoot(), c.after != npos);
        EXPECT_EQ(result.location.line, c.line) << rzxml::Utf16ToUtf8(c.text);
        EXPECT_EQ(result.location.column, c.column) << rzxml::Utf16ToUtf8(c.text);
    }
}

TEST(HppWrite, BytesInEitherEncodingAndUnpairedSurrogatesReplaced) {
    std::string out;
    // The literal is split so that the escape D800 does not take in the "b". That high surrogate
    // and the low one at the end stand alone and each become U+FFFD, three bytes in UTF-8, while
    // the proper pair between them becomes one four-byte character.
    rzxml::AppendEncoded(
        u"a\xD800"
        u"b\U0001F600\xDC00",
        rzxml::Encoding::Utf8, &out);
    EXPECT_EQ(out,
              "a\xEF\xBF\xBD"
              "b\xF0\x9F\x98\x80\xEF\xBF\xBD");
    out = "kept";
    // The bytes are added after what the string already holds, and no byte order mark is put in.
    // The lone low surrogate becomes FFFD, stored low byte first as FD FF.
    rzxml::AppendEncoded(u"a\xDC00\U0001F600", rzxml::Encoding::Utf16LE, &out);
    EXPECT_EQ(out, "kepta\0\xFD\xFF=\xD8\0\xDE"s);
}

TEST(HppWrite, SaveAndLoadAgainGiveTheSameTree) {
    const rzxml::Library library = rzxml::Library::Linked();
    const rzxml::ParseResult document = library.Parse(u"<r n='caf\u00E9'><b>\U0001F600 &amp; more</b><c/></r>");
    ASSERT_TRUE(document);
    const std::optional<std::string> utf8 = rzxml::Element(document.root).ToText();
    ASSERT_TRUE(utf8);
    // The ampersand is stored plain in the tree and escaped again on writing, so the text matches
    // the source in UTF-8.
    EXPECT_EQ(*utf8, "<r n='caf\xC3\xA9'><b>\xF0\x9F\x98\x80 &amp; more</b><c/></r>");
    EXPECT_FALSE(rzxml::Element().ToText());

    TempFiles files;
    for (rzxml::Encoding encoding : {rzxml::Encoding::Utf8, rzxml::Encoding::Utf16LE}) {
        const std::string path = files.Path(encoding == rzxml::Encoding::Utf8 ? "utf8.xml" : "utf16.xml");
        rzxml::Result error;
        rzxml::SaveOptions options;
        options.encoding = encoding;
        // The handle is made from the raw pointer and takes no ownership, so the parse result
        // keeps the tree for the next round.
        error = rzxml::Element(document.root.get()).SaveFile(path, options);
        ASSERT_TRUE(error) << error.description;
        std::string bytes;
        ASSERT_TRUE(rzxml::ReadFile(path.c_str(), &bytes));
        // A UTF-16 file gets its byte order mark without being asked, because loading relies on
        // the mark to tell the encoding. The UTF-8 file must not start with these bytes.
        EXPECT_EQ(bytes.substr(0, 2) == "\xFF\xFE", encoding == rzxml::Encoding::Utf16LE);
        const rzxml::ParseResult again = library.LoadFile(path.c_str());
        ASSERT_TRUE(again);
        // The two trees are separate objects, so they are compared by the text they write.
        EXPECT_EQ(rzxml::detail::ToText(again.root.get()), rzxml::detail::ToText(document.root.get()));
    }
    rzxml::Result error = rzxml::Element(document.root.get()).SaveFile("/nonexistent/out.xml");
    EXPECT_FALSE(error);
    EXPECT_EQ(error.status, Status::WriteError);
    EXPECT_EQ(error.description, "No such file or directory");
    // The null handle is refused as an argument fault, before the question of a file comes up.
    error = rzxml::Element().SaveFile(files.folder() + "/none.xml");
    EXPECT_FALSE(error);
    EXPECT_EQ(error.status, Status::InvalidArgument);
    EXPECT_EQ(error.description, "there is no element to write");
}

}  // namespace

namespace {

// LoadFile reads a UTF-8 file into the text's own room and decodes it there
// (into a room of its own, never zeroed, when the host keeps no text);
// whatever the bytes, it must answer as Load of the same bytes does.
TEST(HppLoad, LoadFileAnswersAsLoadOfTheSameBytes) {
    const rzxml::Library library = rzxml::Library::Linked();
    TempFiles files;
    // Some cases hold two faults, such as a NUL before a bad byte, and both ways in must report
    // the same one. In the last, 70000 letters come before a character of three bytes but one
    // unit, so a position given in bytes instead of units would differ only far into the file. The
    // spare root x then checks the place of content after the root.
    std::vector<std::string> documents = {"",
                                          "<a/>",
                                          "\xEF\xBB\xBF<a>caf\xC3\xA9</a>",
                                          "<a>\xF0\x9F\x98\x80</a>",
                                          "<a><b></a>",
                                          "<a>" + std::string(100, 'x') + "\xC3</a>",
                                          "<a>x\0y\xFF</a>"s,
                                          "\xFF\xFE<\0a\0/\0>\0"s,
                                          "<a/>\n<b/>",
                                          "<a>\n\xC3\xA9\n</b>",
                                          "<r>" + std::string(70000, 'y') + "\xE2\x82\xAC<i/></r>\n<!-- -->\n<x/>"};
    for (const BadBytes& c : BadDocuments()) documents.push_back(c.bytes);
    // Numbers the files, so each document gets a path of its own.
    int n = 0;
    for (const std::string& bytes : documents) {
        const std::string path = files.Write("doc" + std::to_string(n++) + ".xml", bytes);
        std::u16string fromMemory;
        std::u16string fromFile;
        const rzxml::ParseResult loaded = library.Load(bytes, &fromMemory);
        const rzxml::ParseResult read = library.LoadFile(path.c_str(), &fromFile);
        // Loads the file again with nowhere to put the text, which takes the other route through
        // the loader.
        const rzxml::ParseResult dropped = library.LoadFile(path.c_str());
        for (const rzxml::ParseResult* file : {&read, &dropped}) {
            const std::string which = path + (file == &read ? " keeping the text" : " dropping it");
            EXPECT_EQ(file->status, loaded.status) << which;
            EXPECT_EQ(file->offset, loaded.offset) << which;
            EXPECT_EQ(file->description, loaded.description) << which;
            EXPECT_EQ(file->position, loaded.position) << which;
            EXPECT_EQ(file->contentAfterRoot, loaded.contentAfterRoot) << which;
            EXPECT_EQ(file->location.line, loaded.location.line) << which;
            EXPECT_EQ(file->location.column, loaded.location.column) << which;
            // The roots belong to separate trees, so only their presence can be compared directly.
            EXPECT_EQ(static_cast<bool>(file->root), static_cast<bool>(loaded.root)) << which;
            // A malformed document can keep a partial tree. Where both ways give one, the trees
            // must match too.
            if (loaded.root && file->root) {
                EXPECT_EQ(rzxml::detail::ToText(file->root), rzxml::detail::ToText(loaded.root)) << which;
            }
        }
        // The kept text is compared only after a successful load; a failed load is held to its
        // status, place and message alone.
        if (loaded) {
            EXPECT_EQ(fromFile, fromMemory) << path;
        }
    }
}

}  // namespace
