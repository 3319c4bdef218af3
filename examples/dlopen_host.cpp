// A host that loads librzxml at run time (dlopen) through rzxml.hpp and
// builds a tree by hand: no link-time dependency on the library.
#include <iostream>
#include <string>

#include "rzxml.hpp"

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "librzxml.so.1";
    rzxml::Result error;
    const rzxml::Library library = rzxml::Library::Open(path, &error);
    if (!library.Valid() || !library.CheckVersion()) {
        std::cerr << "cannot use " << path << ": " << (error ? "wrong interface version" : error.Description()) << "\n";
        return 2;
    }

    rzxml::ElementPtr root = library.NewElement();
    rzxml::TagPtr rootTag = library.NewTag();
    if (!root || !rootTag) return 2;
    rootTag->SetName(u"inventory");
    root->tag = rootTag.release();  // the element owns the tag from here on

    const char16_t* items[][2] = {{u"bolt", u"120"}, {u"nut", u"75"}, {u"washer", u"300"}};
    for (const auto& item : items) {
        RZXMLElement* child = root->AppendChildCopy(nullptr);
        rzxml::TagPtr tag = library.NewTag();
        if (child == nullptr || !tag) return 2;
        tag->SetName(u"item");
        tag->SetEmptyElement(1);
        tag->SetAttribute(u"name", item[0]);
        tag->SetAttribute(u"count", item[1]);
        child->tag = tag.release();
    }

    // Values compare as strings: "120" sorts before "2", so bolt is not kept.
    rzxml::ListPtr many = library.NewList();
    many->Select(u"item", root.get(), false, u"attrib.count.value>='2'", u"name DESC");
    for (RZXMLElement* item : rzxml::Items(many.get())) {
        std::cout << rzxml::Utf16ToUtf8(rzxml::View(item->GetAttributeValueByName(u"name"))) << "\n";
    }
    std::cout << rzxml::Utf16ToUtf8(rzxml::ToText(root.get()).value_or(u"")) << "\n";
    return 0;
}
