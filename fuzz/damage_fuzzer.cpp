// Damages a fuzzed tree the way a host can, by writing public members so
// that they point at live elements of the tree, and runs every operation of
// the library that walks a tree on it: the measure, ToString, Serialize at
// an offset, the outline, the deep copies (CreateRZXMLElement,
// AppendChildCopy, InsertChildCopy), Select and Refine, the removals, and
// the release with the damage in place. Under the address sanitizer a
// write past a buffer or a second release is a crash, and a walk that
// never ends is a timeout. Checks: every writer writes within what the
// measure said, and ToString ends exactly where Serialize does; a copy,
// when there is one, writes as the damaged tree does (the copy's walk and
// the writer's take the same way); the outline stays within the lines its
// walk may visit.
//
// Input, as lines of units (see FuzzInput):
//   line 0: damages, three units each: the kind (modulo 6), then two
//           elements or slots by their document-order index (modulo the
//           count of elements, or of the first's slots); a last unit left
//           over picks the element the removals work on;
//   the rest: the tree as markup (what the parser built, when it stops
//             early).
#include <sanitizer/lsan_interface.h>
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "harness/fuzz_input.h"
#include "harness/report.h"
#include "rzxml.h"

using namespace rzxml_fuzz;

namespace {

RZXMLElement* ParseTree(const std::u16string& markup) {
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    if (root == nullptr) return nullptr;
    int32_t position = 0;
    root->Parse(markup.c_str(), &position, static_cast<int32_t>(markup.size()));
    return root;
}

// Every element of the tree as parsed, in document order.
std::vector<RZXMLElement*> Elements(RZXMLElement* root) {
    std::vector<RZXMLElement*> out;
    std::vector<RZXMLElement*> pending = {root};
    while (!pending.empty()) {
        RZXMLElement* e = pending.back();
        pending.pop_back();
        out.push_back(e);
        for (int32_t i = e->childCount - 1; i >= 0; --i) {
            if (e->children[i] != nullptr) pending.push_back(e->children[i]);
        }
    }
    return out;
}

// The damages a host can do with live elements of the tree.
void Damage(const std::u16string& program, const std::vector<RZXMLElement*>& elements) {
    const std::size_t count = elements.size();
    for (std::size_t at = 0; at + 3 <= program.size() && at < 3 * 16; at += 3) {
        const WideChar kind = program[at];
        RZXMLElement* x = elements[program[at + 1] % count];
        const WideChar b = program[at + 2];
        RZXMLElement* y = elements[b % count];
        switch (kind % 6) {
            case 0: x->parent = y; break;        // a parent link anywhere
            case 1: x->parent = nullptr; break;  // or to nothing
            case 2:                              // a slot repeated within its array
                if (x->children != nullptr && x->childCount > 1) {
                    x->children[b % x->childCount] = x->children[(b / 7) % x->childCount];
                }
                break;
            case 3:  // a slot holding any element: an ancestor, the root, one of another array
                if (x->children != nullptr && x->childCount > 0) x->children[(b / 7) % x->childCount] = y;
                break;
            case 4:  // childCount below the array's size
                if (x->childCount > 0) x->childCount = static_cast<int32_t>(b % x->childCount);
                break;
            default: elements[0]->parent = y; break;  // the root's own parent link
        }
    }
}

// What the arrays reach from root, each element once.
std::unordered_set<RZXMLElement*> Reached(RZXMLElement* root) {
    std::unordered_set<RZXMLElement*> reached = {root};
    std::vector<RZXMLElement*> pending = {root};
    while (!pending.empty()) {
        RZXMLElement* e = pending.back();
        pending.pop_back();
        if (e->children == nullptr) continue;
        for (int32_t i = 0; i < e->childCount; ++i) {
            RZXMLElement* child = e->children[i];
            if (child != nullptr && reached.insert(child).second) pending.push_back(child);
        }
    }
    return reached;
}

constexpr int32_t kGuard = 8;
constexpr WideChar kUntouched = 0xFDD0;

std::u16string Written(RZXMLElement* element, const char* what) {
    const int32_t length = element->GetSerializedLength();
    Require(length >= 0, "the measure is not negative");
    if (length > (1 << 24)) return {};  // the measure said more than a fuzz run writes
    std::vector<WideChar> buffer(static_cast<std::size_t>(length) + 1 + kGuard, kUntouched);
    const int32_t written = element->ToString(buffer.data());
    Require(written >= 0 && written <= length, "ToString writes within the measure", what);
    for (int32_t i = length + 1; i < length + 1 + kGuard; ++i) {
        Require(buffer[i] == kUntouched, "ToString writes nothing past its buffer", what);
    }
    constexpr int32_t kOffset = 3;
    std::vector<WideChar> placed(static_cast<std::size_t>(length) + kOffset + kGuard, kUntouched);
    int32_t position = kOffset;
    element->Serialize(placed.data(), &position);
    Require(position - kOffset == written, "Serialize ends where ToString did", what);
    for (int32_t i = 0; i < kOffset; ++i) Require(placed[i] == kUntouched, "Serialize writes nothing before");
    for (int32_t i = kOffset + length; i < kOffset + length + kGuard; ++i) {
        Require(placed[i] == kUntouched, "Serialize writes nothing past its measure", what);
    }
    return std::u16string(buffer.data(), static_cast<std::size_t>(written));
}

// The outline of element: a line per slot and per element as the walk goes
// by the links, and four per element once it goes on by the arrays, each
// of at most twenty digits, the longest name and a line feed.
void Outline(RZXMLElement* element, std::size_t visits, int32_t longestName) {
    const std::size_t room = visits * (21 + static_cast<std::size_t>(longestName)) + 1;
    if (room > (1 << 24)) return;
    std::vector<WideChar> buffer(room + kGuard, kUntouched);
    buffer[0] = 0;
    Require(element->AppendOutline(buffer.data()), "the outline answers true");
    for (std::size_t i = room; i < room + kGuard; ++i) {
        Require(buffer[i] == kUntouched, "the outline stays within four lines per element");
    }
}

// compare: every element has a tag (a copy gives a tagless one an empty
// tag); and the text holds no NUL unit (a copy's strings end at the first).
void Copies(RZXMLElement* element, const std::u16string& text, bool compare) {
    RZXMLElement* copy = CreateRZXMLElement(element);
    if (copy != nullptr) {
        const std::u16string copied = Written(copy, "the copy");
        Require(!compare || text.find(u'\0') != std::u16string::npos || copied == text,
                "the copy writes as the tree does", Printable(text) + "\n" + Printable(copied));
        DeleteRZXMLElement(copy);
    }
    RZXMLElement* holder = CreateRZXMLElement(nullptr);
    if (holder == nullptr) return;
    holder->AppendChildCopy(element);
    holder->InsertChildCopy(0, element);
    Written(holder, "the holder of copies");
    DeleteRZXMLElement(holder);
}

void Selects(RZXMLElement* element) {
    RZXMLListElement* list = CreateRZXMLListElement();
    RZXMLListElement* refined = CreateRZXMLListElement();
    if (list != nullptr && refined != nullptr) {
        list->Select(u"*", element, true, u"", u"");
        refined->Refine(list, u"attrib.a.value>'0'", u"a");
        list->Select(u"*", element, true, u"attrib.a.value>'0'", u"a DESC");
        list->Select(u"?", element, false, u"", u"");
    }
    DeleteRZXMLListElement(list);
    DeleteRZXMLListElement(refined);
}

// True when nothing that target's children from slot first on reach is
// held by a slot outside what they reach: a removal releases that much (a
// removed child and the later siblings its removal copies), and a slot
// elsewhere that holds part of it is the host's to clear, as a pointer kept
// across the removal would be.
bool RemovalStaysInside(RZXMLElement* root, RZXMLElement* target, int32_t first) {
    std::unordered_set<RZXMLElement*> inside;
    if (target->children == nullptr) return true;
    for (int32_t i = first; i < target->childCount; ++i) {
        if (target->children[i] == nullptr || inside.count(target->children[i]) != 0) continue;
        for (RZXMLElement* e : Reached(target->children[i])) inside.insert(e);
    }
    if (inside.count(target) != 0) return false;
    for (RZXMLElement* holder : Reached(root)) {
        if (inside.count(holder) != 0 || holder->children == nullptr) continue;
        const int32_t end = holder == target ? first : holder->childCount;
        for (int32_t i = 0; i < end; ++i) {
            if (inside.count(holder->children[i]) != 0) return false;
        }
    }
    return true;
}

// Releases root, the damage in place, and then what the damage left outside
// the tree (elements of the tree as parsed that reached does not hold) on
// its own: with no children counted an orphan's array goes with it, and no
// walk below it is made.
void ReleaseWithOrphans(RZXMLElement* root, const std::vector<RZXMLElement*>& elements,
                        const std::unordered_set<RZXMLElement*>& reached) {
    root->parent = nullptr;
    DeleteRZXMLElement(root);
    for (RZXMLElement* e : elements) {
        if (reached.count(e) != 0) continue;
        e->parent = nullptr;
        e->childCount = 0;
        DeleteRZXMLElement(e);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const std::u16string damages = in.UnitsUntil(u'\n');
    const std::u16string markup = in.RestAsUnits();

    // The walks and the release, every object accounted for.
    RZXMLElement* root = ParseTree(markup);
    if (root == nullptr) return 0;
    Written(root, "the tree as parsed");
    const std::vector<RZXMLElement*> elements = Elements(root);
    int32_t longestName = 0;
    bool allTagged = true;
    for (RZXMLElement* e : elements) {
        if (e->tag != nullptr && e->tag->nameLength > longestName) longestName = e->tag->nameLength;
        allTagged = allTagged && e->tag != nullptr;
    }
    Damage(damages, elements);
    const std::unordered_set<RZXMLElement*> reached = Reached(root);
    // The inner element may lie outside what the root's arrays reach now.
    std::size_t slots = 0;
    for (RZXMLElement* e : elements) slots += e->children == nullptr ? 0 : static_cast<std::size_t>(e->childCount);
    RZXMLElement* inner = elements[elements.size() / 2];
    for (RZXMLElement* from : {root, inner}) {
        Outline(from, slots + 5 * elements.size() + 1, longestName);
        Copies(from, Written(from, "the damaged tree"), allTagged);
        Selects(from);
    }
    // The release with the damage in place, of a root the host made parentless.
    ReleaseWithOrphans(root, elements, reached);

    // The removals on the same damage, each on a tree of its own, from an
    // element of the tree whose removed part no slot outside holds: what
    // they cannot release safely they leave, so the leak check looks away
    // from this part; the address checker does not.
    for (int removal = 0; removal < 2 && !damages.empty(); ++removal) {
        __lsan_disable();
        RZXMLElement* again = ParseTree(markup);
        if (again != nullptr) {
            const std::vector<RZXMLElement*> all = Elements(again);
            Damage(damages, all);
            const std::unordered_set<RZXMLElement*> held = Reached(again);
            RZXMLElement* target = all[damages.back() % all.size()];
            if (held.count(target) != 0 && target->childCount > 0) {
                const int32_t index = removal == 0 ? damages.back() % target->childCount : 0;
                if (RemovalStaysInside(again, target, index)) {
                    if (removal == 0) {
                        target->RemoveChild(index);
                    } else {
                        target->RemoveChildren(damages.size() % 2 == 0 ? nullptr : u"a");
                    }
                    Written(again, "the tree after a removal");
                }
            }
            ReleaseWithOrphans(again, all, held);
        }
        __lsan_enable();
    }
    return 0;
}
