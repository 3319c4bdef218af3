// Appends that would leave an object owned twice, or a tree or chain that
// comes back on itself, are refused and change nothing; the release routine
// leaves an element that its parent still owns alone.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model_helpers.h"
#include "rzxml.h"
#include "support/tree_check.h"
#include "support/wide.h"

namespace {

using rzxml_model_test::DescribeChain;
using rzxml_model_test::MakeChain;
using rzxml_test::AddChild;
using rzxml_test::CheckTree;
using rzxml_test::Describe;
using rzxml_test::MakeElement;

// The tree r(a(b(c)),d) and two loose roots, x (a leaf) and y(z), each
// element reachable by its name.
class Forest {
public:
    Forest() {
        RZXMLElement* r = Add(MakeElement(u"r"));
        RZXMLElement* a = Add(AddChild(r, u"a"));
        RZXMLElement* b = Add(AddChild(a, u"b"));
        Add(AddChild(b, u"c"));
        Add(AddChild(r, u"d"));
        Add(MakeElement(u"x"));
        Add(AddChild(Add(MakeElement(u"y")), u"z"));
    }
    ~Forest() {
        // Of the three roots, those still roots now (x and y may have been
        // appended) are found first, then released with all they hold.
        std::vector<RZXMLElement*> roots;
        for (const char* name : {"r", "x", "y"}) {
            RZXMLElement* e = byName_.at(name);
            if (e->parent == nullptr) roots.push_back(e);
        }
        for (RZXMLElement* e : roots) DeleteRZXMLElement(e);
    }
    Forest(const Forest&) = delete;
    Forest& operator=(const Forest&) = delete;

    RZXMLElement* operator[](const std::string& name) const { return byName_.at(name); }
    // Each root's subtree, "r(...) x y(z)", followed by each root's soundness.
    std::string Picture() const {
        std::string out;
        for (const char* name : {"r", "x", "y"}) {
            RZXMLElement* e = byName_.at(name);
            if (e->parent != nullptr) continue;
            out += Describe(e) + " ";
            std::string fault = CheckTree(e);
            if (!fault.empty()) out += "[" + fault + "] ";
        }
        return out;
    }

private:
    RZXMLElement* Add(RZXMLElement* e) {
        byName_[rzxml_test::Narrow(e->GetTagName())] = e;
        return e;
    }
    std::map<std::string, RZXMLElement*> byName_;
};

TEST(Ownership, AppendChildRefusesWhatTheTreeOwnsOrWhatHoldsTheTarget) {
    struct Case {
        const char* target;
        const char* child;
        bool accepted;
        const char* picture;  // after the call; a refusal leaves the start picture
    } const cases[] = {
        // Refused: the child has a parent already.
        {"a", "d", false, nullptr},  // a sibling
        {"r", "c", false, nullptr},  // a grandchild
        {"x", "b", false, nullptr},  // into another tree
        {"b", "c", false, nullptr},  // its own parent, again
        // Refused: the child is the target or one of its ancestors.
        {"a", "a", false, nullptr},
        {"x", "x", false, nullptr},  // a root without children
        {"a", "r", false, nullptr},
        {"c", "r", false, nullptr},  // from the deepest element to the root
        // Accepted: loose roots that hold nothing of the target.
        {"c", "x", true, "r(a(b(c(x))),d) y(z) "},
        {"r", "y", true, "r(a(b(c)),d,y(z)) x "},
        {"x", "y", true, "r(a(b(c)),d) x(y(z)) "},
        {"z", "x", true, "r(a(b(c)),d) y(z(x)) "},
    };
    const std::string start = "r(a(b(c)),d) x y(z) ";
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.target) + " <- " + k.child);
        Forest f;
        ASSERT_EQ(f.Picture(), start);
        RZXMLElement* target = f[k.target];
        RZXMLElement* child = f[k.child];
        RZXMLElement* formerParent = child->parent;
        EXPECT_EQ(target->AppendChild(child), k.accepted);
        EXPECT_EQ(f.Picture(), k.accepted ? k.picture : start);
        EXPECT_EQ(child->parent, k.accepted ? target : formerParent);
        // The writer walks the whole tree: it must come to an end.
        RZXMLElement* root = f["r"];
        std::u16string text(static_cast<size_t>(root->GetSerializedLength()) + 1, u'\0');
        EXPECT_EQ(root->ToString(&text[0]), root->GetSerializedLength());
    }
}

TEST(Ownership, ReleasingAnElementThatHasAParentDoesNothing) {
    Forest f;
    RZXMLElement* b = f["b"];
    DeleteRZXMLElement(b);
    DeleteRZXMLTag(f["d"]);  // the four names are one routine
    EXPECT_EQ(f.Picture(), "r(a(b(c)),d) x y(z) ");
    EXPECT_EQ(f["a"]->GetChild(0), b);
    // Once taken out of the tree, the removed subtree goes with its parent's
    // removal, and the release routine is never asked about it again.
    EXPECT_TRUE(f["r"]->RemoveChild(0));
    EXPECT_EQ(f.Picture(), "r(d) x y(z) ");
}

// Releases a chain that the test built by hand, after cutting any link
// that leads into a chain owned elsewhere.
struct ChainOwner {
    RZXMLAttribute* head;
    RZXMLAttribute* cutAfter;
    ~ChainOwner() {
        if (cutAfter != nullptr) cutAfter->next = nullptr;
        DeleteRZXMLAttribute(head);
    }
};

TEST(Ownership, AppendAttributeRefusesAChainThatWouldComeBackOnItself) {
    enum class Given { First, Middle, Last, SharesTheLast, Separate, FromTheMiddleTheFirst };
    struct Case {
        const char* label;
        Given given;
        bool accepted;
        const char* chain;  // the chain from a1 afterwards
    } const cases[] = {
        {"the head itself", Given::First, false, "a1=1,a2=2,a3=3"},
        {"one in the middle", Given::Middle, false, "a1=1,a2=2,a3=3"},
        {"the last one", Given::Last, false, "a1=1,a2=2,a3=3"},
        {"a chain that leads into this one", Given::SharesTheLast, false, "a1=1,a2=2,a3=3"},
        {"an earlier one, from the middle", Given::FromTheMiddleTheFirst, false, "a1=1,a2=2,a3=3"},
        {"a separate chain", Given::Separate, true, "a1=1,a2=2,a3=3,b1=4,b2=5"},
    };
    for (bool throughTag : {false, true}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.label) + (throughTag ? ", through the tag" : ""));
            RZXMLTag* tag = CreateRZXMLTag();
            RZXMLAttribute* a1 = MakeChain({{u"a1", u"1"}, {u"a2", u"2"}, {u"a3", u"3"}});
            tag->firstAttribute = a1;
            RZXMLAttribute* a2 = a1->next;
            RZXMLAttribute* a3 = a2->next;
            RZXMLAttribute* b1 = MakeChain({{u"b1", u"4"}, {u"b2", u"5"}});
            // x -> a2 -> a3: a chain whose tail this one owns.
            RZXMLAttribute* x = MakeChain({{u"x", u"6"}});
            x->next = a2;
            ChainOwner xOwner{x, x};

            RZXMLAttribute* given = nullptr;
            RZXMLAttribute* on = a1;
            switch (k.given) {
                case Given::First: given = a1; break;
                case Given::Middle: given = a2; break;
                case Given::Last: given = a3; break;
                case Given::SharesTheLast: given = x; break;
                case Given::Separate: given = b1; break;
                case Given::FromTheMiddleTheFirst:
                    given = a1;
                    on = a2;
                    break;
            }
            bool accepted = throughTag && on == a1 ? tag->AppendAttribute(given) : on->AppendAttribute(given);
            EXPECT_EQ(accepted, k.accepted);
            EXPECT_EQ(DescribeChain(a1), k.chain);
            EXPECT_EQ(tag->GetAttributeCount(), k.accepted ? 5 : 3);
            EXPECT_GT(tag->GetSerializedLength(), 0);  // the writer's walk ends
            if (!accepted) DeleteRZXMLAttribute(b1);
            DeleteRZXMLTag(tag);
        }
    }
}

TEST(Ownership, ATagWithoutAttributesTakesAnyChain) {
    RZXMLTag* tag = CreateRZXMLTag();
    RZXMLAttribute* chain = MakeChain({{u"k", u"v"}, {u"l", u"w"}});
    EXPECT_TRUE(tag->AppendAttribute(chain));
    EXPECT_EQ(tag->firstAttribute, chain);
    EXPECT_FALSE(tag->AppendAttribute(chain->next));
    EXPECT_EQ(DescribeChain(tag->firstAttribute), "k=v,l=w");
    DeleteRZXMLTag(tag);
}

}  // namespace
