// Separate trees used from separate threads at once: eight threads each
// build, read, edit, write and select their own trees. Run under
// ThreadSanitizer (the tsan preset) it must give no report; everywhere it
// must give the same results in every thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fixture_document.h"
#include "support/reference_writer.h"
#include "support/tree_audit.h"
#include "support/write_check.h"
#include "rzxml.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 200;

// One thread's work; the first broken promise goes to fault. All threads
// start together, so that their calls overlap.
void Work(int seed, std::atomic<int>* waiting, std::string* fault) {
    waiting->fetch_sub(1);
    while (waiting->load() > 0) std::this_thread::yield();
    auto fail = [fault](const std::string& what) {
        if (fault->empty()) *fault = what;
    };
    std::u16string reference;
    for (int round = 0; round < kRounds && fault->empty(); ++round) {
        RZXMLElement* read = CreateRZXMLElement(nullptr);
        int32_t position = 0;
        if (!read->Parse(rzxml_reliability::kEveryConstruct, &position, -1)) fail("Parse failed");
        RZXMLElement* built = rzxml_reliability::BuildDocument();

        // Edits on both trees.
        built->AppendChildCopy(read);
        built->InsertChildCopy(seed % 3, built);
        built->RemoveChild(round % 4);
        built->RemoveChildren(u"x");
        read->tag->SetAttribute(u"thread", u"t");
        read->SetBodyText(u"changed");
        read->AppendChild(CreateRZXMLElement(built));

        for (RZXMLElement* tree : {read, built}) {
            rzxml_test::Ledger ledger;
            std::string audit = rzxml_test::AuditTree(tree, nullptr, ledger);
            if (!audit.empty()) fail(audit);
            std::string writing = rzxml_test::CheckWriting(tree);
            if (!writing.empty()) fail(writing);
            std::string outline = rzxml_test::CheckOutline(tree);
            if (!outline.empty()) fail(outline);
        }

        RZXMLListElement* list = CreateRZXMLListElement();
        RZXMLListElement* narrowed = CreateRZXMLListElement();
        list->Select(u"*", built, true, u"attrib.k", u"k");
        narrowed->Refine(list, u"attrib.k.value>='2'", u"k DESC");
        list->Select(u"?*", read, true, nullptr, nullptr);

        // The same work gives the same text in every round.
        std::string count = std::to_string(narrowed->GetCount());
        std::u16string text = rzxml_test::ToStringReference(built) + std::u16string(count.begin(), count.end());
        if (round == 0) reference = text;
        if (round % 4 == 0 && text != reference) fail("the same edits gave other text");

        DeleteRZXMLListElement(narrowed);
        DeleteRZXMLListElement(list);
        DeleteRZXMLElement(built);
        DeleteRZXMLElement(read);
    }
}

TEST(Concurrency, EightThreadsWithTreesOfTheirOwn) {
    std::vector<std::string> faults(kThreads);
    std::vector<std::thread> threads;
    std::atomic<int> waiting(kThreads);
    for (int i = 0; i < kThreads; ++i) threads.emplace_back(Work, i, &waiting, &faults[static_cast<size_t>(i)]);
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(faults[static_cast<size_t>(i)], "") << "thread " << i;
}

// A host may move objects between trees through the public members, so
// two trees can hold blocks of the same pages. Trees that swapped tags and
// children, released from eight threads at once, must free each page once
// and only after its last block (ThreadSanitizer watches the counts).
TEST(Concurrency, TreesThatSharePagesReleasedAtOnce) {
    for (int round = 0; round < 20; ++round) {
        std::vector<RZXMLElement*> trees(kThreads);
        for (RZXMLElement*& tree : trees) {
            tree = CreateRZXMLElement(nullptr);
            int32_t position = 0;
            ASSERT_TRUE(tree->Parse(rzxml_reliability::kEveryConstruct, &position, -1));
        }
        for (int i = 0; i < kThreads; ++i) {
            RZXMLElement* a = trees[i];
            RZXMLElement* b = trees[(i + 1) % kThreads];
            RZXMLTag* tag = a->tag;
            a->tag = b->tag;
            b->tag = tag;
            if (a->childCount > 0 && b->childCount > 0) {
                RZXMLElement* child = a->children[0];
                a->children[0] = b->children[0];
                a->children[0]->parent = a;
                b->children[0] = child;
                child->parent = b;
            }
        }
        std::atomic<int> waiting{kThreads};
        std::vector<std::thread> threads;
        for (RZXMLElement* tree : trees) {
            threads.emplace_back([tree, &waiting] {
                waiting.fetch_sub(1);
                while (waiting.load() > 0) std::this_thread::yield();
                DeleteRZXMLElement(tree);
            });
        }
        for (std::thread& t : threads) t.join();
    }
}

}  // namespace
