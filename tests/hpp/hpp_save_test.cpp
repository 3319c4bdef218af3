// rzxml.hpp's saving: the streamed SaveFile writes exactly the library's
// text, the options (indent, declaration, byte order mark) write what they
// say and read back to the same tree, and paths may be std::filesystem::path.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "rzxml.hpp"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace std::string_literals;

class HppSave : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder this test made itself: the C++17 and C++20 builds run
        // the same test at the same time (ctest -j), and a name that is
        // only the test's (with gtest's seed, the clock's milliseconds)
        // let one remove the other's folder and files in mid-save.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (int attempt = 0; attempt < 1000; ++attempt) {
            folder_ = std::filesystem::temp_directory_path() / ("rzxml-save-" + name + "-" + std::to_string(attempt));
            std::error_code error;
            made_ = std::filesystem::create_directory(folder_, error);
            if (made_) return;
            ASSERT_FALSE(error) << folder_ << ": " << error.message();
        }
        FAIL() << "no free folder name for " << name;
    }
    void TearDown() override {
        if (made_) std::filesystem::remove_all(folder_);
    }
    std::string Read(const std::filesystem::path& path) {
        std::string bytes;
        EXPECT_TRUE(rzxml::ReadFile(path.c_str(), &bytes));
        return bytes;
    }
    // The names in the folder, sorted.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::filesystem::path folder_;
    bool made_ = false;  // folder_ is this test's own, to remove
};

#if !defined(_WIN32)
// Runs body in a child process and gives its exit status (-1 when it did
// not exit by itself), so that a test may change what cannot be changed
// back: the user, the limits of the process.
int InChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A save that fails, whatever the reason, leaves the old file byte for
// byte as it was and no temporary in the folder: a text the library
// measures as too long (found after the first child is already written
// out), a folder the process may not write, and a disk that fills up.
TEST_F(HppSave, AFailedSaveLeavesTheOldFileAsItWas) {
    const rzxml::Library library = rzxml::Library::Linked();
    // b has an end tag: its name's claimed length counts twice, past what
    // 32-bit positions hold.
    std::u16string text = u"<r><a>" + std::u16string(200000, u'x') + u"</a><b></b></r>";
    rzxml::ParseResult document = library.Parse(text);
    ASSERT_TRUE(document);
    const std::filesystem::path path = folder_ / "old.xml";
    const std::string old = "<old>kept</old>";
    struct Case {
        const char* what;
        std::function<int()> save;  // 0 when the save failed as it should
    };
    const auto saveFails = [&](rzxml::Status status) {
        const rzxml::Result saved = rzxml::Element(document.root).SaveFile(path);
        return !saved && saved.status == status ? 0 : 1;
    };
    const std::vector<Case> cases = {
        {"too long",
         [&] {
             RZXMLTag* tag = document.root->children[1]->tag;
             const int32_t real = tag->nameLength;
             tag->nameLength = 0x7FFFFFF0;  // only the measure reads it
             const int failed = saveFails(rzxml::Status::TooLarge);
             tag->nameLength = real;
             return failed;
         }},
        {"a folder without write permission",
         [&] {
             std::filesystem::permissions(
                 folder_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                              std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
             const int failed = InChild([&] {
                 if (geteuid() == 0 && setuid(65534) != 0) return 2;  // root writes anywhere
                 return saveFails(rzxml::Status::WriteError);
             });
             std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
             return failed;
         }},
        {"a full disk", [&] {
             return InChild([&] {
                 signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
                 const rlimit limit{65536, 65536};
                 if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
                 return saveFails(rzxml::Status::WriteError);
             });
         }}};
    for (const Case& c : cases) {
        ASSERT_TRUE(rzxml::WriteFile(path.c_str(), old));
        EXPECT_EQ(c.save(), 0) << c.what;
        EXPECT_EQ(Read(path), old) << c.what;
        EXPECT_EQ(Names(), std::vector<std::string>{"old.xml"}) << c.what;
    }
}

// A save replaces a regular file whole, with the old file's permission
// bits; a new file gets what the umask allows; a symbolic link stays a
// link to the file that now holds the text; a device is written in place.
TEST_F(HppSave, ASaveReplacesWhatTheFileWasAndNothingElse) {
    const rzxml::Library library = rzxml::Library::Linked();
    rzxml::ParseResult document = library.Parse(u"<r><a/></r>");
    ASSERT_TRUE(document);
    const std::filesystem::path path = folder_ / "out.xml";
    const mode_t mask = umask(022);
    umask(mask);
    ASSERT_TRUE(rzxml::Element(document.root).SaveFile(path));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    ASSERT_TRUE(rzxml::Element(document.root).SaveFile(path));
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(Read(path), "<r><a/></r>");

    const std::filesystem::path link = folder_ / "link.xml";
    std::filesystem::create_symlink("out.xml", link);
    rzxml::ParseResult other = library.Parse(u"<s/>");
    ASSERT_TRUE(rzxml::Element(other.root).SaveFile(link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Read(path), "<s/>");
    EXPECT_EQ(Names(), (std::vector<std::string>{"link.xml", "out.xml"}));

    ASSERT_TRUE(rzxml::Element(document.root).SaveFile("/dev/null"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}
#endif

TEST_F(HppSave, SaveFileWritesTheLibrarysTextWhateverTheRoot) {
    const rzxml::Library library = rzxml::Library::Linked();
    // Many children (written through the reused buffer, several times
    // over), a root with body text, a self-closing root, a tagless root.
    std::u16string many = u"<list>";
    for (int i = 0; i < 20000; ++i)
        many += u"<i n='" + rzxml::Utf8ToUtf16(std::to_string(i)) + u"'>caf\u00E9 &amp;</i>";
    many += u"</list>";
    const std::vector<std::u16string> documents = {many, u"<r>text &lt;<a/>more</r>", u"<r/>", u"<r><a/><b/></r>"};
    for (const std::u16string& text : documents) {
        rzxml::ParseResult document = library.Parse(text);
        ASSERT_TRUE(document);
        const std::filesystem::path path = folder_ / "out.xml";
        RZXMLElement* root = document.root.get();
        RZXMLTag* const tag = root->tag;
        RZXMLElement** const children = root->children;
        const int32_t childCount = root->childCount;
        const rzxml::Result saved = rzxml::Element(document.root).SaveFile(path);
        ASSERT_TRUE(saved) << saved.Description();
        EXPECT_EQ(Read(path), rzxml::Utf16ToUtf8(rzxml::detail::ToText(document.root).value()));
        // The root's body text is escaped by the library with its tag and
        // children hidden for a moment: both are back afterwards.
        EXPECT_EQ(root->tag, tag);
        EXPECT_EQ(root->children, children);
        EXPECT_EQ(root->childCount, childCount);
        // The text in memory is the file's, though the file was written in pieces.
        EXPECT_EQ(rzxml::Element(document.root).ToText(), Read(path));
    }
    rzxml::ElementPtr tagless = library.NewElement();
    ASSERT_TRUE(rzxml::Element(tagless).append_child("a"));
    ASSERT_TRUE(rzxml::Element(tagless).set_text("t&"));
    ASSERT_TRUE(rzxml::Element(tagless).SaveFile(folder_ / "tagless.xml"));
    EXPECT_EQ(Read(folder_ / "tagless.xml"), "t&amp;<a/>");
}

// The streamed SaveFile sizes each child's room by a bound taken from the
// lengths of its strings (6 units for each unit of a value or body text,
// both tags' markup), else, above kBoundedPieceUnits, by the exact length.
// Texts that escape every unit, self-closing and other emptyElement values,
// children without a tag, and a child too long for a bound all come out as
// the library writes them; the bound is never below the exact length.
TEST_F(HppSave, SaveFileBoundsEachChildsRoomFromItsStrings) {
    const rzxml::Library library = rzxml::Library::Linked();
    const std::u16string quotes(200000, u'"');  // a bound of 1.2M units: measured exactly
    struct Case {
        const char* what;
        std::u16string skeleton;
        std::u16string fill;   // every body text and value below the root becomes this
        int32_t emptyElement;  // then set on every tag below the root; -1: left as read
    };
    std::u16string deep = u"<r>";
    for (int i = 0; i < 3000; ++i) deep += u"<d k=''>";
    for (int i = 0; i < 3000; ++i) deep += u"</d>";
    deep += u"</r>";
    const std::vector<Case> cases = {
        {"every unit escaped", u"<r><a v='' w=''>t</a><b/></r>", u"'\"&<>'\"&<>", -1},
        {"self-closing with content", u"<r><a x=''><b>t</b>t</a><c/></r>", u"&\"", 1},
        {"neither 0 nor 1", u"<r><a x=''>t</a><b><c/></b></r>", u"'<", 2},
        {"a child too long for a bound", u"<r><a>t</a><b q=''/></r>", quotes, -1},
        {"deep", deep, u"&<", -1},
    };
    for (const Case& c : cases) {
        rzxml::ParseResult parsed = library.Parse(c.skeleton);
        ASSERT_TRUE(parsed) << c.what;
        for (const rzxml::Element handle : rzxml::Element(parsed.root).descendants()) {
            RZXMLElement* element = handle.get();
            element->SetBodyText(c.fill.c_str());
            for (const rzxml::Attribute attribute : handle.attributes()) attribute.get()->SetValue(c.fill.c_str());
            if (c.emptyElement >= 0) element->tag->emptyElement = c.emptyElement;
        }
        // The first child without a tag: its body text and children, no markup.
        RZXMLElement* first = parsed.root->children[0];
        rzxml::TagPtr tag = library.Own(first->tag);
        first->tag = nullptr;
        for (int pass = 0; pass < 2; ++pass) {
            for (const rzxml::Element handle : rzxml::Element(parsed.root).children()) {
                RZXMLElement* child = handle.get();
                const std::uint64_t limit = rzxml::detail::kBoundedPieceUnits;
                const std::uint64_t bound = rzxml::detail::SerializedBound(child, limit);
                const auto exact = static_cast<std::uint64_t>(child->GetSerializedLength());
                EXPECT_TRUE(bound >= exact || (bound == limit + 1 && exact > limit / 6)) << c.what;
            }
            const std::filesystem::path path = folder_ / "out.xml";
            rzxml::Result error;
            rzxml::SaveOptions exact;
            exact.exact = true;  // self-closing elements with content as they are
            error = rzxml::Element(parsed.root).SaveFile(path, exact);
            ASSERT_TRUE(error) << error.Description();
            EXPECT_EQ(Read(path), rzxml::Utf16ToUtf8(rzxml::detail::ToText(parsed.root).value()))
                << c.what << " pass " << pass;
            if (pass == 0) first->tag = tag.release();  // and again with its tag
        }
    }
    // Past the limit, or past kBoundElements elements, the walk stops and
    // answers one more than the limit.
    rzxml::ParseResult big = library.Parse(u"<a>" + std::u16string(1000, u'x') + u"<b/></a>");
    ASSERT_TRUE(big);
    EXPECT_EQ(rzxml::detail::SerializedBound(big.root.get(), 1000), 1001u);
    EXPECT_EQ(rzxml::detail::SerializedBound(big.root.get(), 100000), 6000u + 6 + 2 + 6 + 2);
    std::u16string many = u"<r>";
    for (std::size_t i = 0; i < rzxml::detail::kBoundElements; ++i) many += u"<i/>";
    many += u"</r>";
    rzxml::ParseResult wide = library.Parse(many);
    ASSERT_TRUE(wide);
    EXPECT_EQ(rzxml::detail::SerializedBound(wide.root.get(), 100000), 100001u);  // one element too many
    EXPECT_EQ(rzxml::detail::SerializedBound(wide.root->children[0], 100000), 8u);
}

// A self-closing element that holds a body text or children is written
// with an end tag, so that what is saved reads back as the same tree (a
// parse's CDATA element above all); exact writes the library's text, where
// the content goes to the enclosing element. Each writer puts the flags
// back as they were.
TEST_F(HppSave, SelfClosingElementsWithContentGetAnEndTag) {
    const rzxml::Library library = rzxml::Library::Linked();
    rzxml::ParseResult cdata = library.Parse(u"<r><![CDATA[a<b]]><c/></r>");
    ASSERT_TRUE(cdata);
    ASSERT_EQ(cdata.root->children[0]->tag->emptyElement, 1);
    rzxml::ParseResult nested = library.Parse(u"<r><a><b/>t</a></r>");
    ASSERT_TRUE(nested);
    nested.root->children[0]->tag->emptyElement = 1;
    rzxml::SaveOptions defaults, exact, indent, indentExact;
    exact.exact = indentExact.exact = true;
    indent.indent = indentExact.indent = 1;
    struct Case {
        const char* what;
        RZXMLElement* root;
        rzxml::SaveOptions options;
        std::u16string text;
    };
    const std::vector<Case> cases = {
        {"CDATA", cdata.root.get(), defaults, u"<r><CDATA>a&lt;b</CDATA><c/></r>"},
        {"CDATA exact", cdata.root.get(), exact, u"<r><CDATA/>a&lt;b<c/></r>"},
        {"CDATA indented", cdata.root.get(), indent, u"<r>\n <CDATA>a&lt;b</CDATA>\n <c/>\n</r>"},
        {"CDATA indented exact", cdata.root.get(), indentExact, u"<r>\n <CDATA/>a&lt;b\n <c/>\n</r>"},
        {"children", nested.root.get(), defaults, u"<r><a>t<b/></a></r>"},
        {"children exact", nested.root.get(), exact, u"<r><a/>t<b/></r>"},
        {"children indented", nested.root.get(), indent, u"<r>\n <a>t\n  <b/>\n </a>\n</r>"},
        {"children indented exact", nested.root.get(), indentExact, u"<r>\n <a/>t\n  <b/>\n</r>"},
    };
    for (const Case& c : cases) {
        rzxml::Result error;
        EXPECT_EQ(rzxml::Element(c.root).ToTextUtf16(c.options, &error), c.text)
            << c.what << ": " << error.Description();
        EXPECT_EQ(c.root->children[0]->tag->emptyElement, 1) << c.what;
        const std::filesystem::path path = folder_ / "out.xml";
        error = rzxml::Element(c.root).SaveFile(path, c.options);
        ASSERT_TRUE(error) << c.what << ": " << error.Description();
        EXPECT_EQ(Read(path), rzxml::Utf16ToUtf8(c.text)) << c.what;
        EXPECT_EQ(c.root->children[0]->tag->emptyElement, 1) << c.what;
    }
    // Read back, the CDATA element holds its text and the root none.
    const std::filesystem::path path = folder_ / "cdata.xml";
    ASSERT_TRUE(rzxml::Element(cdata.root).SaveFile(path));
    const rzxml::ParseResult again = library.LoadFile(path);
    ASSERT_TRUE(again) << again.Description();
    EXPECT_EQ(rzxml::Element(again.root).text(), "");
    ASSERT_EQ(again.root->childCount, 2);
    EXPECT_EQ(rzxml::Element(again.root).first_child().name(), "CDATA");
    EXPECT_EQ(rzxml::Element(again.root).first_child().text(), "a<b");
}

// A tree a host damaged by writing public members so that they point at
// live elements of the tree: its links are restored on leaving, so that
// the tree can be released.
class DamagedTree {
public:
    explicit DamagedTree(const rzxml::Library& library)
        : parsed_(library.Parse(u"<r><e><x><y/></x><z/></e><s><t/><u/></s><w/></r>")) {
        std::vector<RZXMLElement*> elements = {parsed_.root.get()};
        for (const rzxml::Element element : rzxml::Element(parsed_.root).descendants())
            elements.push_back(element.get());
        for (RZXMLElement* element : elements) {
            saved_.push_back({element, element->parent, element->children, element->childCount, {}});
            if (element->children != nullptr)
                saved_.back().slots.assign(element->children, element->children + element->childCount);
        }
    }
    DamagedTree(const DamagedTree&) = delete;
    DamagedTree& operator=(const DamagedTree&) = delete;
    ~DamagedTree() {
        for (const Links& links : saved_) {
            links.element->parent = links.parent;
            links.element->children = links.children;
            links.element->childCount = links.childCount;
            std::copy(links.slots.begin(), links.slots.end(), links.element->children);
        }
    }
    bool Parsed() const { return static_cast<bool>(parsed_); }
    RZXMLElement* root() { return parsed_.root.get(); }
    // The element at a path of child indexes from the root.
    RZXMLElement* At(std::initializer_list<int> path) {
        RZXMLElement* at = root();
        for (int index : path) at = at->children[index];
        return at;
    }
    RZXMLElement* rootSlot[1] = {nullptr};  // an array a damage may give an element

private:
    struct Links {
        RZXMLElement* element;
        RZXMLElement* parent;
        RZXMLElement** children;
        int32_t childCount;
        std::vector<RZXMLElement*> slots;  // what the array held
    };
    rzxml::ParseResult parsed_;
    std::vector<Links> saved_;
};

// Each way a host can damage a tree by writing public members that point
// at live elements of it, against each writer of the layer: the writer
// refuses the tree (InvalidArgument, and no file) where the library would
// write past what was measured or walk for ever, and writes it where the
// damage is harmless. Under the address sanitizer the first two rows were
// writes past the buffer (Outline, SaveFile) before the check.
TEST_F(HppSave, EveryWriterRefusesATreeWhoseLinksDisagree) {
    const rzxml::Library library = rzxml::Library::Linked();
    struct Damage {
        const char* what;
        std::function<void(DamagedTree&)> damage;
        bool refusedByWriters;
        bool refusedByOutline;  // the outline climbs the parent links above the root too
    };
    const std::vector<Damage> damages = {
        {"a parent link to a later sibling of the parent",
         [](DamagedTree& t) {
             t.At({0, 0})->parent = t.At({1});
         },
         true, true},
        {"a slot repeated in an array", [](DamagedTree& t) { t.At({1})->children[1] = t.At({1})->children[0]; }, true,
         true},
        {"a parent link to an earlier sibling",
         [](DamagedTree& t) {
             t.At({0, 1})->parent = t.At({0, 0});
         },
         true, true},
        {"a parent link to nothing",
         [](DamagedTree& t) {
             t.At({0, 0})->parent = nullptr;
         },
         true, true},
        {"a slot holding an element of another array",
         [](DamagedTree& t) {
             t.At({1})->children[1] = t.At({0, 1});
         },
         true, true},
        {"a slot holding an ancestor",
         [](DamagedTree& t) {
             t.At({0, 0})->children[0] = t.At({0});
         },
         true, true},
        {"a slot holding the root, linked back",
         [](DamagedTree& t) {
             RZXMLElement* y = t.At({0, 0, 0});
             t.rootSlot[0] = t.root();
             y->children = t.rootSlot;
             y->childCount = 1;
             t.root()->parent = y;
         },
         true, true},
        {"childCount below the array's size", [](DamagedTree& t) { t.At({1})->childCount = 1; }, false, false},
        {"the root's parent link into its subtree",
         [](DamagedTree& t) {
             t.root()->parent = t.At({0, 0, 0});
         },
         false, true},
    };
    struct Writer {
        const char* what;
        std::function<bool(RZXMLElement*, rzxml::Result*)> write;
        bool outline;
    };
    const std::filesystem::path path = folder_ / "out.xml";
    rzxml::SaveOptions indent;
    indent.indent = 2;
    const std::vector<Writer> writers = {
        {"Outline", [](RZXMLElement* r, rzxml::Result* e) { return !rzxml::detail::Outline(r, e).empty(); }, true},
        {"OutlineLength", [](RZXMLElement* r, rzxml::Result*) { return rzxml::detail::OutlineLength(r) != 0; }, true},
        {"ToText", [](RZXMLElement* r, rzxml::Result* e) { return rzxml::detail::ToText(r, e).has_value(); }, false},
        {"Element::ToText",
         [](RZXMLElement* r, rzxml::Result* e) { return rzxml::Element(r).ToText({}, e).has_value(); }, false},
        {"Element::ToTextUtf16",
         [](RZXMLElement* r, rzxml::Result* e) { return rzxml::Element(r).ToTextUtf16({}, e).has_value(); }, false},
        {"Element::ToTextUtf16 indented",
         [&](RZXMLElement* r, rzxml::Result* e) { return rzxml::Element(r).ToTextUtf16(indent, e).has_value(); },
         false},
        {"IndentedText",
         [](RZXMLElement* r, rzxml::Result* e) { return rzxml::detail::IndentedText(r, 1, e).has_value(); }, false},
        {"Element::SaveFile",
         [&](RZXMLElement* r, rzxml::Result* e) { return static_cast<bool>(*e = rzxml::Element(r).SaveFile(path)); },
         false},
        {"Element::SaveFile indented",
         [&](RZXMLElement* r, rzxml::Result* e) {
             return static_cast<bool>(*e = rzxml::Element(r).SaveFile(path, indent));
         },
         false},
    };
    for (const Damage& damage : damages) {
        for (const Writer& writer : writers) {
            DamagedTree tree(library);
            ASSERT_TRUE(tree.Parsed());
            damage.damage(tree);
            rzxml::Result error;
            const bool refused = writer.outline ? damage.refusedByOutline : damage.refusedByWriters;
            const std::string what = std::string(damage.what) + ", " + writer.what;
            EXPECT_EQ(writer.write(tree.root(), &error), !refused) << what;
            if (refused && writer.what != std::string("OutlineLength") && writer.what != std::string("ToBytes")) {
                EXPECT_EQ(error.status, rzxml::Status::InvalidArgument) << what;
                EXPECT_EQ(error.description, "the tree's parent links and child arrays disagree") << what;
                EXPECT_EQ(error.offset, rzxml::kNoOffset) << what;
            }
            if (refused) {
                EXPECT_TRUE(Names().empty()) << what;
            }
            std::filesystem::remove(path);
        }
    }
}

// The UTF-8 output behind SaveFile: bytes and texts of every size, from a
// few units to more than its whole buffer, with pairs and three-byte
// characters at the edges of its pieces and of its flushes, come out in
// order, as AppendUtf8 converts them.
TEST_F(HppSave, Utf8OutputWritesWhatItIsGivenAcrossItsBuffer) {
    using rzxml::detail::Utf8Output;
    const std::size_t piece = rzxml::detail::kUtf8Piece;
    auto text = [](std::size_t size, std::size_t pairAt) {
        std::u16string made;
        for (std::size_t i = 0; i < size; ++i) made += i % 7 == 3 ? u'\u20AC' : i % 5 == 1 ? u'\u00E9' : u'x';
        if (pairAt + 1 < size) made[pairAt] = 0xD83D, made[pairAt + 1] = 0xDE00;
        return made;
    };
    const std::vector<std::u16string> texts = {u"",
                                               u"<a>",
                                               text(piece + 1, piece - 1),
                                               text(Utf8Output::kWriteBytes / 3, piece),
                                               text(Utf8Output::kWriteBytes + 5, 2 * piece - 1),
                                               text(17, 15)};
    const std::vector<std::string> bytes = {"", "\xEF\xBB\xBF", std::string(Utf8Output::kWriteBytes - 2, 'b'),
                                            std::string(2 * Utf8Output::kWriteBytes, 'c')};
    for (std::size_t first = 0; first < texts.size(); ++first) {
        const std::filesystem::path path = folder_ / "out.xml";
        std::string expected;
        {
            rzxml::Result error;
            rzxml::detail::FileWriter file(rzxml::detail::PathName(path).c_str(), &error);
            Utf8Output out(&file);
            for (std::size_t k = 0; k < texts.size() + bytes.size(); ++k) {
                const std::size_t pick = (first + k) % (texts.size() + bytes.size());
                if (pick < texts.size()) {
                    ASSERT_TRUE(out.Put(std::u16string_view(texts[pick])));
                    rzxml::AppendUtf8(texts[pick], &expected);
                } else {
                    ASSERT_TRUE(out.Put(std::string_view(bytes[pick - texts.size()])));
                    expected += bytes[pick - texts.size()];
                }
            }
            ASSERT_TRUE(out.Flush());
            ASSERT_TRUE(file.Close()) << error.Description();
        }
        ASSERT_EQ(Read(path), expected) << "starting with " << first;
    }
}

TEST_F(HppSave, OptionsWriteWhatTheySayAndReadBack) {
    const rzxml::Library library = rzxml::Library::Linked();
    rzxml::ParseResult document = library.Parse(u"<shop><item id='1'>tea</item><group><item/></group></shop>");
    ASSERT_TRUE(document);
    const std::u16string indented = u"<shop>\n  <item id='1'>tea</item>\n  <group>\n    <item/>\n  </group>\n</shop>";
    struct Case {
        const char* name;
        rzxml::SaveOptions options;
        std::string bytes;
    };
    rzxml::SaveOptions indent;
    indent.indent = 2;
    rzxml::SaveOptions declared;
    declared.declaration = true;
    rzxml::SaveOptions utf16;
    utf16.encoding = rzxml::Encoding::Utf16LE;
    rzxml::SaveOptions utf16Bare = utf16;
    utf16Bare.byteOrderMark = false;
    rzxml::SaveOptions utf8Marked;
    utf8Marked.byteOrderMark = true;
    const std::string bare = rzxml::Utf16ToUtf8(rzxml::detail::ToText(document.root).value());
    std::string bare16;
    rzxml::AppendUtf16LE(rzxml::Utf8ToUtf16(bare), &bare16);
    const std::vector<Case> cases = {
        {"indent", indent, rzxml::Utf16ToUtf8(indented)},
        {"declaration", declared, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + bare},
        {"UTF-16 has a byte order mark", utf16, "\xFF\xFE"s + bare16},
        {"unless told not to", utf16Bare, bare16},
        {"UTF-8 with one", utf8Marked, "\xEF\xBB\xBF" + bare},
    };
    for (const Case& c : cases) {
        const std::filesystem::path path = folder_ / "out.xml";
        rzxml::Result error = rzxml::Element(document.root).SaveFile(path, c.options);
        ASSERT_TRUE(error) << c.name << ": " << error.Description();
        EXPECT_EQ(Read(path), c.bytes) << c.name;
        if (!c.options.byteOrderMark.value_or(true)) continue;  // unmarked UTF-16 is not read back
        const rzxml::ParseResult again = library.LoadFile(path);
        ASSERT_TRUE(again) << c.name << ": " << again.Description();
        EXPECT_EQ(rzxml::detail::ToText(again.root), rzxml::detail::ToText(document.root)) << c.name;
    }
    EXPECT_EQ(rzxml::Element(document.root).ToTextUtf16(indent), indented);
    rzxml::Result error = rzxml::Element(document.root).SaveFile(folder_ / "no-folder" / "out.xml", indent);
    EXPECT_FALSE(error);
    EXPECT_EQ(error.status, rzxml::Status::WriteError);
}

// A name outside ASCII, as a std::filesystem::path and as UTF-8: on
// Windows both reach the system as UTF-16.
TEST_F(HppSave, NamesOutsideAsciiSaveAndLoad) {
    const rzxml::Library library = rzxml::Library::Linked();
    const rzxml::ParseResult document = library.Parse(u"<shop><item name='caf\u00E9'/></shop>");
    ASSERT_TRUE(document);
    // From UTF-16, which every level takes (u8path is deprecated in C++20).
    const std::filesystem::path path = folder_ / std::filesystem::path(u"caf\u00E9 \u65E5.xml");
    ASSERT_TRUE(rzxml::Element(document.root).SaveFile(path));
    EXPECT_TRUE(std::filesystem::exists(path));
    const auto u8 = path.u8string();  // std::u8string from C++20 on
    const std::string utf8(u8.begin(), u8.end());
    for (const rzxml::ParseResult& again : {library.LoadFile(path), library.LoadFile(utf8.c_str())}) {
        ASSERT_TRUE(again) << again.Description();
        EXPECT_EQ(rzxml::detail::ToText(again.root), rzxml::detail::ToText(document.root));
    }
}

}  // namespace
