// The whole library under allocation failure: every operation that
// allocates is run once for every allocation it makes, with that one
// failing. Each run must leave every object sound (the audits), leak
// nothing (the leak check, LeakSanitizer and valgrind), and keep the
// promises the interface makes for running out of memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixture_document.h"
#include "support/tree_audit.h"
#include "rzxml.h"
#include "support/failing_allocator.h"
#include "support/tree_check.h"
#include "support/wide.h"

namespace {

using rzxml_reliability::BuildDocument;
using rzxml_reliability::kEveryConstruct;
using rzxml_test::Fingerprint;
using rzxml_test::Text;

// Everything one run works on. The destructor releases what is left.
struct Objects {
    RZXMLElement* document = nullptr;     // root r with children x, y, z and one without a tag
    RZXMLElement* spare = nullptr;        // owned by nothing, offered to AppendChild
    RZXMLTag* tag = nullptr;              // owned by nothing
    RZXMLAttribute* attribute = nullptr;  // head of a chain owned by nothing
    // Starts empty, and the list operations under test fill it. AuditAll lets it hold only the
    // spare and elements that are still in the document.
    RZXMLListElement* list = nullptr;
    RZXMLListElement* source = nullptr;   // holds every element of document that has k
    RZXMLElement* madeElement = nullptr;  // what a factory, a copy or a parse made
    // What the operation reported. It starts as false, so a promise that reads false with no
    // failure in play fails its check.
    bool result = false;
    // The read position of the parse cases. The writing case only stores the lengths it gets back
    // here.
    int32_t position = 0;
    // State before the operation, for the promises.
    std::u16string document0;
    // The addresses show whether a child is still the same object, while the fingerprints below
    // show only whether its content is the same. Removal may keep the second without the first.
    std::vector<RZXMLElement*> children0;
    std::vector<std::u16string> childPrints0;
    std::u16string chain0;
    int32_t count0 = 0, capacity0 = 0;
    // The address of the array itself. If it is the same after a failed AddElement, the list was
    // not given another array on the way.
    RZXMLElement** items0 = nullptr;
    // Buffers for the writing operations, made before the sweep counts.
    std::vector<WideChar> text, outline;

    // The calls are made without a check for null, and madeElement is null in most cases. A case
    // that hands an object to another owner must therefore clear its pointer here, or the object
    // is released twice. The lists go after the document they point into, so releasing a list must
    // not read its elements.
    ~Objects() {
        DeleteRZXMLElement(document);
        DeleteRZXMLElement(spare);
        DeleteRZXMLTag(tag);
        DeleteRZXMLAttribute(attribute);
        DeleteRZXMLListElement(list);
        DeleteRZXMLListElement(source);
        DeleteRZXMLElement(madeElement);
    }
};

std::vector<RZXMLElement*> Children(const RZXMLElement* e) {
    return std::vector<RZXMLElement*>(e->children, e->children + e->childCount);
}

// Each run gets a new set built in the same way, so that the N-th allocation of an operation is
// the same one in the counting run and in the failing run. Nothing here checks for null, so it
// must be called while no failure is armed.
std::unique_ptr<Objects> Fresh() {
    auto o = std::make_unique<Objects>();
    o->document = BuildDocument();
    o->spare = rzxml_test::MakeElement(u"spare");
    o->spare->SetBodyText(u"s");
    o->tag = CreateRZXMLTag();
    o->attribute = CreateRZXMLAttribute();
    o->list = CreateRZXMLListElement();
    o->source = CreateRZXMLListElement();
    // Selects at every depth and gives no sort order. The state for the promises is taken after
    // this, once the set is complete.
    o->source->Select(u"*", o->document, true, u"attrib.k", nullptr);
    o->document0 = Fingerprint(o->document);
    o->children0 = Children(o->document);
    for (RZXMLElement* child : o->children0) o->childPrints0.push_back(Fingerprint(child));
    return o;
}

// Called from prepare by the cases that compare a chain, since only the case knows which chain it
// will change.
void RememberChain(Objects& o, const RZXMLAttribute* first) { o.chain0 = rzxml_test::ChainFingerprint(first); }
void RememberList(Objects& o) {
    o.count0 = o.list->count;
    o.capacity0 = o.list->capacity;
    o.items0 = o.list->items;
}

std::vector<std::u16string> ChildPrints(const RZXMLElement* e) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < e->childCount; ++i) out.push_back(Fingerprint(e->children[i]));
    return out;
}

// Compares content and addresses. The fingerprint alone would accept a child that was swapped for
// an equal copy; the addresses alone would miss a change inside a child.
bool DocumentUnchanged(const Objects& o) {
    return Fingerprint(o.document) == o.document0 && Children(o.document) == o.children0;
}

// A setter keeps a copy of the new text, or, when memory ran out, the old one.
void ExpectStored(const WideChar* now, const std::u16string& wanted, const std::u16string& old, bool failing) {
    // The new text is accepted in a failing run too, since the allocation that failed need not be
    // one the setter depends on. For SetName from "a" to "renamed", a failing run may leave either
    // text, and the run without failures only "renamed".
    if (Text(now) == wanted) return;
    EXPECT_TRUE(failing) << "stored " << rzxml_test::Narrow(now) << " with memory to spare";
    EXPECT_EQ(Text(now), old) << "a failed setter lost the old text";
}

// Every object sound, every string its length, nothing owned twice; the
// lists hold only elements of the document, each once for the list of
// unique results.
void AuditAll(const Objects& o) {
    // One ledger serves all the audits below, so an object that two of the trees, the tag or the
    // chain both hold is noticed as well as one held twice in a single tree.
    rzxml_test::Ledger ledger;
    for (const RZXMLElement* root : {o.document, o.spare, o.madeElement}) {
        if (root != nullptr) {
            ASSERT_EQ(rzxml_test::AuditTree(root, nullptr, ledger), "");
        }
    }
    // The tag is null here after a failed CreateRZXMLTag, and the attribute after a failed
    // CreateRZXMLAttribute; both audits are called all the same.
    ASSERT_EQ(rzxml_test::AuditTag(o.tag, ledger), "");
    ASSERT_EQ(rzxml_test::AuditChain(o.attribute, ledger), "");
    // Collected only after the tree passed its audit, since a failed ASSERT has already left this
    // function and the walk relies on sound child arrays.
    std::vector<RZXMLElement*> inTree = rzxml_test::CollectElements(o.document);
    for (const RZXMLListElement* list : {o.list, o.source}) {
        if (list == nullptr) continue;
        ASSERT_GE(list->count, 0);
        ASSERT_LE(list->count, list->capacity);
        // Either both are unset or neither is: a capacity without an array, or an array with a
        // capacity of zero, is a growth that stopped halfway.
        ASSERT_EQ(list->capacity == 0, list->items == nullptr);
        // The source list may point at children that a removal replaced.
        for (int32_t i = 0; list == o.list && i < list->count; ++i) {
            RZXMLElement* e = list->items[i];
            // Only addresses are compared and the element is not read, so a pointer to a released
            // element is reported here instead of being followed.
            bool known = e == o.spare || std::find(inTree.begin(), inTree.end(), e) != inTree.end();
            ASSERT_TRUE(known) << "a list holds an element that is not in the document";
        }
    }
}

// One operation and what it owes. Only run happens while allocations are counted and made to fail,
// so whatever else needs memory belongs elsewhere: buffers and remembered state in prepare,
// comparisons in promise. The lambdas capture nothing and pass everything through Objects.
struct SweepCase {
    const char* name;
    std::function<void(Objects&)> prepare;  // before the sweep counts (may be empty)
    std::function<void(Objects&)> run;      // the operation under test
    // A true failing means that memory ran out somewhere in run, not that the operation had to
    // fail, so a promise has to accept success as well.
    std::function<void(Objects&, bool failing)> promise;
    bool allocates = true;  // false: the operation must make no allocation at all
};

RZXMLElement* Child(Objects& o, int32_t i) { return o.document->children[i]; }
int32_t Length(const char16_t* s) { return static_cast<int32_t>(std::char_traits<char16_t>::length(s)); }
// Builds a string, so it is called from prepare and not from run. A text that is not there gives
// npos, which becomes -1 in the cast.
int32_t Find(const char16_t* s) { return static_cast<int32_t>(std::u16string(kEveryConstruct).find(s)); }
// Looked up anew at each use, because an operation may put another attribute first. The document
// must have a tag.
RZXMLAttribute* FirstAttribute(Objects& o) { return o.document->tag->firstAttribute; }

// A static inside the function is built at the first call, so the table is ready whenever the test
// registration below asks for it.
const std::vector<SweepCase>& Cases() {
    static const std::vector<SweepCase> cases = {
        // ---- factories
        {"CreateRZXMLElement",
         {},
         [](Objects& o) { o.madeElement = CreateRZXMLElement(nullptr); },
         [](Objects& o, bool failing) { EXPECT_TRUE(o.madeElement != nullptr || failing); }},
        {"CreateRZXMLElementCopy",
         {},
         [](Objects& o) { o.madeElement = CreateRZXMLElement(o.document); },
         [](Objects& o, bool failing) {
             EXPECT_TRUE(o.madeElement != nullptr || failing);
             if (o.madeElement != nullptr) {
                 // There is no middle way for a copy: even in a failing run it is either null or
                 // complete. A partial copy would differ from the fingerprint.
                 EXPECT_EQ(Fingerprint(o.madeElement), o.document0);
             }
             EXPECT_TRUE(DocumentUnchanged(o));
         }},
        {"CreateRZXMLTag",
         {},
         [](Objects& o) {
             // The tag from Fresh goes first, since the assignment below would lose it. On failure
             // the pointer becomes null, which the destructor passes on like any other.
             DeleteRZXMLTag(o.tag);
             o.tag = CreateRZXMLTag();
         },
         [](Objects& o, bool failing) { EXPECT_TRUE(o.tag != nullptr || failing); }},
        {"CreateRZXMLAttribute",
         {},
         [](Objects& o) {
             DeleteRZXMLAttribute(o.attribute);
             o.attribute = CreateRZXMLAttribute();
         },
         [](Objects& o, bool failing) { EXPECT_TRUE(o.attribute != nullptr || failing); }},
        {"CreateRZXMLListElement",
         {},
         [](Objects& o) {
             DeleteRZXMLListElement(o.list);
             o.list = CreateRZXMLListElement();
         },
         [](Objects& o, bool failing) { EXPECT_TRUE(o.list != nullptr || failing); }},

        // ---- attribute chain
        {"AttributeSetName",
         {},
         [](Objects& o) { FirstAttribute(o)->SetName(u"renamed"); },
         [](Objects& o, bool failing) { ExpectStored(FirstAttribute(o)->name, u"renamed", u"a", failing); }},
        {"AttributeSetValue",
         {},
         [](Objects& o) { FirstAttribute(o)->SetValue(u"a longer value"); },
         [](Objects& o, bool failing) { ExpectStored(FirstAttribute(o)->value, u"a longer value", u"1", failing); }},
        {"AttributeSetAttributeReplaces",
         {},
         [](Objects& o) { o.result = FirstAttribute(o)->SetAttribute(u"B", u"new"); },
         [](Objects& o, bool failing) {
             // The name is given as "B" and read back as "b". Expecting "new" there shows that
             // SetAttribute matches names without regard to case; had it added a second attribute,
             // "b" would still read "it's".
             EXPECT_TRUE(o.result || failing);
             ExpectStored(o.document->GetAttributeValueByName(u"b"), u"new", u"it's", failing);
         }},
        {"AttributeSetAttributeAppends", [](Objects& o) { RememberChain(o, FirstAttribute(o)); },
         [](Objects& o) { o.result = FirstAttribute(o)->SetAttribute(u"added", u"v"); },
         [](Objects& o, bool failing) {
             // A true result must mean that the attribute can be read back, even in a failing run.
             // A false one must leave the chain as it was, with no nameless or valueless attribute
             // at its end.
             if (o.result) {
                 EXPECT_EQ(Text(o.document->GetAttributeValueByName(u"added")), u"v");
             } else {
                 EXPECT_TRUE(failing);
                 EXPECT_EQ(rzxml_test::ChainFingerprint(FirstAttribute(o)), o.chain0);
             }
         }},
        {"AttributeSetAttributeFillsNameless",
         {},
         [](Objects& o) { o.result = o.attribute->SetAttribute(u"n", u"v"); },
         [](Objects& o, bool failing) {
             // The attribute has no name yet, so SetAttribute fills it instead of appending
             // another. Name and value go in together or not at all: if the second cannot be
             // stored, the first must be null again.
             if (o.result) {
                 EXPECT_EQ(Text(o.attribute->name), u"n");
                 EXPECT_EQ(Text(o.attribute->value), u"v");
             } else {
                 EXPECT_TRUE(failing);
                 EXPECT_EQ(o.attribute->name, nullptr);
                 EXPECT_EQ(o.attribute->value, nullptr);
             }
         }},
        {"AttributeNewAttribute", [](Objects& o) { RememberChain(o, FirstAttribute(o)); },
         [](Objects& o) { o.result = FirstAttribute(o)->NewAttribute() != nullptr; },
         [](Objects& o, bool failing) {
             EXPECT_TRUE(o.result || failing);
             if (!o.result) {
                 EXPECT_EQ(rzxml_test::ChainFingerprint(FirstAttribute(o)), o.chain0);
             }
         }},

        // ---- tag
        {"TagSetName",
         {},
         [](Objects& o) { o.document->tag->SetName(u"renamed"); },
         [](Objects& o, bool failing) { ExpectStored(o.document->tag->name, u"renamed", u"r", failing); }},
        {"TagSetAttributeOnEmptyTag",
         {},
         [](Objects& o) { o.result = o.tag->SetAttribute(u"n", u"v"); },
         [](Objects& o, bool failing) {
             // An attribute made before its name or value ran out of memory has to be taken off
             // the tag again, or the tag would keep an empty one.
             if (!o.result) {
                 EXPECT_TRUE(failing);
                 EXPECT_EQ(o.tag->firstAttribute, nullptr) << "the tag must stay without attributes";
             } else {
                 EXPECT_EQ(Text(o.tag->GetAttributeValueByName(u"n")), u"v");
             }
         }},
        {"TagSetAttributeAppends", [](Objects& o) { RememberChain(o, FirstAttribute(o)); },
         [](Objects& o) { o.result = o.document->tag->SetAttribute(u"d", u"4"); },
         [](Objects& o, bool failing) {
             EXPECT_TRUE(o.result || failing);
             if (!o.result) {
                 EXPECT_EQ(rzxml_test::ChainFingerprint(FirstAttribute(o)), o.chain0);
             }
         }},
        {"TagNewAttributeOnEmptyTag",
         {},
         [](Objects& o) { o.result = o.tag->NewAttribute() != nullptr; },
         [](Objects& o, bool failing) {
             EXPECT_TRUE(o.result || failing);
             if (!o.result) {
                 EXPECT_EQ(o.tag->firstAttribute, nullptr);
             }
         }},
        {"TagRemoveFirstAttribute",
         {},
         [](Objects& o) { o.result = o.document->tag->RemoveAttribute(u"a"); },
         [](Objects& o, bool) {
             // The failing flag is ignored: removal must succeed even when its allocation fails.
             // The case leaves allocates at true, so the sweep also expects at least one
             // allocation here.
             EXPECT_TRUE(o.result);
             EXPECT_FALSE(o.document->HasAttribute(u"a"));
             // The chain was a, b, c. With a gone, b moves to index 0 and c to index 1, and c must
             // still have its decoded value.
             EXPECT_EQ(Text(o.document->GetAttributeName(0)), u"b");
             EXPECT_EQ(Text(o.document->GetAttributeValue(1)), u"A<\u20AC");
         }},
        {"TagRemoveMiddleAttribute",
         {},
         [](Objects& o) { o.result = o.document->tag->RemoveAttribute(u"b"); },
         [](Objects& o, bool) {
             EXPECT_TRUE(o.result);
             EXPECT_EQ(o.document->tag->GetAttributeCount(), 2);
             EXPECT_EQ(Text(o.document->GetAttributeName(1)), u"c");
             EXPECT_EQ(Text(o.document->GetAttributeValue(1)), u"A<\u20AC");
         }},

        // ---- element
        {"SetBodyText",
         {},
         [](Objects& o) { o.document->SetBodyText(u"replaced"); },
         [](Objects& o, bool failing) { ExpectStored(o.document->bodyText, u"replaced", u"lead & text", failing); }},
        {"AppendChild",
         {},
         [](Objects& o) {
             o.result = o.document->AppendChild(o.spare);
             // The document owns the spare now, so the destructor must not release it as well.
             // After a refusal the pointer stays and the destructor releases it.
             if (o.result) o.spare = nullptr;
         },
         [](Objects& o, bool failing) {
             if (o.result) return;
             EXPECT_TRUE(failing);
             EXPECT_TRUE(DocumentUnchanged(o));
             EXPECT_EQ(o.spare->parent, nullptr) << "a refused child stays with the caller";
         }},
        {"AppendChildCopy",
         {},
         [](Objects& o) { o.result = Child(o, 1)->AppendChildCopy(o.document) != nullptr; },
         [](Objects& o, bool failing) {
             if (o.result) {
                 RZXMLElement* y = Child(o, 1);
                 // The source contains y, the element that receives the copy. The last child of y
                 // must match the document as it was before the call, so the copy must not contain
                 // itself.
                 EXPECT_EQ(Fingerprint(y->children[y->childCount - 1]), o.document0);
             } else {
                 EXPECT_TRUE(failing);
                 EXPECT_TRUE(DocumentUnchanged(o));
             }
         }},
        {"InsertChildCopyOfItself",
         {},
         [](Objects& o) { o.result = o.document->InsertChildCopy(2, o.document); },
         [](Objects& o, bool failing) {
             if (o.result) {
                 EXPECT_EQ(Fingerprint(Child(o, 2)), o.document0) << "the copy is of the element as it was";
                 // Four children become five: the copy takes slot 2, and the child that was there
                 // moves to slot 3 as the same object.
                 EXPECT_EQ(Child(o, 3), o.children0[2]) << "insertion keeps the children as they are";
             } else {
                 EXPECT_TRUE(failing);
                 EXPECT_TRUE(DocumentUnchanged(o));
             }
         }},
        {"RemoveChildCompacts",
         {},
         [](Objects& o) { o.result = o.document->RemoveChild(0); },
         [](Objects& o, bool) {
             EXPECT_TRUE(o.result);
             std::vector<std::u16string> survivors(o.childPrints0.begin() + 1, o.childPrints0.end());
             // Compares content and not addresses, because compaction may put a survivor's content
             // into another element object.
             EXPECT_EQ(ChildPrints(o.document), survivors) << "the moved children keep their content";
         }},
        {"RemoveChildrenCompacts",
         {},
         [](Objects& o) { o.result = o.document->RemoveChildren(u"y"); },
         [](Objects& o, bool) {
             EXPECT_TRUE(o.result);
             // The document's children are x, y, z and one without a tag, so dropping y at index 1
             // leaves the prints 0, 2 and 3.
             std::vector<std::u16string> survivors = {o.childPrints0[0], o.childPrints0[2], o.childPrints0[3]};
             EXPECT_EQ(ChildPrints(o.document), survivors) << "the moved children keep their content";
             EXPECT_EQ(Child(o, 0), o.children0[0]) << "a child before the removed one stays itself";
         }},

        // ---- reading
        {"ParseDocument", [](Objects& o) { o.madeElement = CreateRZXMLElement(nullptr); },
         [](Objects& o) { o.result = o.madeElement->Parse(kEveryConstruct, &o.position, -1); },
         [](Objects& o, bool failing) {
             if (failing) return;  // a partial tree is all a failed parse promises
             EXPECT_TRUE(o.result);
             EXPECT_EQ(Text(o.madeElement->GetTagName()), u"r");
             // One fewer than the four children of the built document, so the two fixtures cannot
             // be swapped for each other in these counts.
             EXPECT_EQ(o.madeElement->childCount, 3);
         }},
        {"ParseIntoExistingElement",
         {},
         [](Objects& o) {
             // Begins inside r: two more children, w and v, and then the end tag that closes the
             // document's own root. It is static, so that run only has to parse it.
             static const char16_t kMore[] = u"<w x='1' y=\"&lt;\">t&amp;u<![CDATA[c]]></w><v/></r>";
             o.result = o.document->Parse(kMore, &o.position, -1);
         },
         [](Objects& o, bool failing) {
             if (failing) return;
             EXPECT_TRUE(o.result);
             // The four children that were there, plus w and v. Parsing adds to an element and
             // does not clear it first.
             EXPECT_EQ(o.document->childCount, 6);
         }},
        {"TagParse", [](Objects& o) { o.position = Find(u"<r a="); },
         [](Objects& o) { o.result = o.tag->Parse(kEveryConstruct, &o.position, Length(kEveryConstruct)); },
         [](Objects& o, bool failing) {
             if (failing) return;
             EXPECT_TRUE(o.result);
             EXPECT_EQ(Text(o.tag->name), u"r");
             EXPECT_EQ(o.tag->GetAttributeCount(), 3);
             EXPECT_EQ(Text(o.tag->GetAttributeValue(1)), u"it's");
         }},
        {"AttributeParse", [](Objects& o) { o.position = Find(u"c='"); },
         [](Objects& o) { o.result = o.attribute->Parse(kEveryConstruct, &o.position, Length(kEveryConstruct)); },
         [](Objects& o, bool failing) {
             if (failing) return;
             EXPECT_TRUE(o.result);
             EXPECT_EQ(Text(o.attribute->name), u"c");
             EXPECT_EQ(Text(o.attribute->value), u"A<\u20AC");
         }},

        // ---- writing
        {"WritingAllocatesNothing",
         [](Objects& o) {
             // One unit more than the measure, for the terminator. The buffer is sized here
             // because growing it in run would count as an allocation of the library.
             o.text.resize(static_cast<size_t>(o.document->GetSerializedLength()) + 1);
             // The zeros make the outline an empty terminated string before AppendOutline gets it.
             o.outline.assign(4096, 0);
         },
         [](Objects& o) {
             // The values are stored only to take the results. The real check of this case is in
             // the test body, which demands a total of zero allocations.
             o.position = o.document->GetSerializedLength();
             o.position = o.document->ToString(o.text.data());
             o.result = o.document->AppendOutline(o.outline.data());
         },
         [](Objects&, bool) {}, false},

        // ---- lists and selection
        {"AddElementFirst", [](Objects& o) { RememberList(o); },
         [](Objects& o) { o.result = o.list->AddElement(o.document, u"k", false); },
         [](Objects& o, bool failing) {
             if (o.result) return;
             EXPECT_TRUE(failing);
             EXPECT_EQ(o.list->count, o.count0);
             EXPECT_EQ(o.list->capacity, o.capacity0);
             EXPECT_EQ(o.list->items, o.items0);
         }},
        {"AddElementGrows",
         [](Objects& o) {
             // Fills the list until count equals capacity, so that the next AddElement has to grow
             // it. The test for zero is needed because a new list with capacity 0 would otherwise
             // count as full already. The index goes 0, 1, 2, 0 and so on, so the child without a
             // tag is not used.
             while (o.list->count == 0 || o.list->count < o.list->capacity) {
                 o.list->AddElement(Child(o, o.list->count % 3), u"k DESC", false);
             }
             // Must come after the filling, since the promise compares with the full list and not
             // with the empty one.
             RememberList(o);
         },
         [](Objects& o) { o.result = o.list->AddElement(Child(o, 1), u"k DESC", false); },
         [](Objects& o, bool failing) {
             if (o.result) {
                 EXPECT_EQ(o.list->count, o.count0 + 1);
                 return;
             }
             EXPECT_TRUE(failing);
             EXPECT_EQ(o.list->count, o.count0);
             EXPECT_EQ(o.list->capacity, o.capacity0);
             EXPECT_EQ(o.list->items, o.items0) << "a list that cannot grow stays as it was";
         }},
        {"Select",
         {},
         [](Objects& o) { o.result = o.list->Select(u"*", o.document, true, u"attrib.k", u"k"); },
         [](Objects& o, bool failing) {
             EXPECT_TRUE(DocumentUnchanged(o));
             if (!failing) {
                 // A failing run may find fewer, so the number is checked only without failures.
                 // AuditAll still requires that whatever was found belongs to the document.
                 EXPECT_EQ(o.list->GetCount(), 3);
             }
         }},
        {"Refine", [](Objects& o) { o.list->AddElement(o.document, nullptr, false); },
         [](Objects& o) { o.result = o.list->Refine(o.source, u"attrib.k.value>='2'", u"k DESC"); },
         [](Objects& o, bool failing) {
             EXPECT_TRUE(DocumentUnchanged(o));
             if (!failing) {
                 // The document that prepare added, plus the three elements of the source, which
                 // all pass the filter. Refine therefore adds to what the list already holds.
                 EXPECT_EQ(o.list->GetCount(), 4);
             }
         }},
    };
    return cases;
}

// GoogleTest finds this by its argument type, so it must stay in the namespace of SweepCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name; }

class AllocationSweep : public testing::TestWithParam<SweepCase> {};

TEST_P(AllocationSweep, EveryAllocationOfTheOperation) {
    const SweepCase& c = GetParam();
    int64_t runs = 0;
    int64_t total = rzxml_test::SweepAllocationFailures(
        [&c] {
            std::unique_ptr<Objects> o = Fresh();
            // The check is needed because calling an empty std::function throws.
            if (c.prepare) c.prepare(*o);
            return o;
        },
        [&c](std::unique_ptr<Objects>& o, bool) { c.run(*o); },
        [&c, &runs](std::unique_ptr<Objects>& o, bool failing) {
            ++runs;
            // The first check belongs to the run without failures, so the number is one behind:
            // the second check has runs at 2 and reports allocation 1.
            SCOPED_TRACE(failing ? "with allocation " + std::to_string(runs - 1) + " failing" : "without failures");
            AuditAll(*o);
            c.promise(*o, failing);
        });
    RecordProperty("allocation_points", std::to_string(total));
    printf("[ sweep    ] %s: %lld allocation points\n", c.name, static_cast<long long>(total));
    if (c.allocates) {
        // Without this a sweep that counted nothing would pass after a single run, having tested
        // no failure at all.
        EXPECT_GT(total, 0) << "the sweep saw no allocation to fail";
    } else {
        EXPECT_EQ(total, 0) << "this operation must not allocate";
    }
}

// The same operations when memory stays short: every allocation from the
// N-th on fails, which takes the cleanup paths after a first failure.
TEST_P(AllocationSweep, EveryAllocationFromTheNthOn) {
    const SweepCase& c = GetParam();
    auto setup = [&c] {
        std::unique_ptr<Objects> o = Fresh();
        if (c.prepare) c.prepare(*o);
        return o;
    };
    int64_t total = 0;
    {
        std::unique_ptr<Objects> o = setup();
        // The loop below numbers allocations from 1, so arming with 0 makes none fail and only
        // counts them. The block around it releases this run's objects before the loop begins.
        rzxml_test::FailingAllocator::Arm(0);
        c.run(*o);
        total = rzxml_test::FailingAllocator::Disarm();
    }
    // With a total of 3, the first pass fails allocations 1, 2 and 3, the second 2 and 3, the
    // third only the last. A total of zero gives no pass.
    for (int64_t n = 1; n <= total; ++n) {
        SCOPED_TRACE("with every allocation from " + std::to_string(n) + " on failing");
        std::unique_ptr<Objects> o = setup();
        // Armed only after setup, which needs its memory, and disarmed before the audits, which
        // build strings and lists of their own.
        rzxml_test::FailingAllocator::Arm(n, true);
        c.run(*o);
        rzxml_test::FailingAllocator::Disarm();
        AuditAll(*o);
        // Failing is true in every pass: n is at most the total, and the operation runs as it did
        // in the count until it reaches that allocation.
        c.promise(*o, true);
    }
}

// The case name becomes part of the test name, so each name must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(WholeLibrary, AllocationSweep, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<SweepCase>& p) { return p.param.name; });

}  // namespace
