// What the page storage must keep true for hosts: the public layout, a
// use after free inside a live page still reported by the memory checkers,
// memory that stays bounded while a host edits and prunes trees for long,
// and trees that share pages.
#include <gtest/gtest.h>
#include <malloc.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "model/page_store.h"
#include "model/storage.h"
#include "model/wide_units.h"
#include "rzxml.h"
#include "support/wide.h"

#if defined(__SANITIZE_ADDRESS__)
#define RZXML_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RZXML_TEST_ASAN 1
#endif
#endif
#if defined(RZXML_TEST_ASAN)
#include <sanitizer/asan_interface.h>
#endif
#if defined(__has_include)
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define RZXML_TEST_VALGRIND 1
#endif
#endif

namespace {

RZXMLElement* ParseDocument(const std::u16string& text) {
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    EXPECT_TRUE(root->Parse(text.c_str(), &position, -1));
    return root;
}

std::ptrdiff_t OffsetOf(const void* object, const void* member) {
    return static_cast<const char*>(member) - static_cast<const char*>(object);
}

// The private bookkeeping fills padding or follows the public members: a
// host compiled against the header finds every public member where it was.
// Bytes with 8-byte pointers (x64) and with 4-byte ones (32-bit x86).
std::ptrdiff_t Bytes(std::ptrdiff_t with8, std::ptrdiff_t with4) { return sizeof(void*) == 8 ? with8 : with4; }

TEST(PageStorage, PublicMembersKeepTheirOffsets) {
    RZXMLElement* root = ParseDocument(u"<r a='1'>t</r>");
    RZXMLTag* tag = root->tag;
    RZXMLAttribute* attribute = tag->firstAttribute;
    EXPECT_EQ(OffsetOf(attribute, &attribute->name), Bytes(8, 4));
    EXPECT_EQ(OffsetOf(attribute, &attribute->nameLength), Bytes(16, 8));
    EXPECT_EQ(OffsetOf(attribute, &attribute->value), Bytes(24, 12));
    EXPECT_EQ(OffsetOf(attribute, &attribute->valueLength), Bytes(32, 16));
    EXPECT_EQ(OffsetOf(attribute, &attribute->next), Bytes(40, 20));
    EXPECT_EQ(static_cast<std::ptrdiff_t>(sizeof(RZXMLAttribute)), Bytes(48, 28));
    EXPECT_EQ(OffsetOf(tag, &tag->name), Bytes(8, 4));
    EXPECT_EQ(OffsetOf(tag, &tag->nameLength), Bytes(16, 8));
    EXPECT_EQ(OffsetOf(tag, &tag->firstAttribute), Bytes(24, 12));
    EXPECT_EQ(OffsetOf(tag, &tag->emptyElement), Bytes(32, 16));
    EXPECT_EQ(static_cast<std::ptrdiff_t>(sizeof(RZXMLTag)), Bytes(40, 24));
    EXPECT_EQ(OffsetOf(root, &root->children), Bytes(8, 4));
    EXPECT_EQ(OffsetOf(root, &root->parent), Bytes(16, 8));
    EXPECT_EQ(OffsetOf(root, &root->tag), Bytes(24, 12));
    EXPECT_EQ(OffsetOf(root, &root->bodyText), Bytes(32, 16));
    EXPECT_EQ(OffsetOf(root, &root->bodyTextLength), Bytes(40, 20));
    EXPECT_EQ(OffsetOf(root, &root->childCount), Bytes(44, 24));
    EXPECT_EQ(static_cast<std::ptrdiff_t>(sizeof(RZXMLElement)), Bytes(56, 36));
    DeleteRZXMLElement(root);
}

// A child released while the rest of its document (and so its page) lives
// on: its memory must read as freed to AddressSanitizer and valgrind.
TEST(PageStorage, UseAfterFreeInsideALivePageIsReported) {
    RZXMLElement* root = ParseDocument(u"<r><gone k='value'>body text</gone><kept/></r>");
    const WideChar* body = root->children[0]->bodyText;
    [[maybe_unused]] const WideChar* value = root->children[0]->tag->firstAttribute->value;
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(root->RemoveChild(0));
#if defined(RZXML_TEST_ASAN)
    EXPECT_TRUE(__asan_address_is_poisoned(body));
    EXPECT_TRUE(__asan_address_is_poisoned(value));
    EXPECT_DEATH({ rzxml_test::Narrow(body); }, "AddressSanitizer: (use-after-poison|heap-use-after-free)");
#elif defined(RZXML_TEST_VALGRIND)
    if (!RUNNING_ON_VALGRIND) {
        DeleteRZXMLElement(root);
        GTEST_SKIP() << "only AddressSanitizer and valgrind see freed memory";
    }
    // 3: some of the bytes are not addressable (asked without reporting).
    char bits[4];
    EXPECT_EQ(VALGRIND_GET_VBITS(body, bits, sizeof bits), 3u);
    EXPECT_EQ(VALGRIND_GET_VBITS(value, bits, sizeof bits), 3u);
#else
    GTEST_SKIP() << "only AddressSanitizer and valgrind see freed memory";
#endif
    DeleteRZXMLElement(root);
}

// The elements below a removed child, which the release lets go of only
// when it ends (it may read them until then): once the removal is over
// they are marked freed like the rest, in a page the tree still holds.
TEST(PageStorage, ElementsBelowARemovedChildAreReportedOnceTheReleaseEnds) {
    RZXMLElement* root = ParseDocument(u"<r><gone><inner><deeper/></inner><second/></gone><kept/></r>");
    RZXMLElement* gone = root->children[0];
    const RZXMLElement* below[] = {gone->children[0], gone->children[0]->children[0], gone->children[1]};
    ASSERT_TRUE(root->RemoveChild(0));
#if defined(RZXML_TEST_ASAN)
    for (const RZXMLElement* element : below) EXPECT_TRUE(__asan_address_is_poisoned(element));
#elif defined(RZXML_TEST_VALGRIND)
    if (!RUNNING_ON_VALGRIND) {
        DeleteRZXMLElement(root);
        GTEST_SKIP() << "only AddressSanitizer and valgrind see freed memory";
    }
    char bits[4];
    for (const RZXMLElement* element : below) EXPECT_EQ(VALGRIND_GET_VBITS(element, bits, sizeof bits), 3u);
#else
    (void)below;
    GTEST_SKIP() << "only AddressSanitizer and valgrind see freed memory";
#endif
    DeleteRZXMLElement(root);
}

std::u16string Batch(int round) {
    std::u16string text = u"<batch>";
    for (int i = 0; i < 1000; ++i) {
        const std::string id = std::to_string(round * 1000 + i);
        text += u"<item id='" + std::u16string(id.begin(), id.end()) + u"' kind='k'>text &amp; more</item>";
    }
    return text + u"</batch>";
}

#if defined(_WIN32)
// The C runtime's heap, block by block.
size_t InUseBytes() {
    _HEAPINFO entry = {};
    size_t used = 0;
    while (_heapwalk(&entry) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY) used += entry._size;
    }
    return used;
}
#else
size_t InUseBytes() { return mallinfo2().uordblks; }
#endif

// A long-lived tree that a host keeps editing: each round parses a batch,
// replaces every string in it, removes nearly all of it, moves the rest
// into the tree and drops as many of the tree's oldest children. The tree
// stays the same size, and so must what it holds in memory: a page kept
// alive by one forgotten count, or strings kept after replacement, would
// make it grow round by round.
TEST(PageStorage, ChurnKeepsMemoryBounded) {
    RZXMLElement* tree = ParseDocument(u"<tree/>");
    tree->tag->emptyElement = 0;
    size_t settled = 0;
    for (int round = 0; round < 120; ++round) {
        RZXMLElement* batch = ParseDocument(Batch(round));
        for (int32_t i = 0; i < batch->childCount; ++i) {
            RZXMLElement* item = batch->children[i];
            item->tag->SetName(u"entry");
            item->SetBodyText(u"replaced");
            for (RZXMLAttribute* a = item->tag->firstAttribute; a != nullptr; a = a->next) {
                a->SetValue(u"new value");
            }
        }
        while (batch->childCount > 5) ASSERT_TRUE(batch->RemoveChild(batch->childCount - 1 - batch->childCount % 3));
        for (int32_t i = 0; i < batch->childCount; ++i) {
            ASSERT_NE(tree->AppendChildCopy(batch->children[i]), nullptr);
        }
        DeleteRZXMLElement(batch);
        while (tree->childCount > 50) ASSERT_TRUE(tree->RemoveChild(0));
        if (round == 20) settled = InUseBytes();
    }
    if (settled == 0) {
        DeleteRZXMLElement(tree);
        GTEST_SKIP() << "the allocator in use does not report what it holds";
    }
    EXPECT_LE(InUseBytes(), settled + settled / 4);
    EXPECT_EQ(tree->childCount, 50);
    DeleteRZXMLElement(tree);
}

// Objects moved between two documents through the public members, so that
// each tree holds blocks of the other's pages; releasing both in either
// order frees everything (LeakSanitizer and the leak checks see the rest).
TEST(PageStorage, TreesThatSharePagesReleaseInEitherOrder) {
    for (int order = 0; order < 2; ++order) {
        RZXMLElement* a = ParseDocument(u"<a x='1'><c1 y='2'>one</c1></a>");
        RZXMLElement* b = ParseDocument(u"<b z='3'><c2>two</c2></b>");
        RZXMLTag* tagOfA = a->children[0]->tag;
        a->children[0]->tag = b->children[0]->tag;
        b->children[0]->tag = tagOfA;
        RZXMLAttribute* chainOfA = a->tag->firstAttribute;
        a->tag->firstAttribute = b->tag->firstAttribute;
        b->tag->firstAttribute = chainOfA;
        EXPECT_EQ(rzxml_test::Narrow(a->children[0]->GetTagName()), "c2");
        EXPECT_EQ(rzxml_test::Narrow(b->GetAttributeValueByName(u"x")), "1");
        DeleteRZXMLElement(order == 0 ? a : b);
        EXPECT_EQ(rzxml_test::Narrow(order == 0 ? b->children[0]->GetTagName() : a->children[0]->GetTagName()),
                  order == 0 ? "c1" : "c2");
        DeleteRZXMLElement(order == 0 ? b : a);
    }
}

// A string moved from one document into another through the public
// members (the other tree's element had no body text), then released with
// a tree whose pages it does not lie in while the release counts a run of
// blocks of one page: it still lowers its own page's count. Counted to the
// wrong page, it would leave both pages behind (the leak check), or free
// one early (the memory checkers), whichever tree goes first.
TEST(PageStorage, StringsMovedBetweenDocumentsGoBackToTheirOwnPages) {
    const struct {
        const char* name;
        WideChar** (*source)(RZXMLElement* b);  // a string of b's, moved out
        int32_t* (*length)(RZXMLElement* b);    // its length member
    } kCases[] = {
        {"a body text", [](RZXMLElement* b) { return &b->children[0]->bodyText; },
         [](RZXMLElement* b) { return &b->children[0]->bodyTextLength; }},
        {"an attribute value", [](RZXMLElement* b) { return &b->children[1]->tag->firstAttribute->next->value; },
         [](RZXMLElement* b) { return &b->children[1]->tag->firstAttribute->next->valueLength; }},
        {"a tag name", [](RZXMLElement* b) { return &b->children[1]->tag->name; },
         [](RZXMLElement* b) { return &b->children[1]->tag->nameLength; }},
    };
    for (const auto& c : kCases) {
        for (int order = 0; order < 2; ++order) {
            SCOPED_TRACE(std::string(c.name) + (order == 0 ? ", taker first" : ", giver first"));
            RZXMLElement* a = ParseDocument(u"<a><p k='1' l='22'>one</p><q/><r>two</r></a>");
            RZXMLElement* b = ParseDocument(u"<b><r>three</r><s m='333' n='4444'>four</s></b>");
            RZXMLElement* taker = a->children[1];
            ASSERT_EQ(taker->bodyText, nullptr);
            WideChar** from = c.source(b);
            taker->bodyText = *from;
            taker->bodyTextLength = *c.length(b);
            *from = nullptr;
            *c.length(b) = 0;
            DeleteRZXMLElement(order == 0 ? a : b);
            RZXMLElement* left = order == 0 ? b : a;
            EXPECT_NE(left->GetSerializedLength(), 0);
            DeleteRZXMLElement(left);
        }
    }
}

// Every string of a parsed tree holds its text, lies wholly inside the
// page its back unit names, and overlaps no other block, whatever its
// references decode to.
void CheckString(const WideChar* text, std::vector<std::pair<const char*, const char*>>* blocks) {
    if (text == nullptr) return;
    const size_t units = rzxml::CountUnits(text);
    const char* start = reinterpret_cast<const char*>(text - 1);
    const char* end = start + rzxml::StringBlockBytes(units);
    const rzxml::PageHeader* page = rzxml::PageAt(text - 1, rzxml::BackOffset(text));
    EXPECT_GE(start, reinterpret_cast<const char*>(page) + rzxml::kLoneOffset);
    EXPECT_LE(end, reinterpret_cast<const char*>(page) + page->bytes);
    blocks->push_back({start, end});
}

TEST(PageStorage, EveryStringLiesInThePageItsBackUnitNames) {
    const struct {
        const char16_t* markup;
        const char* values;  // every attribute value and body text, in document order, '|' after each
    } kCases[] = {
        {u"<r a='x&amp;y' b='&lt;&lt;&lt;' c='plain'>t&amp;u<c k='&#x41;&#x42;'/></r>", "x&y|<<<|plain|t&u|AB|"},
        {u"<r><e v='&amp;&amp;&amp;&amp;&amp;&amp;'>&gt;&gt;</e><e v='long value without references'/></r>",
         "&&&&&&|>>|long value without references|"},
        {u"<r v='&#x20;&#x20;trailing&#x20;   '>body &amp; more   <i/>second run &lt;</r>",
         "  trailing|body & moresecond run <|"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(rzxml_test::Narrow(c.markup));
        RZXMLElement* root = ParseDocument(c.markup);
        std::string values;
        std::vector<std::pair<const char*, const char*>> blocks;
        std::vector<RZXMLElement*> pending{root};
        while (!pending.empty()) {
            RZXMLElement* element = pending.back();
            pending.pop_back();
            CheckString(element->tag->name, &blocks);
            for (RZXMLAttribute* a = element->tag->firstAttribute; a != nullptr; a = a->next) {
                CheckString(a->name, &blocks);
                CheckString(a->value, &blocks);
                values += rzxml_test::Narrow(a->value) + "|";
            }
            CheckString(element->bodyText, &blocks);
            if (element->bodyText != nullptr) values += rzxml_test::Narrow(element->bodyText) + "|";
            blocks.push_back({reinterpret_cast<const char*>(element), reinterpret_cast<const char*>(element + 1)});
            blocks.push_back(
                {reinterpret_cast<const char*>(element->tag), reinterpret_cast<const char*>(element->tag + 1)});
            for (int32_t i = element->childCount; i-- > 0;) pending.push_back(element->children[i]);
        }
        EXPECT_EQ(values, c.values);
        std::sort(blocks.begin(), blocks.end());
        for (size_t i = 1; i < blocks.size(); ++i) EXPECT_LE(blocks[i - 1].second, blocks[i].first);
        DeleteRZXMLElement(root);
    }
}

// Measuring a line at a time agrees with measuring unit by unit for every
// length and every alignment, and a string that ends at the last unit
// before memory the process may not touch is measured without touching it.
// Two pages of which the second may not be touched: a read past the end of
// the first faults.
struct GuardedPages {
    bool Map() {
#if defined(_WIN32)
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        page = system.dwPageSize;
        memory = VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (memory == nullptr) return false;
        guard = static_cast<char*>(memory) + page;
        DWORD before = 0;
        return VirtualProtect(guard, page, PAGE_NOACCESS, &before) != 0;
#else
        page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        memory = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            memory = nullptr;
            return false;
        }
        guard = static_cast<char*>(memory) + page;
        return mprotect(guard, page, PROT_NONE) == 0;
#endif
    }
    ~GuardedPages() {
        if (memory == nullptr) return;
#if defined(_WIN32)
        VirtualFree(memory, 0, MEM_RELEASE);
#else
        munmap(memory, 2 * page);
#endif
    }
    size_t page = 0;
    void* memory = nullptr;
    char* guard = nullptr;
};

TEST(PageStorage, MeasuringByLinesAgreesAndStaysInItsPage) {
    if (rzxml::PoisoningActive()) GTEST_SKIP() << "lines are read only where no checker watches";
    std::u16string buffer(128, u'x');
    for (size_t start = 0; start < 8; ++start) {
        for (size_t length = 0; length < 80; ++length) {
            std::u16string text = buffer;
            text[start + length] = 0;
            int32_t quick = -1;
            int32_t unitByUnit = -1;
            ASSERT_TRUE(rzxml::MeasureUnits(&text[start], &quick, true));
            ASSERT_TRUE(rzxml::MeasureUnits(&text[start], &unitByUnit, false));
            ASSERT_EQ(quick, unitByUnit);
            ASSERT_EQ(static_cast<size_t>(quick), length);
        }
    }
    GuardedPages pages;
    ASSERT_TRUE(pages.Map());
    char* second = pages.guard;
    for (size_t length = 0; length < 20; ++length) {
        WideChar* text = reinterpret_cast<WideChar*>(second) - (length + 1);
        for (size_t i = 0; i < length; ++i) text[i] = u'y';
        text[length] = 0;
        int32_t measured = -1;
        ASSERT_TRUE(rzxml::MeasureUnits(text, &measured, true));
        EXPECT_EQ(static_cast<size_t>(measured), length);
    }
}

}  // namespace
