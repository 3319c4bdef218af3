/*
 * Builds small trees for tests, checks their links and lengths, and prints them as text.
 * MakeElement is the base of the other builders, and CheckTree uses CheckTag for each element it
 * reaches. Unlike an ownership audit, these checks keep no record of visited blocks, so they need
 * trees and chains that end. The tree walks hold their own stack, so depth costs heap memory and
 * not call stack.
 */
#include "tree_check.h"

#include <vector>

#include "wide.h"

namespace rzxml_test {

RZXMLElement* MakeElement(const char16_t* name) {
    RZXMLElement* element = CreateRZXMLElement(nullptr);
    element->tag = CreateRZXMLTag();
    if (name != nullptr) element->tag->SetName(name);
    return element;
}

RZXMLElement* AddChild(RZXMLElement* parent, const char16_t* name) {
    RZXMLElement* child = MakeElement(name);
    parent->AppendChild(child);
    return child;
}

RZXMLElement* MakeDeepChain(int32_t depth) {
    RZXMLElement* root = MakeElement(u"d");
    RZXMLElement* node = root;
    // Starts at 1 because the root is the first level: depth 3 adds two children, and a depth of 1
    // or less leaves the root alone.
    for (int32_t i = 1; i < depth; ++i) node = AddChild(node, u"d");
    return root;
}

namespace {

// Counts up to the first NUL, so the string must be non-null and terminated.
int32_t Units(const WideChar* s) {
    int32_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

std::string CheckString(const WideChar* s, int32_t length, const char* what) {
    if (s == nullptr) {
        if (length != 0) return std::string(what) + ": null with length " + std::to_string(length);
        return {};
    }
    // A NUL inside the text shows up as a mismatch too: length 4 over "ab", NUL, "c" counts only 2
    // units.
    if (Units(s) != length) {
        return std::string(what) + " \"" + Narrow(s) + "\": length member " + std::to_string(length);
    }
    return {};
}

}  // namespace

std::string CheckTag(const RZXMLTag* tag) {
    if (tag == nullptr) return {};
    std::string fault = CheckString(tag->name, tag->nameLength, "tag name");
    // The fault test in the loop condition ends the walk at the first bad attribute, so a later
    // one cannot overwrite the message.
    for (const RZXMLAttribute* a = tag->firstAttribute; fault.empty() && a != nullptr; a = a->next) {
        fault = CheckString(a->name, a->nameLength, "attribute name");
        if (fault.empty()) fault = CheckString(a->value, a->valueLength, "attribute value");
    }
    return fault;
}

// The root must not be null, and its own parent link is not looked at.
std::string CheckTree(const RZXMLElement* root) {
    std::vector<const RZXMLElement*> pending{root};
    while (!pending.empty()) {
        const RZXMLElement* e = pending.back();
        pending.pop_back();
        std::string fault = CheckTag(e->tag);
        if (fault.empty()) fault = CheckString(e->bodyText, e->bodyTextLength, "body text");
        if (!fault.empty()) return fault;
        if (e->childCount < 0) return "negative childCount";
        if ((e->childCount == 0) != (e->children == nullptr)) {
            return "children array and childCount " + std::to_string(e->childCount) + " disagree";
        }
        for (int32_t i = 0; i < e->childCount; ++i) {
            const RZXMLElement* c = e->children[i];
            if (c == nullptr) return "null child at " + std::to_string(i);
            if (c->parent != e) return "child " + std::to_string(i) + " has a wrong parent link";
            // Pushed in forward order, so the last child is examined first; with several faults,
            // the one reported need not be the first in document order.
            pending.push_back(c);
        }
    }
    return {};
}

std::string Describe(const RZXMLElement* root) {
    // Explicit stack of (element, next child index).
    std::string out;
    std::vector<std::pair<const RZXMLElement*, int32_t>> stack;
    // Prints one element without its children: "~" for no tag, "?" for a tag without a name, "/"
    // and the value for a nonzero emptyElement. An empty but non-null body prints as "{}", so it
    // differs from a missing one.
    auto open = [&out](const RZXMLElement* e) {
        if (e->tag == nullptr) {
            out += "~";
        } else {
            out += e->tag->name == nullptr ? std::string("?") : Narrow(e->tag->name);
            if (e->tag->emptyElement != 0) out += "/" + std::to_string(e->tag->emptyElement);
            if (e->tag->firstAttribute != nullptr) {
                out += "[";
                for (const RZXMLAttribute* a = e->tag->firstAttribute; a != nullptr; a = a->next) {
                    out += Narrow(a->name) + "=" + Narrow(a->value);
                    if (a->next != nullptr) out += ",";
                }
                out += "]";
            }
        }
        if (e->bodyText != nullptr) out += "{" + Narrow(e->bodyText) + "}";
    };
    open(root);
    stack.emplace_back(root, 0);
    while (!stack.empty()) {
        auto& top = stack.back();
        const RZXMLElement* e = top.first;
        if (top.second < e->childCount) {
            // For a(b,c), index 0 writes "(" before b and index 1 writes "," before c; the ")"
            // follows once the index reaches childCount.
            out += top.second == 0 ? "(" : ",";
            const RZXMLElement* c = e->children[top.second++];
            open(c);
            // May move the stack's storage and leave top dangling, so the child index is advanced
            // before this and top is not used after it.
            stack.emplace_back(c, 0);
        } else {
            if (e->childCount > 0) out += ")";
            stack.pop_back();
        }
    }
    return out;
}

}  // namespace rzxml_test
