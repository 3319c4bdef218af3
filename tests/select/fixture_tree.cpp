/*
 * Builds test trees from a short notation such as a[k=1;m=2]{text}(b,c(d)): a name, then optional
 * attributes, body text and children. ReadNode reads one element and moves the shared pointer past
 * it, while BuildTree handles the brackets and commas that link elements together.
 */
#include "fixture_tree.h"

#include <string>

#include "select_support.h"
#include "support/tree_check.h"

namespace rzxml_test {

namespace {

// Copies each char to one unit, so the notation has to be ASCII.
std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

bool IsNameUnit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Reads up to (not including) any of the stop characters.
std::string ReadUntil(const char*& p, const char* stops) {
    std::string out;
    while (*p != 0 && std::string(stops).find(*p) == std::string::npos) out += *p++;
    return out;
}

RZXMLElement* ReadNode(const char*& p) {
    RZXMLElement* element = nullptr;
    if (*p == '!') {
        ++p;
        element = CreateRZXMLElement(nullptr);
    } else if (*p == '-') {
        ++p;
        element = MakeElement(nullptr);
    } else {
        std::string name;
        while (IsNameUnit(*p)) name += *p++;
        element = MakeElement(Widen(name).c_str());
    }
    if (*p == '[') {
        ++p;
        for (;;) {
            std::string key = ReadUntil(p, "=");
            ++p;
            std::string value = ReadUntil(p, ";]");
            AddAttribute(element, Widen(key).c_str(), Widen(value).c_str());
            // Steps over the separator in either case, so a semicolon must be followed by another
            // key and value.
            if (*p++ == ']') break;
        }
    }
    if (*p == '{') {
        ++p;
        element->SetBodyText(Widen(ReadUntil(p, "}")).c_str());
        ++p;
    }
    return element;
}

}  // namespace

TreePtr BuildTree(const char* text) {
    const char* p = text;
    RZXMLElement* root = ReadNode(p);
    RZXMLElement* current = root;  // the element that the next "(" opens
    RZXMLElement* parent = nullptr;
    while (*p != 0) {
        char c = *p++;
        if (c == '(') {
            parent = current;
        } else if (c == ',') {
            // the next sibling follows
        } else if (c == ')') {
            current = parent;
            // Works because each element is appended before its children are read. For a(b(d),c),
            // the first closing bracket makes b current and a the parent again, so c lands under
            // a. Closing the root's own bracket leaves parent null, so the text must end there.
            parent = parent->GetParent();
            continue;
        }
        current = ReadNode(p);
        parent->AppendChild(current);
    }
    return TreePtr(root, DeleteRZXMLElement);
}

}  // namespace rzxml_test
