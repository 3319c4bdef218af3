// Runs fuzzed sequences of edits on a few trees at once and checks every
// tree after every step: parent links, child counts and arrays, string
// lengths, single ownership across all trees, and what each edit promises
// (copies equal their sources as they were, removals keep the survivors,
// setters store what they were given, refused or failed edits change
// nothing). A step may run with its N-th allocation failing.
//
// Input: a sequence of steps, each an operation byte and its operands.
#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/element_copy.h"
#include "model/page_store.h"
#include "rzxml.h"
#include "rzxml/save.hpp"
#include "support/failing_allocator.h"
#include "harness/fuzz_input.h"
#include "harness/report.h"
#include "support/member_dump.h"
#include "support/tree_audit.h"
#include "support/write_check.h"

using namespace rzxml_fuzz;
using namespace rzxml_test;
using rzxml_test::FailingAllocator;

namespace {

constexpr int kSlots = 4;
constexpr size_t kMaxElements = 400;  // keeps copies of copies from exploding
// Bounds one run, since every step is followed by an audit of all the trees.
constexpr int kMaxSteps = 200;

using Str = std::optional<std::u16string>;
// Keeps null apart from the empty string: null gives an empty optional, u"" an optional that holds
// "". The units are copied, so the result stays valid after the library replaces or releases the
// string it came from.
Str Copy(const WideChar* s) { return s == nullptr ? Str() : Str(std::u16string(s)); }

// Folds A to Z only, so 'A' (65) becomes 'a' (97) and every other unit, accented letters included,
// must match exactly.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
}

// One attribute as the model sees it. A null name or value equals another null, but not an empty
// string.
struct Pair {
    Str name, value;
    bool operator==(const Pair& o) const { return name == o.name && value == o.value; }
};
using Chain = std::vector<Pair>;

// Copies the chain into plain values that can be compared after the library has changed it. The
// cap of 10000 ends the loop even if a wrong link closes the chain into a ring.
Chain ReadChain(const RZXMLAttribute* a) {
    Chain out;
    for (; a != nullptr && out.size() < 10000; a = a->next) out.push_back({Copy(a->name), Copy(a->value)});
    return out;
}

// The chain's SetAttribute, on a model of the chain from the attribute it is called on.
bool ModelSetAttribute(Chain& chain, const Str& name, const Str& value) {
    // A chain refuses a null name and stays as it was; the caller expects false from the library
    // as well.
    if (!name) return false;
    for (Pair& p : chain) {
        // The first attribute without a name is taken over, even when a later one carries the
        // name. Setting "a" on (null), (a) gives two attributes named a.
        if (!p.name) {
            p = {name, value};
            return true;
        }
        // A match ignores case and replaces the value alone. Setting "A" on an attribute named "a"
        // leaves the name "a".
        if (SameIgnoringCase(*p.name, *name)) {
            p.value = value;
            return true;
        }
    }
    chain.push_back({name, value});
    return true;
}

// Holds the trees and loose parts that the steps work on. Each step reads its operands from the
// input, notes the state before, makes its library call and compares the outcome with what a small
// model predicts; AuditAll then looks at everything again. An object has one owner at a time: a
// tree, a loose member or the running step. Steps that pass ownership on must clear the old
// pointer, or the destructor would release the object twice.
class World {
public:
    explicit World(FuzzInput& in) : in_(in) {}
    // Releases what the steps left behind. The loose tag and chain belong to no tree, so they need
    // calls of their own.
    ~World() {
        for (RZXMLElement*& root : roots_) DeleteRZXMLElement(root);
        DeleteRZXMLTag(looseTag_);
        DeleteRZXMLAttribute(looseChain_);
    }

    void Run() {
        // The first trees are bare elements without a tag, made before a fault can be armed.
        for (int i = 0; i < kSlots; ++i) roots_[i] = CreateRZXMLElement(nullptr);
        for (int step = 0; step < kMaxSteps && !in_.Empty(); ++step) {
            Step();
            AuditAll();
        }
    }

private:
    // ---- the fault window around the one library call a step is about
    template <class Call>
    auto Guarded(Call call) -> decltype(call()) {
        // Arms the allocator just for the call itself. The snapshots, strings and model chains of
        // the checks allocate too, and would otherwise use up the count or fail themselves.
        if (failAt_ > 0) FailingAllocator::Arm(failAt_, sticky_);
        auto result = call();
        if (failAt_ > 0) {
            // Disarmed before anything else runs, so the checks that follow can allocate. failed_
            // then tells them whether a refusal has an excuse.
            FailingAllocator::Disarm();
            failed_ = FailingAllocator::Failed();
        }
        return result;
    }
    template <class Call>
    void GuardedVoid(Call call) {
        // Guarded keeps the call's result in a variable, which cannot be void, so the call is
        // wrapped to return a 0 that nobody reads.
        Guarded([&] {
            call();
            return 0;
        });
    }

    // Reports the broken rule together with the operation numbers run so far, and does not return,
    // so callers need no path after it.
    [[noreturn]] void Broken(const std::string& what) { Fail(what, "steps:\n" + log_); }
    void Check(bool holds, const char* what) {
        if (!holds) Broken(what);
    }

    void AuditAll() {
        // One ledger serves all trees, the loose tag and the loose chain, so that an object held
        // by two of them can be noticed, not just one held twice in the same tree.
        Ledger ledger;
        for (int i = 0; i < kSlots; ++i) {
            if (roots_[i] != nullptr) {
                std::string fault = AuditTree(roots_[i], nullptr, ledger);
                if (!fault.empty()) Broken("tree " + std::to_string(i) + ": " + fault);
            }
        }
        if (looseTag_ != nullptr) {
            std::string fault = AuditTag(looseTag_, ledger);
            if (!fault.empty()) Broken("loose tag: " + fault);
        }
        std::string fault = AuditChain(looseChain_, ledger);
        if (!fault.empty()) Broken("loose chain: " + fault);
    }

    // ---- operands
    size_t ElementCount() const {
        size_t n = 0;
        for (RZXMLElement* root : roots_) n += CollectElements(root).size();
        return n;
    }

    // Wraps any byte to a slot: 6 gives slot 2.
    int Slot() { return in_.Byte() % kSlots; }

    // Some element of some tree, or null when every slot is empty.
    RZXMLElement* Node(int* slotOut = nullptr) {
        int slot = Slot();
        // Moves on from an empty slot, wrapping at the end. With slots 2 and 3 empty and a byte of
        // 6, the search goes 2, 3, 0 and settles on 0.
        for (int tries = 0; tries < kSlots && roots_[slot] == nullptr; ++tries) slot = (slot + 1) % kSlots;
        // Reports the slot really used, which may differ from the one the byte named; AdoptRoot
        // depends on this to tell two trees apart.
        if (slotOut != nullptr) *slotOut = slot;
        if (roots_[slot] == nullptr) return nullptr;
        std::vector<RZXMLElement*> all = CollectElements(roots_[slot]);
        // The second byte picks the element, modulo the tree's size. It is not read when all slots
        // are empty.
        return all[in_.Byte() % all.size()];
    }

    // A string operand: from a small set (so names collide, in all cases),
    // null, fuzzed units, or a string the trees themselves hold.
    const WideChar* Text() {
        static const char16_t* const kPool[] = {u"a", u"b", u"A", u"ab", u"", u"x y", u"CDATA", u"<&>'\""};
        // The first byte chooses the kind: 0 to 7 a pool string, 8 to 11 null, 12 to 19 a string
        // held by a tree, and from 20 on a string of fuzzed units.
        uint8_t b = in_.Byte();
        if (b < 8) return kPool[b];
        if (b < 12) return nullptr;
        if (b < 20) {
            // This hands out the live pointer, not a copy, so a setter can be given the very
            // string it is about to replace. Steps that compare against the operand later must
            // copy it before the call.
            RZXMLElement* e = Node();
            if (e == nullptr) return nullptr;
            // The low two bits choose the member: 12 gives a body text, 13 a tag name, 14 the
            // first attribute's name and 15 its value. A missing tag or attribute gives null.
            switch (b & 3) {
                case 0: return e->bodyText;
                case 1: return e->tag == nullptr ? nullptr : e->tag->name;
                case 2:
                    return e->tag == nullptr || e->tag->firstAttribute == nullptr ? nullptr
                                                                                  : e->tag->firstAttribute->name;
                default:
                    return e->tag == nullptr || e->tag->firstAttribute == nullptr ? nullptr
                                                                                  : e->tag->firstAttribute->value;
            }
        }
        std::u16string s;
        // Up to five units: a byte of 23 asks for 5, while 24 asks for none and yields an empty
        // string, which is not null.
        for (int n = b % 6; n > 0; --n) {
            WideChar u = in_.Unit();
            // A zero unit would end the string early once it is passed as a pointer, so it is left
            // out.
            if (u != 0) s.push_back(u);
        }
        // A step may hold two operands at once. Adding to the end of a deque leaves its elements
        // where they are, so the first pointer survives the second call.
        scratch_.push_back(std::move(s));
        return scratch_.back().c_str();
    }

    // Builds a tagged element outside the fault window, so the results are used without a null
    // check. The caller owns it until an append succeeds.
    static RZXMLElement* NewNamed(const WideChar* name) {
        RZXMLElement* e = CreateRZXMLElement(nullptr);
        e->tag = CreateRZXMLTag();
        e->tag->SetName(name);
        return e;
    }

    // Walks at most k links and stops at the last attribute: 200 on a chain of three gives the
    // third. The result is null only when the tag has no attributes.
    RZXMLAttribute* AttributeOf(RZXMLTag* tag) {
        uint8_t k = in_.Byte();
        RZXMLAttribute* a = tag->firstAttribute;
        for (; a != nullptr && k > 0 && a->next != nullptr; --k) a = a->next;
        return a;
    }

    static std::vector<RZXMLElement*> Children(RZXMLElement* e) {
        return std::vector<RZXMLElement*>(e->children, e->children + e->childCount);
    }
    // Describes the children by content instead of address, for removals that may put a copy in a
    // survivor's place.
    static std::vector<std::u16string> ChildPrints(RZXMLElement* e) {
        std::vector<std::u16string> out;
        for (int32_t i = 0; i < e->childCount; ++i) out.push_back(Fingerprint(e->children[i]));
        return out;
    }

    // The element, its children's identities and its content, as they were.
    struct Snapshot {
        // The child pointers are compared and not followed, so a snapshot may outlive the children
        // it lists.
        std::u16string print;
        std::vector<RZXMLElement*> children;
    };
    static Snapshot Take(RZXMLElement* e) { return {Fingerprint(e), Children(e)}; }
    // Asks for the same content and the same child objects in the same order; an equal copy in
    // place of a child counts as a change.
    bool Same(RZXMLElement* e, const Snapshot& s) const {
        return Fingerprint(e) == s.print && Children(e) == s.children;
    }

    // ---- the steps
    void Step() {
        uint8_t op = in_.Byte();
        // Cleared for each step, so that an earlier step's failed allocation cannot excuse a
        // refusal in this one.
        failed_ = false;
        // Ends the life of the previous step's operand strings. Nothing in the trees may still
        // point at them.
        scratch_.clear();
        // Logged before the operation runs, so a report's last entry is the step that broke a
        // rule.
        log_ += std::to_string(op % 22) + (failAt_ > 0 ? "(failing #" + std::to_string(failAt_) + ")" : "") + " ";
        switch (op % 22) {
            case 0: AppendNew(); break;
            case 1: AppendCopy(); break;
            case 2: InsertCopy(); break;
            case 3: RemoveChild(); break;
            case 4: RemoveChildren(); break;
            case 5: SetAttribute(); break;
            case 6: RemoveAttribute(); break;
            case 7: SetTagName(); break;
            case 8: SetBody(); break;
            case 9: SetEmpty(); break;
            case 10: MoveTag(); break;
            case 11: NewAttribute(); break;
            case 12: AttributeSetters(); break;
            case 13: LooseChain(); break;
            case 14: CopyIntoSlot(); break;
            case 15: ParseInto(); break;
            case 16: Release(); break;
            case 17: WriteCheck(); break;
            case 18: Queries(); break;
            case 19:
                // Picks a count from 1 to 24, and odd counts are sticky: a byte of 6 gives 7,
                // sticky, and a byte of 7 gives 8, not sticky.
                failAt_ = 1 + in_.Byte() % 24;
                sticky_ = (failAt_ & 1) != 0;
                // Returns past the reset below, which is what carries the count over to the next
                // step.
                return;  // applies to the next step
            case 20: AdoptRoot(); break;
            default: Version(); break;
        }
        // The count lasts for one step, even if that step returned early and made no guarded call.
        failAt_ = 0;
    }

    void AppendNew() {
        RZXMLElement* e = Node();
        if (e == nullptr) return;
        // An odd byte tries a null child instead, which must be refused and change nothing.
        if (in_.Byte() & 1) {
            Snapshot before = Take(e);
            Check(!Guarded([&] { return e->AppendChild(nullptr); }) && Same(e, before),
                  "AppendChild(null) did something");
            return;
        }
        if (ElementCount() >= kMaxElements) return;
        // The child is still this step's own here. A successful append passes it to e; after a
        // failed one it is deleted below, or it would leak.
        RZXMLElement* child = NewNamed(Text());
        Snapshot before = Take(e);
        if (Guarded([&] { return e->AppendChild(child); })) {
            Check(e->childCount == static_cast<int32_t>(before.children.size()) + 1 &&
                      e->children[e->childCount - 1] == child && child->parent == e,
                  "AppendChild did not take the child last");
        } else {
            // The pattern of all the fallible steps: a refusal is accepted only if an allocation
            // was made to fail, and then the tree must be as before.
            Check(failed_, "AppendChild failed with memory to spare");
            Check(Same(e, before) && child->parent == nullptr, "a failed AppendChild changed something");
            DeleteRZXMLElement(child);
        }
    }

    // One byte value in eight gives null, the copy of nothing; no further operand bytes are read
    // in that case.
    RZXMLElement* Source() { return in_.Byte() % 8 == 0 ? nullptr : Node(); }

    void AppendCopy() { CopyInto(false); }
    void InsertCopy() { CopyInto(true); }

    // Checks both ways of copying into a tree. The source may be e itself or an ancestor of it, so
    // everything to compare with is taken before the call; afterwards the source would contain its
    // own copy.
    void CopyInto(bool insert) {
        RZXMLElement* e = Node();
        RZXMLElement* source = Source();
        int32_t index = insert ? in_.Index() : 0;
        if (e == nullptr) return;
        // Counts the elements the copy would add as well, since copying a root into its own tree
        // doubles that tree.
        if (ElementCount() + CollectElements(source).size() > kMaxElements) return;
        std::u16string sourcePrint = source == nullptr ? Fingerprint(nullptr) : Fingerprint(source);
        // The reference walk's copy, taken before the copy goes
        // in (the source may hold e).
        const std::string referencePrint = source == nullptr ? std::string() : ReferenceCopyMembers(source);
        Snapshot before = Take(e);
        int32_t count = e->childCount;
        // Where the copy must land: an insert clamps its index to the ends. With three children,
        // -2 gives 0, 2 stays 2 and 9 gives 3; an append always lands at the count.
        int32_t at = insert ? (index < 0 ? 0 : index > count ? count : index) : count;
        RZXMLElement* copy = nullptr;
        bool ok;
        if (insert) {
            // Inserting answers true or false, so the copy is fetched from its expected slot;
            // appending returns the copy itself.
            ok = Guarded([&] { return e->InsertChildCopy(index, source); });
            if (ok) copy = e->children[at];
        } else {
            copy = Guarded([&] { return e->AppendChildCopy(source); });
            ok = copy != nullptr;
        }
        if (!ok) {
            Check(failed_, "a copy into the tree failed with memory to spare");
            Check(Same(e, before), "a failed copy into the tree changed the element");
            return;
        }
        Check(e->childCount == count + 1 && e->children[at] == copy && copy->parent == e,
              "the copy is not where it belongs");
        // With the new child taken out, the list must hold the old pointers in the old order, so
        // the other children were moved along and not rebuilt.
        std::vector<RZXMLElement*> others = Children(e);
        others.erase(others.begin() + at);
        Check(others == before.children, "inserting a copy replaced other children");
        if (source == nullptr) {
            Check(copy->tag == nullptr && copy->childCount == 0 && copy->bodyText == nullptr,
                  "a copy of nothing is not an empty element");
        } else {
            Check(Fingerprint(copy) == sourcePrint, "the copy differs from its source as it was");
            // A copy of a real element has a tag even when its source had none, unlike the copy of
            // null above.
            Check(copy->tag != nullptr, "a copy has no tag");
            // An empty reference means there was no memory to build it, and the comparison is then
            // skipped.
            Check(referencePrint.empty() || rzxml_test::DumpMembers(copy, true) == referencePrint,
                  "the copy differs from the reference walk's copy");
        }
    }

    // The library's copy takes a walk of its own over a regular tree; the
    // reference walk that follows WalkTree step for step is its reference, and
    // the two must agree member for member, array capacities included.
    // Empty when memory runs out (outside the fault window it does not).
    static std::string ReferenceCopyMembers(const RZXMLElement* source) {
        rzxml::PageBuilder builder;
        RZXMLElement* reference = rzxml::CopyTreeReference(source, builder);
        if (reference == nullptr) return std::string();
        // The members are written down first, because the reference copy is released before
        // returning.
        std::string members = rzxml_test::DumpMembers(reference);
        DeleteRZXMLElement(reference);
        return members;
    }

    void RemoveChild() {
        RZXMLElement* e = Node();
        int32_t index = in_.Index();
        if (e == nullptr) return;
        Snapshot before = Take(e);
        std::vector<std::u16string> prints = ChildPrints(e);
        // Worked out before the call, as a successful removal changes childCount.
        bool inRange = index >= 0 && index < e->childCount;
        bool ok = Guarded([&] { return e->RemoveChild(index); });
        // No failed allocation excuses a wrong answer here: the result must follow from the index
        // alone, even inside the fault window.
        Check(ok == inRange, "RemoveChild answered wrongly for its index");
        if (!inRange) {
            Check(Same(e, before), "a refused RemoveChild changed something");
            return;
        }
        prints.erase(prints.begin() + index);
        Check(ChildPrints(e) == prints, "RemoveChild lost or changed a survivor");
        // Children before the removed one must be the same objects. Those after it are held to
        // their content only, through the prints above.
        for (int32_t i = 0; i < index; ++i) {
            Check(e->children[i] == before.children[static_cast<size_t>(i)], "RemoveChild replaced an earlier child");
        }
    }

    void RemoveChildren() {
        RZXMLElement* e = Node();
        const WideChar* name = Text();
        if (e == nullptr) return;
        // Copied now because the name may belong to a child that this call removes.
        Str wanted = Copy(name);
        Snapshot before = Take(e);
        std::vector<std::u16string> survivors;
        int32_t firstRemoved = -1;
        for (int32_t i = 0; i < e->childCount; ++i) {
            const WideChar* childName = e->children[i]->GetTagName();
            // The model of a match: a null name takes every child that has a name, any other name
            // must match exactly, case included. Children without a name stay. For children a, b,
            // a and the name "a", b survives and firstRemoved is 0.
            bool removed = childName != nullptr && (!wanted || *wanted == childName);
            if (removed && firstRemoved < 0) firstRemoved = i;
            if (!removed) survivors.push_back(Fingerprint(e->children[i]));
        }
        Check(Guarded([&] { return e->RemoveChildren(name); }), "RemoveChildren answered false");
        if (firstRemoved < 0) {
            Check(Same(e, before), "RemoveChildren that matched nothing changed something");
            return;
        }
        Check(ChildPrints(e) == survivors, "RemoveChildren kept the wrong children");
        // Only the children ahead of the first removal must keep their identity; later survivors
        // were compared by content.
        for (int32_t i = 0; i < firstRemoved; ++i) {
            Check(e->children[i] == before.children[static_cast<size_t>(i)],
                  "RemoveChildren replaced a child before the first removed one");
        }
    }

    // Null stands for both no element at all and an element without a tag; callers skip the step
    // either way.
    RZXMLTag* TagOf(RZXMLElement** elementOut = nullptr) {
        RZXMLElement* e = Node();
        if (elementOut != nullptr) *elementOut = e;
        return e == nullptr ? nullptr : e->tag;
    }

    void SetAttribute() {
        RZXMLTag* tag = TagOf();
        const WideChar* name = Text();
        const WideChar* value = Text();
        bool onChain = in_.Byte() & 1;
        if (tag == nullptr) return;
        // Copied before the call, since either operand may be a string of the attribute that is
        // about to change.
        Str n = Copy(name), v = Copy(value);
        if (onChain && tag->firstAttribute != nullptr) {
            RZXMLAttribute* from = AttributeOf(tag);
            Chain head = ReadChain(tag->firstAttribute);
            Chain rest = ReadChain(from);
            // Cuts the chain at the attribute the call starts from, which must not touch what lies
            // before it. For a, b, c starting at b, rest has two entries and head shrinks to a.
            head.resize(head.size() - rest.size());
            Chain expected = rest;
            bool wants = ModelSetAttribute(expected, n, v);
            bool ok = Guarded([&] { return from->SetAttribute(name, value); });
            CheckSet(ok, wants, head, rest, expected, tag);
            return;
        }
        Chain before = ReadChain(tag->firstAttribute);
        Chain expected = before;
        // A tag without attributes takes a new one even with a null name; once a chain exists, its
        // own rules apply and a null name is refused.
        bool wants = before.empty() ? (expected.push_back({n, v}), true) : ModelSetAttribute(expected, n, v);
        bool ok = Guarded([&] { return tag->SetAttribute(name, value); });
        CheckSet(ok, wants, {}, before, expected, tag);
    }

    // Compares the whole chain with head plus the model's result after a success, and with head
    // plus the old rest after a refusal, so a change ahead of the starting attribute shows up too.
    void CheckSet(bool ok, bool wants, Chain head, const Chain& before, Chain expected, RZXMLTag* tag) {
        Chain now = ReadChain(tag->firstAttribute);
        Chain unchanged = head, changed = head;
        unchanged.insert(unchanged.end(), before.begin(), before.end());
        changed.insert(changed.end(), expected.begin(), expected.end());
        if (ok) {
            Check(wants, "SetAttribute took a null name on a chain");
            Check(now == changed, "SetAttribute left the chain other than the rules say");
        } else {
            // Two reasons allow a refusal: the rules refuse the name, or an allocation failed.
            Check(!wants || failed_, "SetAttribute failed with memory to spare");
            Check(now == unchanged, "a failed SetAttribute changed the chain");
        }
    }

    void RemoveAttribute() {
        RZXMLTag* tag = TagOf();
        const WideChar* name = Text();
        if (tag == nullptr) return;
        Str wanted = Copy(name);
        Chain expected = ReadChain(tag->firstAttribute);
        // A null name removes every attribute.
        if (!wanted) {
            expected.clear();
        } else {
            for (size_t i = 0; i < expected.size(); ++i) {
                // Removal matches case exactly and stops at the first hit, while SetAttribute
                // ignores case. Removing "a" from a, A, a leaves A, a.
                if (expected[i].name && *expected[i].name == *wanted) {
                    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
        }
        Check(Guarded([&] { return tag->RemoveAttribute(name); }), "RemoveAttribute answered false");
        Check(ReadChain(tag->firstAttribute) == expected, "RemoveAttribute left the wrong chain");
    }

    // A setter stores a copy of its argument; without memory it may keep the old value.
    void CheckStored(const Str& now, const Str& before, const Str& given, const char* what) {
        // Storing the given value is fine even when memory ran out. Otherwise the old value must
        // be intact; a third outcome, such as a lost string, is a fault.
        if (now == given) return;
        Check(failed_ && now == before, what);
    }

    void SetTagName() {
        RZXMLTag* tag = TagOf();
        const WideChar* name = Text();
        if (tag == nullptr) return;
        // The operand may be this tag's own name, so both strings are copied before the setter
        // replaces it.
        Str before = Copy(tag->name), given = Copy(name);
        GuardedVoid([&] { tag->SetName(name); });
        CheckStored(Copy(tag->name), before, given, "SetName stored something else");
    }

    void SetBody() {
        RZXMLElement* e = Node();
        const WideChar* text = Text();
        if (e == nullptr) return;
        Str before = Copy(e->bodyText), given = Copy(text);
        GuardedVoid([&] { e->SetBodyText(text); });
        CheckStored(Copy(e->bodyText), before, given, "SetBodyText stored something else");
    }

    void SetEmpty() {
        RZXMLTag* tag = TagOf();
        int32_t flag = in_.Index();
        if (tag == nullptr) return;
        // The flag is kept as given and not reduced to 0 or 1: a 7 must read back as 7.
        tag->SetEmptyElement(flag);
        Check(tag->IsEmptyElement() == flag && tag->emptyElement == flag, "SetEmptyElement stored something else");
    }

    // Hosts give elements tags and take them away through the public member.
    void MoveTag() {
        RZXMLElement* e = Node();
        uint8_t how = in_.Byte();
        if (e == nullptr) return;
        if (e->tag != nullptr) {
            // The tag is kept for later only if the loose place is free; overwriting a tag already
            // there would leak it.
            if ((how & 1) && looseTag_ == nullptr) {
                looseTag_ = e->tag;
            } else {
                DeleteRZXMLTag(e->tag);
            }
            // Cleared whether the tag was kept or deleted, since the element would otherwise still
            // claim to own it.
            e->tag = nullptr;
        } else if (looseTag_ != nullptr && (how & 1)) {
            e->tag = looseTag_;
            looseTag_ = nullptr;
        } else {
            e->tag = Guarded([] { return CreateRZXMLTag(); });
            Check(e->tag != nullptr || failed_, "CreateRZXMLTag failed with memory to spare");
        }
    }

    void NewAttribute() {
        RZXMLTag* tag = TagOf();
        bool onChain = in_.Byte() & 1;
        const WideChar* name = Text();
        const WideChar* value = Text();
        if (tag == nullptr) return;
        Chain before = ReadChain(tag->firstAttribute);
        // A start in the middle of the chain makes no difference to the result: the new attribute
        // must still come last.
        RZXMLAttribute* from = onChain && tag->firstAttribute != nullptr ? AttributeOf(tag) : nullptr;
        RZXMLAttribute* added = Guarded([&] { return from != nullptr ? from->NewAttribute() : tag->NewAttribute(); });
        if (added == nullptr) {
            Check(failed_, "NewAttribute failed with memory to spare");
            Check(ReadChain(tag->firstAttribute) == before, "a failed NewAttribute changed the chain");
            return;
        }
        Chain now = ReadChain(tag->firstAttribute);
        Check(now.size() == before.size() + 1 && added->next == nullptr && !now.back().name && !now.back().value,
              "NewAttribute did not add an empty attribute last");
        // The name may be null, which leaves nameless attributes in the trees for SetAttribute to
        // take over later.
        added->SetName(name);
        added->SetValue(value);
    }

    void AttributeSetters() {
        RZXMLTag* tag = TagOf();
        bool value = in_.Byte() & 1;
        const WideChar* text = Text();
        if (tag == nullptr || tag->firstAttribute == nullptr) return;
        RZXMLAttribute* a = AttributeOf(tag);
        // The text may be this attribute's own string, so it is copied before the setter runs.
        Str given = Copy(text);
        if (value) {
            Str before = Copy(a->value);
            GuardedVoid([&] { a->SetValue(text); });
            CheckStored(Copy(a->value), before, given, "attribute SetValue stored something else");
        } else {
            Str before = Copy(a->name);
            GuardedVoid([&] { a->SetName(text); });
            CheckStored(Copy(a->name), before, given, "attribute SetName stored something else");
        }
    }

    // An attribute chain that no tag owns, built, set, attached or released.
    void LooseChain() {
        uint8_t how = in_.Byte() % 5;
        const WideChar* name = Text();
        const WideChar* value = Text();
        switch (how) {
            case 0:
                if (looseChain_ == nullptr) {
                    looseChain_ = Guarded([] { return CreateRZXMLAttribute(); });
                    Check(looseChain_ != nullptr || failed_, "CreateRZXMLAttribute failed with memory to spare");
                }
                break;
            case 1:
                if (looseChain_ != nullptr) {
                    Chain expected = ReadChain(looseChain_);
                    bool wants = ModelSetAttribute(expected, Copy(name), Copy(value));
                    Chain before = ReadChain(looseChain_);
                    bool ok = Guarded([&] { return looseChain_->SetAttribute(name, value); });
                    Chain now = ReadChain(looseChain_);
                    // Success needs a name the rules accept and the model's chain; a refusal needs
                    // a null name or a failed allocation, and an unchanged chain.
                    Check(ok ? (wants && now == expected) : ((!wants || failed_) && now == before),
                          "SetAttribute on a loose chain broke its rules");
                }
                break;
            case 2: {
                RZXMLTag* tag = TagOf();
                if (tag != nullptr && looseChain_ != nullptr) {
                    Chain expected = ReadChain(tag->firstAttribute);
                    Chain added = ReadChain(looseChain_);
                    expected.insert(expected.end(), added.begin(), added.end());
                    Check(tag->AppendAttribute(looseChain_), "AppendAttribute answered false");
                    // The tag owns the whole chain now. Keeping the pointer would have the
                    // destructor release it a second time.
                    looseChain_ = nullptr;
                    Check(ReadChain(tag->firstAttribute) == expected, "AppendAttribute did not link the chain last");
                } else if (tag != nullptr) {
                    Chain before = ReadChain(tag->firstAttribute);
                    // Appending null answers true and leaves the chain alone, unlike AppendChild,
                    // which must answer false for null.
                    Check(tag->AppendAttribute(nullptr) && ReadChain(tag->firstAttribute) == before,
                          "AppendAttribute(null) did something");
                }
                break;
            }
            case 3:
                if (looseChain_ != nullptr) {
                    // Built without faults and then owned by the loose chain; AuditAll checks the
                    // longer chain after the step.
                    RZXMLAttribute* extra = CreateRZXMLAttribute();
                    extra->SetName(name);
                    extra->SetValue(value);
                    Check(looseChain_->AppendAttribute(extra), "AppendAttribute answered false");
                }
                break;
            default:
                DeleteRZXMLAttribute(looseChain_);
                looseChain_ = nullptr;
                break;
        }
    }

    void CopyIntoSlot() {
        RZXMLElement* source = Source();
        int slot = Slot();
        // The tree about to be replaced still counts, so a copy may be skipped although it would
        // fit after the release.
        if (ElementCount() + CollectElements(source).size() > kMaxElements) return;
        std::u16string print = Fingerprint(source);
        RZXMLElement* copy = Guarded([&] { return CreateRZXMLElement(source); });
        if (copy == nullptr) {
            Check(failed_, "CreateRZXMLElement failed with memory to spare");
            // Without a copy the slot keeps its old tree.
            return;
        }
        Check(copy->parent == nullptr, "a copy has a parent");
        if (source == nullptr) {
            Check(copy->tag == nullptr && copy->childCount == 0 && copy->bodyText == nullptr,
                  "CreateRZXMLElement(null) is not empty");
        } else {
            Check(Fingerprint(copy) == print, "CreateRZXMLElement's copy differs from its source");
        }
        DeleteRZXMLElement(roots_[slot]);  // the source may have been in it: copied first
        roots_[slot] = copy;
    }

    void ParseInto() {
        // Any element may be parsed into, including one that already has a tag, text or children.
        RZXMLElement* e = Node();
        int32_t position = in_.Index();
        bool whole = in_.Byte() & 1;
        std::u16string text;
        for (int n = in_.Byte() % 48; n > 0 && !in_.Empty(); --n) {
            WideChar u = in_.Unit();
            if (u != 0) text.push_back(u);
        }
        // Reckons one new element for every two units of text, so 40 units count as 20 elements
        // towards the limit.
        if (e == nullptr || ElementCount() + text.size() / 2 > kMaxElements) return;
        // Either up to the terminator, or just the first half, so that more text follows the point
        // where parsing must stop: 40 units give a length of 20.
        int32_t length = whole ? -1 : static_cast<int32_t>(text.size() / 2);
        int32_t p = position;
        bool ok = Guarded([&] { return e->Parse(text.c_str(), &p, length); });
        int32_t end = length == -1 ? static_cast<int32_t>(text.size()) : length;
        // A success must leave the position on a '>' within the length allowed. A failure promises
        // nothing about the position, but whatever was built stays in the tree and is audited.
        if (ok) Check(p >= 0 && p < end && text[static_cast<size_t>(p)] == u'>', "Parse succeeded off a '>'");
    }

    void Release() {
        int slot = Slot();
        uint8_t how = in_.Byte();
        // Any of the four names releases any kind.
        switch (how % 4) {
            case 0: DeleteRZXMLElement(roots_[slot]); break;
            case 1: DeleteRZXMLTag(roots_[slot]); break;
            case 2: DeleteRZXMLAttribute(roots_[slot]); break;
            default: DeleteRZXMLListElement(roots_[slot]); break;
        }
        // Bit 4 of the byte leaves the slot empty, which gives Node its null slots; otherwise a
        // bare element takes its place. Either way the released pointer is overwritten.
        roots_[slot] = (how & 4) ? nullptr : CreateRZXMLElement(nullptr);
    }

    void WriteCheck() {
        RZXMLElement* e = Node();
        if (e == nullptr) return;
        std::string fault = CheckWriting(e);
        // The outline is checked only when writing showed no fault, so the first fault is the one
        // reported.
        if (fault.empty()) fault = CheckOutline(e);
        if (!fault.empty()) Broken("writing: " + fault);
        // Element::SaveFile sizes the room for each child by a bound from
        // the lengths of its strings, or measures it when the bound gives up.
        const std::uint64_t limit = rzxml::detail::kBoundedPieceUnits;
        for (RZXMLElement* child : Children(e)) {
            if (child == nullptr) continue;
            const std::uint64_t bound = rzxml::detail::SerializedBound(child, limit);
            // A bound above the limit means it gave up and says nothing. Any other must cover the
            // real length: for a child of 100 units, 120 passes and 90 is a fault.
            Check(bound > limit || bound >= static_cast<std::uint64_t>(child->GetSerializedLength()),
                  "SaveFile's bound is below what a child writes");
        }
    }

    // The getters against the public members they read.
    void Queries() {
        RZXMLElement* e = Node();
        const WideChar* name = Text();
        if (e == nullptr) return;
        Check(e->GetChildCount() == e->childCount && e->GetParent() == e->parent, "element getters disagree");
        // Runs one index past each end, where GetChild must answer null.
        for (int32_t i = -1; i <= e->childCount; ++i) {
            RZXMLElement* want = i >= 0 && i < e->childCount ? e->children[i] : nullptr;
            Check(e->GetChild(i) == want, "GetChild disagrees with the array");
        }
        RZXMLTag* tag = e->tag;
        Check(e->GetTagName() == (tag == nullptr ? nullptr : tag->name), "GetTagName disagrees with the tag");
        Chain chain = ReadChain(tag == nullptr ? nullptr : tag->firstAttribute);
        int32_t n = static_cast<int32_t>(chain.size());
        if (tag != nullptr) {
            Check(tag->GetAttributeCount() == n && tag->ReservedSlot(), "GetAttributeCount disagrees");
            Check(tag->GetName() == tag->name && tag->IsEmptyElement() == tag->emptyElement, "tag getters disagree");
        }
        for (int32_t i = -2; i <= n; ++i) {
            const RZXMLAttribute* a = tag == nullptr ? nullptr : tag->firstAttribute;
            // For a negative index the loop does not run and a stays on the first attribute; the
            // checks below turn that into the expected answer for each getter.
            for (int32_t k = 0; a != nullptr && k < i; ++k) a = a->next;
            bool none = i < 0 || a == nullptr;
            Check(e->GetAttributeName(i) == (none ? nullptr : a->name) &&
                      e->GetAttributeValue(i) == (none ? nullptr : a->value),
                  "element attribute getters by index disagree");
            if (tag != nullptr) {
                // The two kinds of getter differ below zero: the element's answer null, the tag's
                // answer with the first attribute. On a chain a, b, index -1 gives null from the
                // element and a from the tag; index 2 gives null from both.
                const RZXMLAttribute* t = i < 0 ? tag->firstAttribute : a;
                Check(tag->GetAttributeName(i) == (t == nullptr ? nullptr : t->name) &&
                          tag->GetAttributeValue(i) == (t == nullptr ? nullptr : t->value),
                      "tag attribute getters by index disagree");
            }
        }
        const WideChar* found = nullptr;
        // Kept apart from found, because an attribute that exists may have a null value.
        bool has = false;
        Str wanted = Copy(name);
        for (const RZXMLAttribute* a = tag == nullptr ? nullptr : tag->firstAttribute; wanted && a != nullptr;
             a = a->next) {
            // Lookup matches case exactly and takes the first hit; a null name finds nothing.
            if (a->name != nullptr && *wanted == a->name) {
                found = a->value;
                has = true;
                break;
            }
        }
        Check(e->HasAttribute(name) == has && e->GetAttributeValueByName(name) == found,
              "lookup by name disagrees with the chain");
        if (tag != nullptr && tag->firstAttribute != nullptr) {
            RZXMLAttribute* a = tag->firstAttribute;
            Check(a->GetName() == a->name && a->GetValue() == a->value && a->GetNext() == a->next,
                  "attribute getters disagree");
            Check(a->HasAttribute(name) == has && a->GetValueByName(name) == found, "chain lookup by name disagrees");
            a->ReservedSlot();
        }
    }

    // Hands one tree's root to an element of another tree.
    void AdoptRoot() {
        int from = Slot();
        int into = 0;
        RZXMLElement* e = Node(&into);
        // A root must not go into its own tree, which would close it into a ring. The test uses
        // the slot Node settled on, not the one it was asked for.
        if (e == nullptr || into == from || roots_[from] == nullptr) return;
        RZXMLElement* child = roots_[from];
        Snapshot before = Take(e);
        if (Guarded([&] { return e->AppendChild(child); })) {
            // The root now belongs to e, so its slot is emptied; otherwise two trees would hold
            // the same object.
            roots_[from] = nullptr;
            Check(e->children[e->childCount - 1] == child && child->parent == e, "AppendChild lost the root");
        } else {
            Check(failed_ && Same(e, before) && child->parent == nullptr, "a failed AppendChild changed something");
        }
    }

    void Version() {
        std::u16string v;
        for (int n = in_.Byte() % 20; n > 0; --n) {
            WideChar u = in_.Unit();
            if (u != 0) v.push_back(u);
        }
        static const char16_t kBuiltIn[] = u"0001001099999999";
        int32_t want = 0;
        // A string of any other length must be answered with 0, so the units are compared only for
        // exactly 16.
        if (v.size() == 16) {
            int c = 0;
            // The first differing unit decides, ignoring case, and anything up to the built-in
            // string is accepted. "0001001000000000" differs at the ninth unit, '0' against '9',
            // and gives 1; "0001001100000000" is greater at the eighth and gives 0.
            for (size_t i = 0; i < 16 && c == 0; ++i) c = Fold(v[i]) - Fold(kBuiltIn[i]);
            want = c <= 0 ? 1 : 0;
        }
        Check(CheckVersion(v.c_str()) == want, "CheckVersion answered wrongly");
        Check(CheckVersion(nullptr) == 0, "CheckVersion(null) answered 1");
    }

    FuzzInput& in_;
    // The root of each tree, owned here; null after a release without a replacement or after
    // another tree adopted it.
    RZXMLElement* roots_[kSlots] = {};
    // A tag taken from an element and not yet given to another; owned here while not null.
    RZXMLTag* looseTag_ = nullptr;
    RZXMLAttribute* looseChain_ = nullptr;
    std::deque<std::u16string> scratch_;  // stable addresses for the operands
    // Which allocation of the next guarded call is to fail; 0 arms nothing.
    int failAt_ = 0;
    bool sticky_ = false;
    // Whether the current step's guarded call met a failed allocation; the checks read it to judge
    // a refusal.
    bool failed_ = false;
    std::string log_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    // Declared after the input it refers to, so it is destroyed first, releasing all trees when
    // the run ends.
    World world(input);
    world.Run();
    return 0;
}
