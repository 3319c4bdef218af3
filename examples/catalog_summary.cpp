// A host linked against librzxml.so through rzxml.hpp: parses a small
// catalog, picks the fantasy books newest first, and prints their titles,
// the first match's attributes and markup, and the document's outline.
#include <iostream>
#include <string>

#include "rzxml.hpp"

namespace {

constexpr const char* kCatalog = R"(<?xml version="1.0" encoding="UTF-8"?>
<catalog>
  <!-- three books -->
  <book id="bk101" genre="Fantasy" year="2000"><title>Maeve Ascendant</title></book>
  <book id="bk102" genre="Computer" year="2001"><title>XML &amp; You</title></book>
  <book id="bk103" genre="Fantasy" year="2002"><title>Oberon&apos;s Legacy</title></book>
</catalog>
)";

// The body text of the element's first child named name.
std::string ChildText(RZXMLElement* element, std::u16string_view name) {
    for (RZXMLElement* child : rzxml::Children(element)) {
        if (rzxml::TagName(child) == name) return rzxml::Utf16ToUtf8(rzxml::BodyText(child));
    }
    return {};
}

}  // namespace

int main() {
    const rzxml::Library library = rzxml::Library::Linked();
    if (!library.CheckVersion()) {
        std::cerr << "librzxml does not serve this interface version\n";
        return 2;
    }
    rzxml::ParseResult document = library.Parse(rzxml::Utf8ToUtf16(kCatalog));
    if (!document) {
        std::cerr << "malformed document, parser stopped at unit " << document.position << "\n";
        return 1;
    }

    rzxml::ListPtr fantasy = library.NewList();
    fantasy->Select(u"book", document.root.get(), false, u"attrib.genre.value='Fantasy'", u"year DESC");
    for (RZXMLElement* book : rzxml::Items(fantasy.get())) {
        std::cout << rzxml::Utf16ToUtf8(rzxml::View(book->GetAttributeValueByName(u"year"))) << " "
                  << ChildText(book, u"title") << "\n";
    }
    if (fantasy->GetCount() == 0) return 1;

    RZXMLElement* newest = fantasy->GetElement(0);
    for (RZXMLAttribute* attribute : rzxml::Attributes(newest)) {
        std::cout << rzxml::Utf16ToUtf8(rzxml::Name(attribute)) << "=" << rzxml::Utf16ToUtf8(rzxml::Value(attribute))
                  << "\n";
    }
    std::cout << rzxml::Utf16ToUtf8(rzxml::ToText(newest).value_or(u"")) << "\n";
    std::cout << rzxml::Utf16ToUtf8(rzxml::Outline(document.root.get()));
    return 0;
}
