// Checks over whole trees for the fuzz targets and the tests.
// Nothing here recurses: a fuzzed or generated tree can be a million
// levels deep.
#ifndef RZXML_TESTS_SUPPORT_TREE_AUDIT_H
#define RZXML_TESTS_SUPPORT_TREE_AUDIT_H

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "rzxml.h"

namespace rzxml_test {

// Every object, string and array seen while auditing one or more trees:
// an owned block reached twice means two owners, and a freed or shared
// block is then a use-after-free waiting to happen.
class Ledger {
public:
    // False when block was claimed before.
    bool Claim(const void* block) { return block == nullptr || seen_.insert(block).second; }
    void Clear() { seen_.clear(); }

private:
    std::unordered_set<const void*> seen_;
};

// Empty when the subtree is sound, else what is wrong with it: root's
// parent is expectedParent; every child's parent link points at its
// holder; childCount and the array agree (null exactly when empty); every
// length member matches its string (no NUL inside, a NUL at the length);
// no element, tag, attribute, string or array is owned twice, within this
// tree or across the trees audited with the same ledger; attribute chains
// end.
std::string AuditTree(const RZXMLElement* root, const RZXMLElement* expectedParent, Ledger& ledger);

// The same for a tag and its chain on their own.
std::string AuditTag(const RZXMLTag* tag, Ledger& ledger);

// The same for an attribute chain on its own.
std::string AuditChain(const RZXMLAttribute* first, Ledger& ledger);

// Visits a subtree in document order without recursion: enter(e, depth)
// before an element's children, the root at depth 0, answering whether to
// visit them; leave(e) after them, for each element whose children were
// visited.
template <class Element, class Enter, class Leave>
void WalkInDocumentOrder(Element* root, Enter enter, Leave leave) {
    if (!enter(root, 0)) return;
    std::vector<std::pair<Element*, int32_t>> stack{{root, 0}};
    while (!stack.empty()) {
        auto& top = stack.back();
        if (top.second < top.first->childCount) {
            Element* child = top.first->children[top.second++];
            if (enter(child, static_cast<int32_t>(stack.size()))) stack.emplace_back(child, 0);
        } else {
            leave(top.first);
            stack.pop_back();
        }
    }
}

// The elements of a subtree in document order (root first).
std::vector<RZXMLElement*> CollectElements(RZXMLElement* root);

// The content of a subtree as one string, equal for two subtrees exactly
// when a deep copy of one could be the other: a missing tag reads as an
// empty one and a missing body text as an empty one (a copy makes the
// first and drops the second); names, values, flags and shape count.
std::u16string Fingerprint(const RZXMLElement* root);

// The attribute chain's content, for comparing chains.
std::u16string ChainFingerprint(const RZXMLAttribute* first);

}  // namespace rzxml_test

#endif
