// The iterative depth-first walk that copying (and the writer and selection)
// build on: order of Enter and Leave, depths, and what each step asks for.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "model/tree_walk.h"
#include "model_helpers.h"
#include "rzxml.h"
#include "support/tree_check.h"
#include "support/wide.h"

namespace {

using rzxml::WalkStep;
using rzxml_test::AddChild;
using rzxml_test::MakeElement;
using rzxml_test::Narrow;

// Writes "+name depth" on Enter and "-name depth" on Leave, and answers
// Enter with the step given for the element's name (Descend otherwise).
struct Recorder {
    std::map<std::string, WalkStep> steps;
    std::string events;

    WalkStep Enter(const RZXMLElement* element, int32_t depth) {
        std::string name = Narrow(element->tag->name);
        events += "+" + name + std::to_string(depth) + " ";
        auto found = steps.find(name);
        return found == steps.end() ? WalkStep::Descend : found->second;
    }
    void Leave(const RZXMLElement* element, int32_t depth) {
        events += "-" + Narrow(element->tag->name) + std::to_string(depth) + " ";
    }
};

// r(a(b,c),d(e))
RZXMLElement* MakeSample() {
    RZXMLElement* r = MakeElement(u"r");
    RZXMLElement* a = AddChild(r, u"a");
    AddChild(a, u"b");
    AddChild(a, u"c");
    AddChild(AddChild(r, u"d"), u"e");
    return r;
}

TEST(WalkTree, StepsTable) {
    struct Case {
        const char* name;
        WalkStep step;
        bool completes;
        const char* events;
    } const cases[] = {
        {"none", WalkStep::Descend, true, "+r0 +a1 +b2 -b2 +c2 -c2 -a1 +d1 +e2 -e2 -d1 -r0 "},
        {"a", WalkStep::SkipChildren, true, "+r0 +a1 -a1 +d1 +e2 -e2 -d1 -r0 "},
        {"b", WalkStep::SkipSiblings, true, "+r0 +a1 +b2 -a1 +d1 +e2 -e2 -d1 -r0 "},
        {"a", WalkStep::SkipSiblings, true, "+r0 +a1 -r0 "},
        {"c", WalkStep::Stop, false, "+r0 +a1 +b2 -b2 +c2 "},
        {"e", WalkStep::Stop, false, "+r0 +a1 +b2 -b2 +c2 -c2 -a1 +d1 +e2 "},
        {"r", WalkStep::SkipChildren, true, "+r0 -r0 "},
        {"r", WalkStep::SkipSiblings, true, "+r0 "},
        {"r", WalkStep::Stop, false, "+r0 "},
    };
    rzxml_model_test::Owned<RZXMLElement> root(MakeSample());
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.name));
        Recorder recorder;
        recorder.steps[k.name] = k.step;
        const RZXMLElement* start = root.get();
        EXPECT_EQ(rzxml::WalkTree(start, recorder), k.completes);
        EXPECT_EQ(recorder.events, k.events);
    }
}

// A walk that starts inside a tree stays inside the subtree.
TEST(WalkTree, StaysWithinTheSubtree) {
    rzxml_model_test::Owned<RZXMLElement> root(MakeSample());
    Recorder recorder;
    EXPECT_TRUE(rzxml::WalkTree(root->children[0], recorder));
    EXPECT_EQ(recorder.events, "+a0 +b1 -b1 +c1 -c1 -a0 ");
    Recorder leaf;
    EXPECT_TRUE(rzxml::WalkTree(root->children[1]->children[0], leaf));
    EXPECT_EQ(leaf.events, "+e0 -e0 ");
}

TEST(WalkTree, NullRootIsAnEmptyWalk) {
    Recorder recorder;
    EXPECT_TRUE(rzxml::WalkTree(static_cast<RZXMLElement*>(nullptr), recorder));
    EXPECT_EQ(recorder.events, "");
}

// After children moved up and down through insertion and removal, the walk
// still finds each one's position on the way back up.
TEST(WalkTree, FindsItsWayAfterInsertionsAndRemovals) {
    rzxml_model_test::Owned<RZXMLElement> root(MakeSample());
    ASSERT_TRUE(root->InsertChildCopy(0, root->children[1]));  // r(d(e),a(b,c),d(e))
    ASSERT_TRUE(root->children[1]->RemoveChild(0));            // r(d(e),a(c),d(e))
    ASSERT_TRUE(root->RemoveChild(0));                         // r(a(c),d(e))
    Recorder recorder;
    EXPECT_TRUE(rzxml::WalkTree(root.get(), recorder));
    EXPECT_EQ(recorder.events, "+r0 +a1 +c2 -c2 -a1 +d1 +e2 -e2 -d1 -r0 ");
}

}  // namespace
