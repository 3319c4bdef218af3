// rzxml.hpp's encodings: the encoding a declaration names (accepted,
// refused by its name, contradicted by a byte order mark), the single-byte
// encodings against glibc's iconv, saving in each encoding with character
// references (and the names no reference can stand in), and the line and
// column of every refusal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "rzxml.hpp"

#if !defined(_WIN32) && defined(__has_include)
#if __has_include(<iconv.h>)
#include <iconv.h>
// Set where the iconv header can be included outside Windows. Without it, the two tests that
// compare against iconv skip themselves and the helpers they call are not compiled.
#define RZXML_TEST_ICONV 1
#endif
#endif

namespace {

using namespace std::string_literals;
using rzxml::Encoding;
using rzxml::Status;

// A file in the system's temporary folder, removed at the end.
class TempFile {
public:
    // Works out a path but creates no file. The process id keeps test programs running at the same
    // time apart. Within one process the name must differ, as with in.xml and out.xml below.
    explicit TempFile(const std::string& name)
        : path_((std::filesystem::temp_directory_path() / ("rzxml-enc-" + std::to_string(getpid()) + "-" + name))
                    .string()) {}
    // The result of the removal is ignored, so a test whose saves all failed may leave nothing
    // here to remove.
    ~TempFile() { std::remove(path_.c_str()); }
    // A copy would remove the same path a second time, perhaps while the other object still uses
    // it.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    // The pointer belongs to this object and is good for as long as the object lives.
    const char* path() const { return path_.c_str(); }
    // A failed read is recorded without stopping the test, and the caller's comparison then runs
    // on whatever was read.
    std::string Read() const {
        std::string bytes;
        EXPECT_TRUE(rzxml::ReadFile(path(), &bytes));
        return bytes;
    }

private:
    std::string path_;
};

std::string Declared(const std::string& name, const std::string& rest) {
    return "<?xml version=\"1.0\" encoding=\"" + name + "\"?>" + rest;
}

// The bytes as UTF-16 of the order, each byte of ASCII text a unit.
std::string Utf16Of(const std::string& ascii, bool bigEndian) {
    std::string bytes;
    for (const char c : ascii) {
        // The zero half goes before the byte in big-endian order and after it in little-endian
        // order: '<' becomes 00 3C or 3C 00. No byte order mark is added, so callers that want one
        // put it in front.
        if (bigEndian) bytes.push_back('\0');
        bytes.push_back(c);
        if (!bigEndian) bytes.push_back('\0');
    }
    return bytes;
}

// Each document goes through three routes, from memory, from a file in place and from a file into
// a caller's string, and all must give the same body text.
TEST(HppEncoding, DeclaredEncodingsAreRead) {
    struct Case {
        std::string bytes;
        std::u16string body;  // the root's body text
    };
    // The names vary in case and in alias on purpose. The same byte can also differ by encoding:
    // 0x80 is U+0080 under "L1" but U+20AC under "windows-1252". Plain "UTF-16" fits either byte
    // order, while the LE and BE names stand for one.
    const std::vector<Case> cases = {
        {Declared("ISO-8859-1", "<a>caf\xE9</a>"), u"caf\u00E9"},
        {Declared("latin1", "<a>\xFF\xA0x</a>"), u"\u00FF\u00A0x"},
        {Declared("L1", "<a>\x80</a>"), u"\u0080"},
        {Declared("iso_8859-1", "<a>\xE9</a>"), u"\u00E9"},
        {"<?xml version='1.0' encoding='Latin1'?><a>\xE9</a>", u"\u00E9"},
        {"<?xml version=\"1.0\"\n   encoding = \"latin1\" standalone=\"yes\"?><a>\xE9</a>", u"\u00E9"},
        {Declared("US-ASCII", "<a>plain</a>"), u"plain"},
        {Declared("ascii", "<a>plain</a>"), u"plain"},
        {Declared("windows-1252", "<a>\x80\x9F\x8A\xE9</a>"), u"\u20AC\u0178\u0160\u00E9"},
        {Declared("CP1252", "<a>\x93q\x94</a>"), u"\u201Cq\u201D"},
        {Declared("utf-8", "<a>caf\xC3\xA9</a>"), u"caf\u00E9"},
        {"\xEF\xBB\xBF" + Declared("UTF-8", "<a>\xC3\xA9</a>"), u"\u00E9"},
        {"\xFF\xFE" + Utf16Of(Declared("UTF-16", "<a>x</a>"), false), u"x"},
        {"\xFF\xFE" + Utf16Of(Declared("utf-16le", "<a>x</a>"), false), u"x"},
        {"\xFE\xFF" + Utf16Of(Declared("UTF-16BE", "<a>x</a>"), true), u"x"},
        {"\xFE\xFF" + Utf16Of(Declared("UTF-16", "<a>x</a>"), true), u"x"},
        // Without a byte order mark, the declaration's "<?" tells the order.
        {Utf16Of(Declared("UTF-16", "<a>x</a>"), false), u"x"},
        {Utf16Of(Declared("UTF-16LE", "<a>x</a>"), false), u"x"},
        {Utf16Of(Declared("UTF-16", "<a>x</a>"), true), u"x"},
        // Not a declaration: a processing instruction of another name.
        {"<?xml-model encoding=\"latin1\"?><a>\xC3\xA9</a>", u"\u00E9"},
    };
    const rzxml::Library library = rzxml::Library::Linked();
    TempFile file("declared.xml");
    for (const Case& c : cases) {
        const rzxml::ParseResult loaded = library.Load(c.bytes);
        // A failed load has to end the test here, because the next line reads the root.
        ASSERT_TRUE(loaded) << c.bytes << ": " << loaded.Description();
        EXPECT_EQ(rzxml::Element(loaded.root).text_utf16(), c.body) << c.bytes;
        ASSERT_TRUE(rzxml::WriteFile(file.path(), c.bytes));
        for (const bool keep : {false, true}) {  // in place, and into a kept text
            // Declared before the result, so it is destroyed after it and the parsed tree can
            // safely refer to the kept text.
            std::u16string text;
            const rzxml::ParseResult read = library.LoadFile(file.path(), keep ? &text : nullptr);
            ASSERT_TRUE(read) << c.bytes << ": " << read.Description();
            EXPECT_EQ(rzxml::Element(read.root).text_utf16(), c.body) << c.bytes;
        }
    }
}

// What a refused document must report. The offset counts bytes from the start of the input,
// including a byte order mark. Line and column start at 1 and count characters, without the mark.
// So a name in marked UTF-16 is at offset 2 + 2 * 30 = 62 but still at column 31.
struct Refusal {
    std::string bytes;
    Status status;
    std::string description;
    std::size_t offset;
    std::size_t line;
    std::size_t column;
};

// Load, LoadFile and DecodeDocument refuse the same way, at the same place
// (and location says it too).
void ExpectRefused(const std::vector<Refusal>& cases) {
    const rzxml::Library library = rzxml::Library::Linked();
    TempFile file("refused.xml");
    for (const Refusal& c : cases) {
        std::u16string text;
        rzxml::Result decoded;
        // A malformed text decodes; its place is the parser's.
        const bool decodes = c.status == Status::Malformed;
        EXPECT_EQ(rzxml::DecodeDocument(c.bytes, &text, &decoded), decodes) << c.description;
        // After a successful decode the result holds no refusal to compare, so Load's result takes
        // its place and the loop below can treat all entries alike.
        if (decodes) decoded = library.Load(c.bytes);
        ASSERT_TRUE(rzxml::WriteFile(file.path(), c.bytes));
        // The casts give every entry the same type, which the braced list needs. The last entry
        // reuses text, already filled by DecodeDocument, so loading into a string with old content
        // is covered too.
        for (const rzxml::Result& result : {decoded, static_cast<rzxml::Result>(library.Load(c.bytes)),
                                            static_cast<rzxml::Result>(library.LoadFile(file.path())),
                                            static_cast<rzxml::Result>(library.LoadFile(file.path(), &text))}) {
            EXPECT_EQ(result.status, c.status) << c.description;
            EXPECT_EQ(result.description, c.description);
            EXPECT_EQ(result.offset, c.offset) << c.description;
            EXPECT_EQ(result.line, c.line) << c.description;
            EXPECT_EQ(result.column, c.column) << c.description;
        }
        const rzxml::ParseResult loaded = library.Load(c.bytes);
        EXPECT_EQ(loaded.location.line, c.line) << c.description;
        EXPECT_EQ(loaded.location.column, c.column) << c.description;
    }
}

TEST(HppEncoding, OtherDeclaredEncodingsAreRefusedByName) {
    const Status bad = Status::BadEncoding;
    ExpectRefused({
        {Declared("EBCDIC-US", "<a/>"), bad, "encoding \"EBCDIC-US\" is not supported", 30, 1, 31},
        {Declared("Shift_JIS", "<a>\x82\xA0</a>"), bad, "encoding \"Shift_JIS\" is not supported", 30, 1, 31},
        {Declared("", "<a/>"), bad, "encoding \"\" is not supported", 30, 1, 31},
        {Declared("UTF-32", "<a/>"), bad, "encoding \"UTF-32\" is not supported", 30, 1, 31},
        {"<?xml version=\"1.0\"\n encoding='koi8-r'?><a/>", bad, "encoding \"koi8-r\" is not supported", 31, 2, 12},
        {"\xEF\xBB\xBF" + Declared("latin9", "<a/>"), bad, "encoding \"latin9\" is not supported", 33, 1, 31},
        {"\xFF\xFE" + Utf16Of(Declared("UCS-2", "<a/>"), false), bad, "encoding \"UCS-2\" is not supported", 62, 1, 31},
        {Utf16Of(Declared("EBCDIC-US", "<a/>"), true), bad, "encoding \"EBCDIC-US\" is not supported", 60, 1, 31},
    });
}

// Here the encodings are known ones, but the bytes disagree with them. The offsets are the mark's
// size plus the prefix: 3 + 30 = 33 for UTF-8 and 2 + 60 = 62 for UTF-16. Without a mark they are
// 30 and 60.
TEST(HppEncoding, DeclarationsThatContradictTheByteOrderMarkAreRefused) {
    const Status bad = Status::BadEncoding;
    const std::string utf8 = "\xEF\xBB\xBF";
    const std::string le = "\xFF\xFE";
    const std::string be = "\xFE\xFF";
    // The spaces at both ends matter, since the phrase is joined between the quoted name and the
    // name of the mark's encoding.
    const std::string markSays = " contradicts the byte order mark, which says ";
    ExpectRefused({
        {utf8 + Declared("ISO-8859-1", "<a/>"), bad, "encoding \"ISO-8859-1\"" + markSays + "UTF-8", 33, 1, 31},
        {utf8 + Declared("US-ASCII", "<a/>"), bad, "encoding \"US-ASCII\"" + markSays + "UTF-8", 33, 1, 31},
        {utf8 + Declared("windows-1252", "<a/>"), bad, "encoding \"windows-1252\"" + markSays + "UTF-8", 33, 1, 31},
        {utf8 + Declared("UTF-16", "<a/>"), bad, "encoding \"UTF-16\"" + markSays + "UTF-8", 33, 1, 31},
        {le + Utf16Of(Declared("UTF-8", "<a/>"), false), bad, "encoding \"UTF-8\"" + markSays + "UTF-16LE", 62, 1, 31},
        {le + Utf16Of(Declared("latin1", "<a/>"), false), bad, "encoding \"latin1\"" + markSays + "UTF-16LE", 62, 1,
         31},
        {le + Utf16Of(Declared("UTF-16BE", "<a/>"), false), bad, "encoding \"UTF-16BE\"" + markSays + "UTF-16LE", 62, 1,
         31},
        {be + Utf16Of(Declared("UTF-16LE", "<a/>"), true), bad, "encoding \"UTF-16LE\"" + markSays + "UTF-16BE", 62, 1,
         31},
        // Without a mark, the first bytes say it.
        {Declared("UTF-16", "<a/>"), bad, "encoding \"UTF-16\" contradicts the first bytes, which are not UTF-16", 30,
         1, 31},
        {Utf16Of(Declared("UTF-8", "<a/>"), false), bad,
         "encoding \"UTF-8\" contradicts the first bytes, which are UTF-16LE", 60, 1, 31},
        {Utf16Of(Declared("UTF-16LE", "<a/>"), true), bad,
         "encoding \"UTF-16LE\" contradicts the first bytes, which are UTF-16BE", 60, 1, 31},
    });
}

// The place is that of the first offending byte. When a NUL and an invalid byte are both present,
// the earlier one decides the status: NUL before 0xFF gives HoldsNul, 0xFF before NUL gives
// BadEncoding. Literals with a NUL inside carry the s suffix, without which the string would end
// at the NUL.
TEST(HppEncoding, BytesAnEncodingLacksAndNulsAreRefusedWhereTheyStand) {
    const std::string head = Declared("US-ASCII", "\n");  // 42 bytes, line 2 begins after them
    ExpectRefused({
        {head + "<a>\n x\x80</a>", Status::BadEncoding, "invalid US-ASCII at byte offset 48", 48, 3, 3},
        {Declared("windows-1252", "\n<a>\n\x81</a>"), Status::BadEncoding, "invalid windows-1252 at byte offset 50", 50,
         3, 1},
        {Declared("latin1", "\n<a>\n\xE9\xE9\0</a>"s), Status::HoldsNul, "a NUL character at byte offset 46", 46, 3, 3},
        {"<a>\n\n\xC3\xA9\xF0\x9F\x98\x80\xFF</a>", Status::BadEncoding, "invalid UTF-8 at byte offset 11", 11, 3, 3},
        {"<a>\n\n\xC3\xA9\0\xFF</a>"s, Status::HoldsNul, "a NUL character at byte offset 7", 7, 3, 2},
        {"<a>\xFF\0</a>"s, Status::BadEncoding, "invalid UTF-8 at byte offset 3", 3, 1, 4},
        {"\xFF\xFE<\0\n\0\n\0=\xD8\0\xDE\0\xD8"s, Status::BadEncoding,
         "invalid UTF-16: a high surrogate without its low half at byte offset 12", 12, 3, 2},
        {"\xFE\xFF\0\n\0\n\0\0"s, Status::HoldsNul, "a NUL character at byte offset 6", 6, 3, 1},
        // A malformed document: the parser's place, in bytes and in the text.
        {Declared("latin1", "\n<a>\n\xE9</b>"), Status::Malformed, "end tag </b> does not match <a> (opened at 2:1)",
         45, 3, 2},
    });
}

// The first loop checks that the name written for an encoding parses back to that same encoding,
// which a saved declaration depends on.
TEST(HppEncoding, NamesAndAliasesAgree) {
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE, Encoding::Ascii,
                                    Encoding::Latin1, Encoding::Windows1252}) {
        EXPECT_EQ(rzxml::ParseEncodingName(rzxml::EncodingName(encoding)), encoding) << rzxml::EncodingName(encoding);
    }
    // The name gives no byte order, and the parser of names answers little-endian. A big-endian
    // document declared as plain "UTF-16" is still accepted, as the first test shows.
    EXPECT_EQ(rzxml::ParseEncodingName("utf-16"), Encoding::Utf16LE);
    EXPECT_EQ(rzxml::ParseEncodingName("Cp1252"), Encoding::Windows1252);
    EXPECT_EQ(rzxml::ParseEncodingName("LATIN1"), Encoding::Latin1);
    // Near misses must fail: names are not trimmed ("UTF-8 "), not matched by a prefix
    // ("ISO-8859-15") and not matched with a stray hyphen ("latin-1").
    for (const char* other : {"", "UTF-32", "latin-1", "EBCDIC-US", "ISO-8859-15", "UTF-8 "}) {
        EXPECT_FALSE(rzxml::ParseEncodingName(other)) << other;
    }
}

// A tree whose text holds a character of each kind: ASCII, Latin-1,
// windows-1252 only, neither, and beyond U+FFFF.
rzxml::Document MixedTree() {
    rzxml::Document doc;
    const rzxml::Element item = doc.create_root(u"doc").append_child(u"item");
    // The quotes, the ampersand and the less-than sign make the writer escape markup in the same
    // value that also needs character references.
    EXPECT_TRUE(item.set_attribute(u"note", u"caf\u00E9 \u20AC \u4E2D \U0001F600 'q' & <"));
    EXPECT_TRUE(item.set_text(u"\u00E9t\u00E9 \u20AC\u0152 \u4E2D\U0001F600 \u00FF"));
    EXPECT_TRUE(doc.root().append_child(u"empty"));
    return doc;
}

TEST(HppEncoding, EverySavedEncodingReadsBackToTheSameTree) {
    const rzxml::Library library = rzxml::Library::Linked();
    const rzxml::Document doc = MixedTree();
    const rzxml::Element root = doc.root();
    // The tree written as UTF-16 text is the yardstick. Comparing this text stands in for
    // comparing trees node by node.
    const std::optional<std::u16string> original = root.ToTextUtf16();
    ASSERT_TRUE(original);
    TempFile file("saved.xml");
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE, Encoding::Ascii,
                                    Encoding::Latin1, Encoding::Windows1252}) {
        for (const bool indent : {false, true}) {
            rzxml::SaveOptions options;
            options.encoding = encoding;
            options.declaration = true;
            // The reloaded tree must equal the original with indentation too, so the added white
            // space may leave no trace in it.
            if (indent) options.indent = 2;
            rzxml::Result error = root.SaveFile(file.path(), options);
            ASSERT_TRUE(error) << error.description;
            const std::string bytes = file.Read();
            std::string declaration;
            // The start of the declaration is put into the target encoding first, because in
            // UTF-16 each of its characters takes two bytes in the file. It stops before the name,
            // which the reload then puts to use.
            rzxml::AppendEncoded(u"<?xml version=\"1.0\" encoding=\"", encoding, &declaration);
            // A byte order mark is expected in UTF-16 files only. For the other encodings, UTF-8
            // included, the file must begin directly with the declaration.
            const std::string mark(rzxml::detail::IsUtf16(encoding) ? rzxml::ByteOrderMark(encoding) : "");
            EXPECT_EQ(bytes.substr(0, mark.size() + declaration.size()), mark + declaration);
            const rzxml::ParseResult loaded = library.LoadFile(file.path());
            ASSERT_TRUE(loaded) << rzxml::EncodingName(encoding) << ": " << loaded.Description();
            EXPECT_EQ(rzxml::detail::ToText(loaded.root), original)
                << rzxml::EncodingName(encoding) << " indent " << indent;
            // The same text in memory; the declaration tells a single-byte
            // encoding, and UTF-16BE's order when no byte order mark does.
            const std::optional<std::string> inMemory = root.ToText(options, &error);
            ASSERT_TRUE(inMemory) << error.description;
            const rzxml::ParseResult fromBytes = library.Load(*inMemory);
            ASSERT_TRUE(fromBytes) << rzxml::EncodingName(encoding) << ": " << fromBytes.Description();
            EXPECT_EQ(rzxml::detail::ToText(fromBytes.root), original) << rzxml::EncodingName(encoding);
        }
    }
}

// AppendEncoded is checked by itself first, then a whole save and load. References are hexadecimal
// with capital digits and no leading zeros.
TEST(HppEncoding, CharactersAnEncodingLacksBecomeReferences) {
    struct Case {
        std::u16string text;
        Encoding encoding;
        std::string bytes;
    };
    // A character beyond U+FFFF becomes one reference per UTF-16 unit: U+1F600 is the pair D83D
    // DE00, hence two references. In windows-1252, U+0080 needs a reference although byte 0x80
    // exists, because that byte means U+20AC.
    const std::vector<Case> cases = {
        {u"caf\u00E9 \u20AC", Encoding::Latin1, "caf\xE9 &#x20AC;"},
        {u"caf\u00E9 \u20AC", Encoding::Windows1252, "caf\xE9 \x80"},
        {u"caf\u00E9 \u20AC", Encoding::Ascii, "caf&#xE9; &#x20AC;"},
        {u"\u0080\u0081", Encoding::Windows1252, "&#x80;&#x81;"},
        {u"\U0001F600", Encoding::Latin1, "&#xD83D;&#xDE00;"},
        {u"\xD800x", Encoding::Ascii, "&#xD800;x"},  // an unpaired surrogate keeps its unit
        {u"\u00FF\u0100", Encoding::Latin1, "\xFF&#x100;"},
    };
    for (const Case& c : cases) {
        std::string bytes;
        rzxml::AppendEncoded(c.text, c.encoding, &bytes);
        EXPECT_EQ(bytes, c.bytes) << rzxml::EncodingName(c.encoding);
    }
    // The library reads each reference back as the unit it names.
    const rzxml::Library library = rzxml::Library::Linked();
    rzxml::Document doc;
    const rzxml::Element root = doc.create_root(u"a");
    const std::u16string body = u"\xD800 \U0001F600 \u4E2D";
    ASSERT_TRUE(root.set_text(body));
    // No declaration is asked for. The output holds nothing but ASCII bytes, which are valid UTF-8
    // as well, so it can be loaded without naming its encoding.
    rzxml::SaveOptions ascii;
    ascii.encoding = Encoding::Ascii;
    const std::optional<std::string> bytes = root.ToText(ascii);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "<a>&#xD800; &#xD83D;&#xDE00; &#x4E2D;</a>");
    const rzxml::ParseResult loaded = library.Load(*bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(rzxml::Element(loaded.root).text_utf16(), body);
}

// A reference works in text and in attribute values but not in element or attribute names, so such
// a save must fail with InvalidArgument instead of writing a different name.
TEST(HppEncoding, ANameNoReferenceCanStandInFailsTheSave) {
    struct Case {
        std::u16string root;
        std::u16string attribute;  // empty: none
        Encoding encoding;
        std::string description;
        std::size_t offset;  // in the element's text
        std::size_t column;
    };
    // The offset is the length of the text quoted in the message: "<caf" is 4 characters, so
    // offset 4 and column 5. A character outside the BMP is reported as one code point, U+1F600,
    // and not as its two surrogates.
    const std::vector<Case> cases = {
        {u"caf\u00E9", u"", Encoding::Ascii,
         "U+00E9 cannot be written in US-ASCII: it stands in a name (after \"<caf\"), where no character reference "
         "can stand for it",
         4, 5},
        {u"a", u"n\u4E2D", Encoding::Latin1,
         "U+4E2D cannot be written in ISO-8859-1: it stands in a name (after \"<a n\"), where no character "
         "reference can stand for it",
         4, 5},
        {u"x\U0001F600", u"", Encoding::Windows1252,
         "U+1F600 cannot be written in windows-1252: it stands in a name (after \"<x\"), where no character "
         "reference can stand for it",
         2, 3},
        {u"a", u"\u0152", Encoding::Latin1,
         "U+0152 cannot be written in ISO-8859-1: it stands in a name (after \"<a \"), where no character "
         "reference can stand for it",
         3, 4},
    };
    const rzxml::Library library = rzxml::Library::Linked();
    TempFile file("name.xml");
    for (const Case& c : cases) {
        rzxml::Document doc;
        const rzxml::Element root = doc.create_root(c.root);
        ASSERT_TRUE(root);
        if (!c.attribute.empty()) {
            // The value also lacks a byte in the encoding, but a reference can stand for it. The
            // error must therefore point at the name before it.
            ASSERT_TRUE(root.set_attribute(c.attribute, u"\u4E2D"));
        }
        // Without a declaration the place is the one in the element's text.
        rzxml::SaveOptions defaults;
        defaults.encoding = c.encoding;
        const rzxml::Result error = root.SaveFile(file.path(), defaults);
        EXPECT_FALSE(error);
        EXPECT_EQ(error.status, Status::InvalidArgument);
        EXPECT_EQ(error.description, c.description);
        EXPECT_EQ(error.offset, c.offset);
        EXPECT_EQ(error.line, 1u);
        EXPECT_EQ(error.column, c.column);
        // With a declaration or indentation the message must stay the same. The place is not
        // compared here, as the expected one is counted in the element's text alone.
        for (const bool indent : {false, true}) {
            rzxml::SaveOptions options;
            options.encoding = c.encoding;
            options.declaration = true;
            if (indent) options.indent = 1;
            const rzxml::Result saved = root.SaveFile(file.path(), options);
            EXPECT_FALSE(saved);
            EXPECT_EQ(saved.status, Status::InvalidArgument);
            EXPECT_EQ(saved.description, c.description);
        }
    }
}

// A file that is loaded and saved in its own encoding must come back byte for byte, so the inputs
// are spelled as the writer spells them: single quotes, a line break after the declaration and
// capital hex digits.
TEST(HppEncoding, Latin1AndWindows1252FilesLoadAndSave) {
    const rzxml::Library library = rzxml::Library::Linked();
    struct Case {
        Encoding encoding;
        std::string file;  // as saved: the declaration, then the library's text
        std::u16string body;
    };
    // Some literals are split because a hex escape takes every hex digit that follows: "\xE9e"
    // would be read as one escape, and so would "\x805". The euro sign shows the difference
    // between the two encodings, a reference in Latin-1 and byte 0x80 in windows-1252.
    const std::vector<Case> cases = {
        {Encoding::Latin1,
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<menu><dish name='cr\xE8me br\xFBl\xE9"
         "e' price='&#x20AC;5'>\xE0 la carte</dish></menu>",
         u"\u00E0 la carte"},
        {Encoding::Windows1252,
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<menu><dish name='cr\xE8me br\xFBl\xE9"
         "e' price='\x80"
         "5'>\x93\xE0 la carte\x94</dish></menu>",
         u"\u201C\u00E0 la carte\u201D"},
    };
    // Input and output are separate files, so a save that wrote nothing could not pass by leaving
    // the input to be read back.
    TempFile in("in.xml");
    TempFile out("out.xml");
    for (const Case& c : cases) {
        ASSERT_TRUE(rzxml::WriteFile(in.path(), c.file));
        const rzxml::ParseResult loaded = library.LoadFile(in.path());
        ASSERT_TRUE(loaded) << loaded.Description();
        const rzxml::Element dish = rzxml::Element(loaded.root).child(u"dish");
        ASSERT_TRUE(dish);
        EXPECT_EQ(dish.text_utf16(), c.body);
        EXPECT_EQ(dish.attribute(u"price").value_utf16(), u"\u20AC5");
        EXPECT_EQ(dish.attribute(u"name").value_utf16(), u"cr\u00E8me br\u00FBl\u00E9e");
        rzxml::SaveOptions options;
        options.encoding = c.encoding;
        options.declaration = true;
        const rzxml::Result saved = rzxml::Element(loaded.root).SaveFile(out.path(), options);
        ASSERT_TRUE(saved) << saved.description;
        EXPECT_EQ(out.Read(), c.file);
    }
}

#if defined(RZXML_TEST_ICONV)
// glibc's iconv over one input; false when it refuses it.
bool Iconv(const char* to, const char* from, const std::string& in, std::string* out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // A missing converter is a fault of the setup and not a refused character, so it is
        // recorded as a test failure as well. Callers rule it out beforehand with WhyNoIconvFor.
        ADD_FAILURE() << "iconv_open " << from << " to " << to;
        return false;
    }
    // iconv takes a pointer to non-const input, hence the copy.
    std::string input = in;
    char buffer[64];
    char* inPtr = &input[0];
    std::size_t inLeft = input.size();
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Closed before the result is looked at, so the refusing path releases the descriptor too.
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1)) return false;
    out->assign(buffer, static_cast<std::size_t>(outPtr - buffer));
    return true;
}

// Why iconv cannot be the reference for these encodings here; empty when it
// can. A cross toolchain's C library, as the aarch64 build runs it under
// qemu, comes without the converter modules (gconv) of the encodings.
std::string WhyNoIconvFor(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const iconv_t cd = iconv_open("UTF-16LE", name);
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            return std::string("this C library's iconv has no converter for ") + name + ": " + std::strerror(errno);
        }
        iconv_close(cd);
    }
    return "";
}
#endif

TEST(HppEncoding, SingleByteDecodingMatchesIconvForEveryByte) {
#if !defined(RZXML_TEST_ICONV)
    GTEST_SKIP() << "no <iconv.h>";
#else
    // The library and iconv are given separate names, since windows-1252 is called CP1252 on
    // iconv's side.
    struct Table {
        const char* declared;
        const char* iconvName;
        Encoding encoding;
    };
    const std::string noIconv = WhyNoIconvFor({"ISO-8859-1", "CP1252", "ASCII"});
    if (!noIconv.empty()) GTEST_SKIP() << noIconv;
    for (const Table& table :
         {Table{"ISO-8859-1", "ISO-8859-1", Encoding::Latin1}, Table{"windows-1252", "CP1252", Encoding::Windows1252},
          Table{"US-ASCII", "ASCII", Encoding::Ascii}}) {
        const std::string head = Declared(table.declared, "");
        // Zero is left out because it is refused for another reason, HoldsNul, and is checked
        // after the loop.
        for (int value = 1; value < 256; ++value) {
            const std::string byte(1, static_cast<char>(value));
            std::string expected;
            // Bytes that iconv refuses, such as those from 0x80 up in ASCII, must be refused by
            // the library too, so both sets of defined bytes have to agree.
            const bool defined = Iconv("UTF-16LE", table.iconvName, byte, &expected);
            std::u16string text;
            rzxml::Result error;
            // DecodeDocument decodes without parsing, so bytes such as '<' or control characters
            // can follow the declaration here. The tested byte is the last one, which makes
            // text.back() its decoded character.
            const bool decoded = rzxml::DecodeDocument(head + byte, &text, &error);
            EXPECT_EQ(decoded, defined) << table.declared << " byte " << value;
            if (defined && decoded) {
                ASSERT_EQ(expected.size(), 2u);
                // Puts the two little-endian bytes together: AC 20 gives 0x20AC. The casts to
                // unsigned char keep bytes from 0x80 up from being sign-extended into the high
                // half.
                const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(expected[0]) |
                                                            static_cast<unsigned char>(expected[1]) << 8);
                EXPECT_EQ(text.back(), unit) << table.declared << " byte " << value;
            } else if (!decoded) {
                // The declaration fills the bytes before it, so the refused byte stands at exactly
                // head.size().
                EXPECT_EQ(error.offset, head.size());
                EXPECT_EQ(error.status, Status::BadEncoding);
            }
        }
        std::u16string text;
        rzxml::Result nul;
        EXPECT_FALSE(rzxml::DecodeDocument(head + "\0"s, &text, &nul));
        EXPECT_EQ(nul.status, Status::HoldsNul);
    }
#endif
}

// Covers the opposite direction: a character iconv can convert must give the same bytes, and one
// it refuses must become a reference. Markup characters are compared as well, so AppendEncoded
// must pass '&' and '<' through unescaped.
TEST(HppEncoding, SingleByteEncodingMatchesIconvForEveryBmpCharacter) {
#if !defined(RZXML_TEST_ICONV)
    GTEST_SKIP() << "no <iconv.h>";
#else
    struct Table {
        const char* iconvName;
        Encoding encoding;
    };
    const std::string noIconv = WhyNoIconvFor({"ISO-8859-1", "CP1252", "ASCII"});
    if (!noIconv.empty()) GTEST_SKIP() << noIconv;
    for (const Table& table : {Table{"ISO-8859-1", Encoding::Latin1}, Table{"CP1252", Encoding::Windows1252},
                               Table{"ASCII", Encoding::Ascii}}) {
        std::size_t mismatches = 0;
        for (char32_t code = 1; code < 0x10000; ++code) {
            // Surrogates are not characters on their own, so iconv offers nothing to compare with.
            // The reference test above covers an unpaired one.
            if (code >= 0xD800 && code <= 0xDFFF) continue;
            const char16_t unit = static_cast<char16_t>(code);
            const std::string utf16le{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
            std::string expected;
            if (!Iconv(table.iconvName, "UTF-16LE", utf16le, &expected)) {
                char reference[16];
                // The longest reference here, such as &#xFFFF;, has 8 characters and fits the
                // buffer with its terminator.
                std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(code));
                expected = reference;
            }
            std::string bytes;
            rzxml::AppendEncoded(std::u16string(1, unit), table.encoding, &bytes);
            // Every mismatch is counted but just the first five are printed, so a broken table
            // does not flood the log with thousands of lines.
            if (bytes != expected && ++mismatches <= 5) {
                ADD_FAILURE() << table.iconvName << " U+" << std::hex << static_cast<unsigned>(code) << ": " << bytes
                              << " where iconv gives " << expected;
            }
        }
        EXPECT_EQ(mismatches, 0u) << table.iconvName;
    }
#endif
}

// Offsets here count UTF-16 units of the refused pattern, condition or sort key, while a surrogate
// pair is one column.
TEST(HppEncoding, SelectRefusalsHaveTheirColumn) {
    rzxml::Document shop;
    ASSERT_TRUE(shop.Parse(u"<shop><item name='tea'/></shop>"));
    struct Case {
        std::u16string pattern;
        std::u16string condition;
        std::u16string sortKey;
        std::size_t offset;
        std::size_t column;
    };
    // In the third case the refusal stands at the '=' before the unquoted value: 7 units, a pair
    // of 2 and ".value" of 6 make offset 15. The pair counts once, so 14 columns precede it and
    // the column is 15, not 16.
    const std::vector<Case> cases = {
        {u"it'em", u"", u"", 2, 3},
        {u"item", u"attrib.name.value='tea' junk", u"", 23, 24},
        {u"item", u"attrib.\U0001F600.value=tea", u"", 15, 15},  // the pair before is one column
        {u"item", u"", u"na me", 2, 3},
    };
    for (const Case& c : cases) {
        rzxml::SelectOptions options;
        options.recursive = true;
        options.condition = c.condition;
        options.sortKey = c.sortKey;
        const rzxml::ElementSelection selection = shop.Select(c.pattern, options);
        EXPECT_FALSE(selection) << rzxml::Utf16ToUtf8(c.condition);
        EXPECT_EQ(selection.offset, c.offset) << selection.Description();
        EXPECT_EQ(selection.line, 1u) << selection.Description();
        EXPECT_EQ(selection.column, c.column) << selection.Description();
    }
    rzxml::SelectOptions all;
    all.recursive = true;
    const rzxml::ElementSelection list = shop.Select(u"item", all);
    ASSERT_TRUE(list);
    // Refine takes a selection that succeeded and must report a bad condition in the same way. The
    // condition is plain ASCII on one line, so the column is simply the offset plus one.
    const rzxml::ElementSelection refined = shop.Refine(list, u"attrib.name.value=tea");
    EXPECT_EQ(refined.status, Status::BadCondition);
    EXPECT_EQ(refined.column, refined.offset + 1);
    EXPECT_EQ(refined.line, 1u);
}

}  // namespace
