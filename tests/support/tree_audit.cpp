/*
 * Audits trees for broken links, wrong lengths and doubly owned blocks, and turns a tree's content
 * into a comparable string. The audit passes one Ledger down from element to tag, chain and
 * string, and the first fault found travels back up as text, with its place put in front at the
 * chain and element levels. The fingerprint side checks nothing and follows links and lengths as
 * they stand, so audit a doubtful tree first.
 */
#include "tree_audit.h"

#include <utility>

namespace rzxml_test {

namespace {

// A null string with length 0 passes and claims nothing. Claiming comes last, so a string with a
// wrong length is reported as such and stays out of the ledger.
std::string CheckString(const WideChar* s, int32_t length, const char* what, Ledger& ledger) {
    if (s == nullptr) {
        if (length != 0) return std::string(what) + ": null with length " + std::to_string(length);
        return {};
    }
    if (length < 0) return std::string(what) + ": negative length " + std::to_string(length);
    // An early NUL ends the scan before anything behind it is read: "ab" with length 5 gives "NUL
    // at 2 of 5".
    for (int32_t i = 0; i < length; ++i) {
        if (s[i] == 0) return std::string(what) + ": NUL at " + std::to_string(i) + " of " + std::to_string(length);
    }
    if (s[length] != 0) return std::string(what) + ": no terminator at its length " + std::to_string(length);
    if (!ledger.Claim(s)) return std::string(what) + ": string block owned twice";
    return {};
}

}  // namespace

std::string AuditChain(const RZXMLAttribute* first, Ledger& ledger) {
    int32_t index = 0;
    for (const RZXMLAttribute* a = first; a != nullptr; a = a->next, ++index) {
        // This claim also ends the loop on a cyclic chain, since coming back to an attribute fails
        // here.
        if (!ledger.Claim(a)) return "attribute " + std::to_string(index) + " owned twice (shared or cyclic chain)";
        std::string fault = CheckString(a->name, a->nameLength, "attribute name", ledger);
        if (fault.empty()) fault = CheckString(a->value, a->valueLength, "attribute value", ledger);
        if (!fault.empty()) return "attribute " + std::to_string(index) + ": " + fault;
    }
    return {};
}

std::string AuditTag(const RZXMLTag* tag, Ledger& ledger) {
    if (tag == nullptr) return {};
    if (!ledger.Claim(tag)) return "tag owned twice";
    std::string fault = CheckString(tag->name, tag->nameLength, "tag name", ledger);
    if (fault.empty()) fault = AuditChain(tag->firstAttribute, ledger);
    return fault;
}

// A null root is a fault here, whereas AuditTag accepts a null tag.
std::string AuditTree(const RZXMLElement* root, const RZXMLElement* expectedParent, Ledger& ledger) {
    if (root == nullptr) return "null root";
    if (root->parent != expectedParent) return "root has a wrong parent link";
    std::vector<const RZXMLElement*> pending{root};
    size_t visited = 0;
    while (!pending.empty()) {
        const RZXMLElement* e = pending.back();
        pending.pop_back();
        // The number is the element's place in document order, counted from 0 at the root.
        std::string where = "element #" + std::to_string(visited++) + ": ";
        if (!ledger.Claim(e)) return where + "owned twice";
        std::string fault = AuditTag(e->tag, ledger);
        if (fault.empty()) fault = CheckString(e->bodyText, e->bodyTextLength, "body text", ledger);
        if (!fault.empty()) return where + fault;
        if (e->childCount < 0) return where + "negative childCount";
        if ((e->childCount == 0) != (e->children == nullptr)) {
            return where + "children array and childCount " + std::to_string(e->childCount) + " disagree";
        }
        // A leaf has a null array, which Claim accepts any number of times.
        if (!ledger.Claim(e->children)) return where + "child array owned twice";
        // Pushed last to first, because the stack pops the newest: children 0, 1, 2 go in as 2, 1,
        // 0 and come out in document order.
        for (int32_t i = e->childCount; i-- > 0;) {
            const RZXMLElement* c = e->children[i];
            if (c == nullptr) return where + "null child at " + std::to_string(i);
            if (c->parent != e) return where + "child " + std::to_string(i) + " has a wrong parent link";
            pending.push_back(c);
        }
    }
    return {};
}

// Has no ledger, so a cycle would keep it running; the reverse push gives document order as in
// AuditTree.
std::vector<RZXMLElement*> CollectElements(RZXMLElement* root) {
    std::vector<RZXMLElement*> out;
    if (root == nullptr) return out;
    std::vector<RZXMLElement*> pending{root};
    while (!pending.empty()) {
        RZXMLElement* e = pending.back();
        pending.pop_back();
        out.push_back(e);
        for (int32_t i = e->childCount; i-- > 0;) pending.push_back(e->children[i]);
    }
    return out;
}

namespace {

// Markers outside the units a string contributes (each string is length
// prefixed, so no marker can be confused with content).
constexpr char16_t kOpen = 1, kClose = 2, kAbsent = 3, kPresent = 4, kAttribute = 5;

// Writes a marker, the length as two units with the low half first, then the text: "ab" becomes 4,
// 2, 0, 'a', 'b'. A length of 70000 (0x11170) is written as 0x1170, 1.
void PutString(std::u16string& out, const WideChar* s, int32_t length) {
    if (s == nullptr) {
        out.push_back(kAbsent);
        return;
    }
    out.push_back(kPresent);
    out.push_back(static_cast<char16_t>(length & 0xFFFF));
    out.push_back(static_cast<char16_t>((length >> 16) & 0xFFFF));
    out.append(s, static_cast<size_t>(length));
}

void PutChain(std::u16string& out, const RZXMLAttribute* a) {
    for (; a != nullptr; a = a->next) {
        out.push_back(kAttribute);
        PutString(out, a->name, a->nameLength);
        PutString(out, a->value, a->valueLength);
    }
}

void PutElement(std::u16string& out, const RZXMLElement* e) {
    out.push_back(kOpen);
    const RZXMLTag* tag = e->tag;
    if (tag == nullptr) {
        // These three units are what a tag with no name, a zero flag and no attributes writes,
        // which makes the two cases equal.
        out.push_back(kAbsent);
        out.push_back(0);
        out.push_back(0);
    } else {
        PutString(out, tag->name, tag->nameLength);
        out.push_back(static_cast<char16_t>(tag->emptyElement & 0xFFFF));
        out.push_back(static_cast<char16_t>((tag->emptyElement >> 16) & 0xFFFF));
        PutChain(out, tag->firstAttribute);
    }
    // An empty body is folded into a missing one here; for names and values PutString keeps null
    // and empty apart.
    if (e->bodyText == nullptr || e->bodyTextLength == 0) {
        out.push_back(kAbsent);
    } else {
        PutString(out, e->bodyText, e->bodyTextLength);
    }
}

}  // namespace

std::u16string ChainFingerprint(const RZXMLAttribute* first) {
    std::u16string out;
    PutChain(out, first);
    return out;
}

std::u16string Fingerprint(const RZXMLElement* root) {
    std::u16string out;
    if (root == nullptr) return out;
    WalkInDocumentOrder(
        root,
        [&out](const RZXMLElement* e, int32_t) {
            PutElement(out, e);
            // Returning true has the children visited, and with them the kClose that tells a(b,c)
            // from a(b(c)).
            return true;
        },
        [&out](const RZXMLElement*) { out.push_back(kClose); });
    return out;
}

}  // namespace rzxml_test
