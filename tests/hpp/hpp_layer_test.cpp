// rzxml.hpp over the model alone: the function table, owning handles,
// ranges, outline sizing and the UTF conversions.
#include <gtest/gtest.h>

#include <pthread.h>
#include <string>
#include <vector>

#include "model/length_limits.h"
#include "rzxml.hpp"
#include "support/failing_allocator.h"
#include "support/tree_check.h"

namespace {

// The layer's limits are the library's, restated for hosts that cannot see
// the library's own headers.
static_assert(rzxml::kMaxTextUnits == static_cast<std::size_t>(rzxml::kMaxReadLength),
              "rzxml.hpp's longest text is what the readers take");
// Both checks run at compile time, so a limit changed on one side only stops the build before a
// test runs.
static_assert(rzxml::kMaxOutputUnits == rzxml::kMaxOutputPosition,
              "rzxml.hpp's output limit is where the writers stop");

using namespace std::string_literals;
using rzxml_test::AddChild;
using rzxml_test::MakeElement;

// The linked table holds the addresses of the functions built into this program, so a plain
// address comparison proves the slot was filled from them.
TEST(HppLibrary, LinkedTableIsCompleteAndServesTheVersion) {
    const rzxml::Library library = rzxml::Library::Linked();
    EXPECT_TRUE(library.Valid());
    EXPECT_TRUE(library.CheckVersion());
    EXPECT_EQ(library.api().CreateRZXMLElement, &CreateRZXMLElement);
}

TEST(HppLibrary, OpensTheSharedObjectAtRunTime) {
    rzxml::Result error;
    const rzxml::Library library = rzxml::Library::Open(RZXML_LIBRARY_PATH, &error);
    ASSERT_TRUE(library.Valid()) << error.Description();
    // A successful open leaves a Result that converts to true; the failing opens in the next test
    // are told apart by its status and description.
    EXPECT_TRUE(error);
    EXPECT_TRUE(library.CheckVersion());
    EXPECT_NE(library.api().CreateRZXMLElement, &CreateRZXMLElement);  // the .so's own copy
    rzxml::ElementPtr element = library.NewElement();
    ASSERT_TRUE(element);
    EXPECT_EQ(element->GetChildCount(), 0);
}

TEST(HppLibrary, OpenReportsWhyItFailed) {
    rzxml::Result error;
    const rzxml::Library missing = rzxml::Library::Open("/nonexistent/librzxml.so", &error);
    EXPECT_FALSE(missing.Valid());
    // A library that failed to open still answers CheckVersion, with false, so a caller need not
    // test Valid first.
    EXPECT_FALSE(missing.CheckVersion());
    EXPECT_EQ(error.status, rzxml::Status::LibraryError);
    EXPECT_NE(error.description.find("/nonexistent/librzxml.so"), std::string::npos) << error.Description();
#if defined(_WIN32)
    // This needs a library that the system can load but that lacks the exports, so the failure
    // comes from the symbol lookup and not from the load.
    const std::string otherLibrary = "kernel32.dll";
#else
    const std::string otherLibrary = "libm.so.6";
#endif
    const rzxml::Library notOurs = rzxml::Library::Open(otherLibrary.c_str(), &error);
    EXPECT_FALSE(notOurs.Valid());
    EXPECT_EQ(error.status, rzxml::Status::LibraryError);
    // The message names the export that was not found, after the library name just as it was
    // passed to Open.
    EXPECT_EQ(error.description, otherLibrary + " has no export CheckVersion");
}

#if defined(_WIN32)
TEST(HppLibrary, OpensByAWidePathOnWindows) {
    const std::string narrow = RZXML_LIBRARY_PATH;
    // Each char is widened on its own, which gives the same path as long as it is plain ASCII.
    const std::wstring wide(narrow.begin(), narrow.end());
    const rzxml::Library library = rzxml::Library::Open(wide.c_str());
    EXPECT_TRUE(library.Valid());
    EXPECT_TRUE(library.CheckVersion());
}
#endif

TEST(HppLibrary, MovedLibraryKeepsItsTable) {
    rzxml::Library first = rzxml::Library::Open(RZXML_LIBRARY_PATH);
    rzxml::Library second = std::move(first);
    EXPECT_FALSE(first.Valid());
    EXPECT_TRUE(second.Valid());
    // Creating a list through the moved-to library shows that the table still leads to loaded
    // code. The temporary handle is released at the end of this statement, while second is alive.
    EXPECT_TRUE(second.NewList());
}

// A table whose delete slots count their calls before releasing.
int deletes = 0;
void CountingDelete(void* object) {
    ++deletes;
    DeleteRZXMLElement(object);
}

TEST(HppHandles, ReleaseThroughTheTablesDeleteExports) {
    rzxml::Api api = rzxml::LinkedApi();
    // All four slots share one function, so a single counter sees each release whichever kind of
    // handle makes it.
    api.DeleteRZXMLElement = api.DeleteRZXMLListElement = api.DeleteRZXMLTag = api.DeleteRZXMLAttribute =
        &CountingDelete;
    const rzxml::Library library(api);
    // The counter is a global, so it is reset here to keep an earlier run from adding to the
    // totals.
    deletes = 0;
    {
        rzxml::ElementPtr element = library.NewElement();
        rzxml::ListPtr list = library.NewList();
        rzxml::TagPtr tag = library.NewTag();
        rzxml::AttributePtr attribute = library.NewAttribute();
        ASSERT_TRUE(element && list && tag && attribute);
        rzxml::ElementPtr copy = library.NewElement(element.get());
        ASSERT_TRUE(copy);
        // A tag handed to an element is the element's to release: four deletes.
        element->tag = tag.release();
        EXPECT_EQ(deletes, 0);
    }
    // The handles die at the end of the inner block: copy, attribute, list and element make one
    // call each. The tag handle gave up its pointer, so it adds none.
    EXPECT_EQ(deletes, 4);
    // A handle over null must not reach the delete slot, so the count stays at 4 after the reset.
    rzxml::ElementPtr none = library.Own(static_cast<RZXMLElement*>(nullptr));
    none.reset();
    EXPECT_EQ(deletes, 4);
}

TEST(HppHandles, FactoriesAnswerNullWithoutMemory) {
    const rzxml::Library library = rzxml::Library::Linked();
    // The library is set up before this object, so only the calls below run under it. Each of them
    // must report the failure in its result: a null handle, or NoMemory with no root.
    rzxml_test::NoMemory noMemory;
    EXPECT_FALSE(library.NewElement());
    EXPECT_FALSE(library.NewList());
    const rzxml::ParseResult result = library.ParseTerminated(u"<a/>", 4);
    EXPECT_EQ(result.status, rzxml::Status::NoMemory);
    EXPECT_FALSE(result.root);
}

TEST(HppParse, RefusesTextsTheInterfaceCannotCarry) {
    const rzxml::Library library = rzxml::Library::Linked();
    // The s suffix keeps the whole literal, including the embedded NUL; through a plain pointer
    // the text would seem to end after x.
    const rzxml::ParseResult nul = library.Parse(u"<a>x\0y</a>"s);
    EXPECT_EQ(nul.status, rzxml::Status::HoldsNul);
    // Positions count from zero in UTF-16 units: <, a, > and x take 0 to 3, so the NUL is at 4.
    EXPECT_EQ(nul.position, 4);
    EXPECT_FALSE(nul.root);
    // Refused on the length alone: nothing is read.
    const rzxml::ParseResult large = library.ParseTerminated(u"", rzxml::kMaxTextUnits + 1);
    EXPECT_EQ(large.status, rzxml::Status::TooLarge);
}

TEST(HppRanges, ChildrenAndAttributesInOrder) {
    const rzxml::Library library = rzxml::Library::Linked();
    rzxml::ElementPtr root = library.Own(MakeElement(u"r"));
    for (const char16_t* name : {u"a", u"b", u"c"}) AddChild(root.get(), name);
    const rzxml::Element handle = root;
    std::u16string names;
    for (const rzxml::Element child : handle.children()) names += child.name_utf16();
    EXPECT_EQ(names, u"abc");
    EXPECT_EQ(handle.children().size(), 3);
    // A handle over no element gives empty ranges instead of failing, so callers can chain calls
    // without a null test.
    EXPECT_EQ(rzxml::Element().children().size(), 0);
    EXPECT_TRUE(rzxml::Element().children().empty());

    // The attributes are set after handle was made and are still seen through it below, so the
    // handle reads the live tree and not a snapshot.
    root->tag->SetAttribute(u"x", u"1");
    root->tag->SetAttribute(u"y", u"2");
    std::u16string pairs;
    for (const rzxml::Attribute a : handle.attributes()) {
        pairs += std::u16string(a.name_utf16()) + u"=" + std::u16string(a.value_utf16()) + u";";
    }
    EXPECT_EQ(pairs, u"x=1;y=2;");
    int none = 0;
    // The body would add 1 for each valid attribute, so a sum of 0 shows that the loop over a
    // childless tag range yields nothing.
    for (const rzxml::Attribute a : handle.first_child().attributes()) none += static_cast<bool>(a);
    EXPECT_EQ(none, 0);
    EXPECT_TRUE(handle.first_child().attributes().empty());
    EXPECT_TRUE(rzxml::Element().attributes().empty());
    EXPECT_TRUE(rzxml::Element().name_utf16().empty());
    EXPECT_TRUE(handle.text_utf16().empty());
}

TEST(HppRanges, ItemsOfAnEmptyList) {
    const rzxml::Library library = rzxml::Library::Linked();
    rzxml::ListPtr list = library.NewList();
    int seen = 0;
    for (const rzxml::Element item : rzxml::ListHandles<rzxml::Element>(list.get())) seen += static_cast<bool>(item);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(rzxml::ListHandles<rzxml::Element>(nullptr).size(), 0);
    const rzxml::ElementSelection empty;
    for (const rzxml::Element item : empty) seen += static_cast<bool>(item);
    EXPECT_EQ(seen, 0);
    EXPECT_TRUE(empty.empty());
    // Indexing an empty selection gives a null handle, which tests as false.
    EXPECT_FALSE(empty[0]);
}

TEST(HppOutline, LengthCountsTaggedElementsAtTheirDepth) {
    const rzxml::Library library = rzxml::Library::Linked();
    rzxml::ElementPtr root = library.Own(MakeElement(u"r"));
    RZXMLElement* a = AddChild(root.get(), u"a");
    AddChild(a, u"b");
    AddChild(root.get(), u"cc");
    // Each line costs the digits of its depth, the name and a line feed: 3 + 3 + 3 + 4 = 13 units
    // here.
    EXPECT_EQ(rzxml::detail::OutlineLength(root.get()), std::u16string(u"1r\n2a\n3b\n2cc\n").size());
    // Depth is counted from the top of the tree, not from the starting element, so a still
    // measures as level 2.
    EXPECT_EQ(rzxml::detail::OutlineLength(a), std::u16string(u"2a\n3b\n").size());
    // An element without a tag hides itself and its subtree.
    RZXMLElement* hidden = root->AppendChildCopy(nullptr);
    ASSERT_NE(hidden, nullptr);
    AddChild(hidden, u"zzzz");
    EXPECT_EQ(rzxml::detail::OutlineLength(root.get()), std::u16string(u"1r\n2a\n3b\n2cc\n").size());
    EXPECT_EQ(rzxml::detail::OutlineLength(hidden), 0u);
    EXPECT_EQ(rzxml::detail::OutlineLength(nullptr), 0u);
}

// The measure agrees with what AppendOutline writes on random trees that
// cross from one digit of depth to two and three, with tagless elements,
// measured from the root and from elements deep inside.
TEST(HppOutline, LengthAgreesWithTheOutlineOnRandomTrees) {
    const rzxml::Library library = rzxml::Library::Linked();
    unsigned seed = 12345;
    // A linear congruential generator: the seed wraps modulo 2^32, and the comma expression
    // returns bits 16 to 30, a value from 0 to 32767. With a fixed starting seed each run builds
    // the same trees.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int round = 0; round < 40; ++round) {
        rzxml::ElementPtr root = library.Own(MakeElement(u"root"));
        std::vector<RZXMLElement*> all{root.get()};
        const int size = 50 + static_cast<int>(next() % 400);
        for (int i = 0; i < size; ++i) {
            // Mostly the newest element, so chains run past depth 100.
            RZXMLElement* parent = next() % 4 != 0 ? all.back() : all[next() % all.size()];
            // About one child in nine has no tag, which drops its whole subtree from the outline,
            // and the others get names of two lengths.
            RZXMLElement* child =
                next() % 9 == 0 ? parent->AppendChildCopy(nullptr) : AddChild(parent, next() % 2 ? u"n" : u"name");
            ASSERT_NE(child, nullptr);
            all.push_back(child);
        }
        // With 51 elements these are indexes 0, 17, 25 and 50. A start that is tagless or lies
        // under a tagless element is a possible draw too.
        for (RZXMLElement* from : {all[0], all[all.size() / 3], all[all.size() / 2], all.back()}) {
            const std::size_t length = rzxml::detail::OutlineLength(from);
            // Room to spare, so that a measure too small fails here
            // rather than overrunning the buffer.
            std::u16string text(2 * length + 64, u'\0');
            // The buffer is filled with zeros beforehand, so the length is well defined even when
            // nothing is written.
            from->AppendOutline(&text[0]);
            ASSERT_EQ(std::char_traits<char16_t>::length(text.c_str()), length) << round;
        }
    }
}

// These globals carry the input and the result, since the thread function is started with a null
// argument.
std::size_t expectedDeep = 0;
std::size_t measuredDeep = 0;
RZXMLElement* deepRoot = nullptr;

void* MeasureDeep(void*) {
    measuredDeep = rzxml::detail::OutlineLength(deepRoot);
    return nullptr;
}

TEST(HppOutline, LengthOfAMillionLevelsOnASmallStack) {
    constexpr int32_t depth = 1'000'000;
    const rzxml::Library library = rzxml::Library::Linked();
    rzxml::ElementPtr root = library.Own(rzxml_test::MakeDeepChain(depth));
    ASSERT_TRUE(root);
    expectedDeep = 0;
    // Depths 1 to 1,000,000 have 5,888,896 digits in total; two more units per level make
    // 7,888,896.
    for (std::size_t d = 1; d <= depth; ++d) expectedDeep += std::to_string(d).size() + 2;  // name d, line feed
    deepRoot = root.get();
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // 256 KiB over a million levels is about a quarter of a byte per level, so a measure that
    // recursed once per level would overflow this stack.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, &MeasureDeep, nullptr), 0);
    // The join must come before measuredDeep is read: it waits for the thread to end and makes its
    // write visible here.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(measuredDeep, expectedDeep);
}

TEST(HppUtf, Utf8DecodesStrictlyWithTheOffset) {
    std::u16string out;
    std::size_t offset = 99;
    // The input holds sequences of one, two, three and four bytes; the last one becomes a
    // surrogate pair, so ten bytes give five units.
    EXPECT_TRUE(rzxml::Utf8ToUtf16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", &out, &offset));
    EXPECT_EQ(out, u"a\u00E9\u20AC\U0001F600");
    struct Bad {
        std::string bytes;
        std::size_t offset;
    };
    // The offset is where the broken sequence starts, not the byte that breaks it: in the cut-off
    // case it is 2, although the input runs out at 4.
    const Bad cases[] = {
        {"ab\x80", 2},            // lone continuation byte
        {"a\xC0\xAF", 1},         // overlong slash
        {"\xE0\x80\xAF", 0},      // overlong three-byte form
        {"x\xED\xA0\x80", 1},     // encoded surrogate
        {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
        {"ok\xE2\x82", 2},        // cut off at the end
        {"\xC3(", 0},             // bad continuation
        {"\xFF", 0},
    };
    for (const Bad& c : cases) {
        EXPECT_FALSE(rzxml::Utf8ToUtf16(c.bytes, &out, &offset)) << c.bytes;
        EXPECT_EQ(offset, c.offset) << c.bytes;
    }
    // The form without an output pointer has no way to report failure and returns an empty string.
    EXPECT_EQ(rzxml::Utf8ToUtf16("\xFF"), u"");
}

TEST(HppUtf, Utf16EncodesPairsAndReplacesLoneSurrogates) {
    EXPECT_EQ(rzxml::Utf16ToUtf8(u"a\u00E9\u20AC\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // The units are listed as numbers because a string literal may not name a surrogate by escape.
    // The last two are a low half followed by a high half, the wrong order for a pair, so each is
    // replaced on its own.
    const std::u16string lone = {u'a', 0xD800, u'b', 0xDC00, 0xD83D};
    // The expected literal is split before b because b is a hex digit and would otherwise be read
    // as part of the \xBD escape.
    EXPECT_EQ(rzxml::Utf16ToUtf8(lone),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD");
    // Every code point survives the round trip.
    std::u16string all;
    // Steps by 1 up to 0x3000, which covers the one- and two-byte forms and the start of the
    // three-byte ones, then by 97 to keep the text short.
    for (char32_t c = 1; c <= 0x10FFFF; c += (c < 0x3000 ? 1 : 97)) {
        // Surrogates are not characters and would come back as replacements, so the round trip
        // leaves them out.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (c < 0x10000) {
            all.push_back(static_cast<char16_t>(c));
        } else {
            // For U+1F600 the offset is 0xF600: its upper bits, 0x3D, give 0xD83D and its lower
            // ten, 0x200, give 0xDE00.
            all.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            all.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    std::u16string back;
    ASSERT_TRUE(rzxml::Utf8ToUtf16(rzxml::Utf16ToUtf8(all), &back));
    EXPECT_EQ(back, all);
}

}  // namespace
