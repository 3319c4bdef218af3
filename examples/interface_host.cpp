// A host of the binary interface alone: rzxml.h and the linked library, no
// rzxml.hpp. It checks the interface version, parses a document, reads it,
// selects from it, edits and extends it, writes it back as markup and
// outlines it, and releases what it made through the Delete exports. It
// compiles as C++11, as rzxml.h does.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "rzxml.h"

namespace {

// [doc:utf8]
// The library's strings are UTF-16; this host prints UTF-8. An unpaired
// surrogate, which a reference such as &#xD800; can put into a tree,
// becomes U+FFFD.
std::string ToUtf8(const WideChar* text) {
    std::string out;
    for (std::size_t i = 0; text != nullptr && text[i] != 0; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
// [/doc:utf8]

// [doc:markup]
// The subtree as markup: GetSerializedLength measures, ToString writes that
// many units and a terminator.
std::u16string Markup(RZXMLElement* element) {
    std::u16string text(static_cast<std::size_t>(element->GetSerializedLength()) + 1, u'\0');
    text.resize(static_cast<std::size_t>(element->ToString(&text[0])));
    return text;
}
// [/doc:markup]

// [doc:outline]
// AppendOutline writes one line per tagged element after whatever the
// output already holds, so the host gives it room for every line: the
// depth's digits, the name and a line feed. The walk keeps its own stack,
// so a deep tree costs no recursion.
std::size_t OutlineRoom(RZXMLElement* root) {
    std::size_t room = 1;  // the terminator
    std::vector<std::pair<RZXMLElement*, std::size_t>> stack{{root, 1}};
    while (!stack.empty()) {
        RZXMLElement* element = stack.back().first;
        const std::size_t depth = stack.back().second;
        stack.pop_back();
        if (element->tag != nullptr) {
            room += std::to_string(depth).size() + static_cast<std::size_t>(element->tag->nameLength) + 1;
        }
        for (int32_t i = 0; i < element->childCount; ++i) stack.push_back({element->children[i], depth + 1});
    }
    return room;
}

std::u16string Outline(RZXMLElement* root) {
    std::u16string text(OutlineRoom(root), u'\0');
    root->AppendOutline(&text[0]);
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}
// [/doc:outline]

// [doc:build]
// A new element <name attribute='value'/> (a new tag has emptyElement 0,
// "<name></name>"), not yet in any tree; null without memory. The element
// owns the tag from the moment it is stored in its tag member.
RZXMLElement* NewItem(const WideChar* name, const WideChar* attribute, const WideChar* value) {
    RZXMLElement* element = CreateRZXMLElement(nullptr);
    RZXMLTag* tag = CreateRZXMLTag();
    if (element == nullptr || tag == nullptr) {
        DeleteRZXMLElement(element);
        DeleteRZXMLTag(tag);
        return nullptr;
    }
    element->tag = tag;
    tag->SetEmptyElement(1);
    tag->SetName(name);
    if (tag->name == nullptr || !tag->SetAttribute(attribute, value)) {
        DeleteRZXMLElement(element);  // and its tag with it
        return nullptr;
    }
    return element;
}
// [/doc:build]

}  // namespace

int main() {
    // [doc:version]
    if (CheckVersion(RZXML_INTERFACE_VERSION) != 1) {
        std::cerr << "librzxml does not serve interface " << ToUtf8(RZXML_INTERFACE_VERSION) << "\n";
        return 2;
    }
    // [/doc:version]

    // [doc:parse]
    const WideChar* text =
        u"<?xml version=\"1.0\"?>\n"
        u"<shop>\n"
        u"  <item id=\"3\" kind=\"tool\" price=\"20\">hammer</item>\n"
        u"  <item id=\"1\" kind=\"food\" price=\"5\">apple &amp; pear</item>\n"
        u"  <group><item id=\"2\" kind=\"tool\" price=\"7\">saw</item></group>\n"
        u"</shop>\n";
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    if (root == nullptr) return 2;
    int32_t position = 0;
    if (!root->Parse(text, &position, -1)) {  // -1: read up to the terminator
        std::cerr << "malformed, the parser stopped at unit " << position << "\n";
        DeleteRZXMLElement(root);
        return 1;
    }
    // [/doc:parse]

    // [doc:read]
    std::cout << ToUtf8(root->GetTagName()) << " holds " << root->GetChildCount() << " elements\n";
    for (int32_t i = 0; i < root->GetChildCount(); ++i) {
        RZXMLElement* child = root->GetChild(i);
        const WideChar* id = child->GetAttributeValueByName(u"id");
        std::cout << ToUtf8(child->GetTagName()) << " id=" << (id != nullptr ? ToUtf8(id) : "none") << " text '"
                  << ToUtf8(child->bodyText) << "'\n";
    }
    // [/doc:read]

    // [doc:select]
    // Every tool at any depth, by id; the list holds pointers into the tree
    // and owns none of them.
    RZXMLListElement* tools = CreateRZXMLListElement();
    if (tools == nullptr || !tools->Select(u"item", root, true, u"attrib.kind.value='tool'", u"id")) {
        DeleteRZXMLListElement(tools);
        DeleteRZXMLElement(root);
        return 2;
    }
    for (int32_t i = 0; i < tools->GetCount(); ++i) {
        RZXMLElement* tool = tools->GetElement(i);
        std::cout << "tool " << ToUtf8(tool->bodyText) << " at " << ToUtf8(tool->GetAttributeValueByName(u"price"))
                  << "\n";
        tool->tag->SetAttribute(u"price", u"6");  // an edit in place, through the element's tag
    }
    DeleteRZXMLListElement(tools);  // the elements stay in the tree
    // [/doc:select]

    // [doc:edit]
    RZXMLElement* glue = NewItem(u"item", u"id", u"5");
    if (glue == nullptr) {
        DeleteRZXMLElement(root);
        return 2;
    }
    // The element closes itself: set emptyElement to 0 before giving it a
    // body text or children, or they are written after the "/>".
    glue->tag->emptyElement = 0;
    glue->SetBodyText(u"glue");
    if (!root->AppendChild(glue)) {  // from here on the root owns it
        DeleteRZXMLElement(glue);
        DeleteRZXMLElement(root);
        return 2;
    }
    root->RemoveChild(1);  // the apple & pear, released with its subtree
    // [/doc:edit]

    std::cout << ToUtf8(Markup(root).c_str()) << "\n";
    std::cout << ToUtf8(Outline(root).c_str());
    DeleteRZXMLElement(root);  // the whole tree
    return 0;
}
