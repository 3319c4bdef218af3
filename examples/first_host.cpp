// The host program of the README: parse, select, print, outline.
#include <iostream>
#include <string>

#include "rzxml.hpp"

int main() {
    const rzxml::Library library = rzxml::Library::Linked();
    if (!library.CheckVersion()) return 2;

    rzxml::ParseResult document = library.Parse(rzxml::Utf8ToUtf16(
        "<catalog><book id='bk101' genre='Fantasy' year='2000'><title>Maeve Ascendant</title></book>"
        "<book id='bk103' genre='Fantasy' year='2002'><title>Oberon&apos;s Legacy</title></book></catalog>"));
    if (!document) {
        std::cerr << "malformed document, parser stopped at unit " << document.position << "\n";
        return 1;
    }

    rzxml::ListPtr fantasy = library.NewList();
    fantasy->Select(u"book", document.root.get(), false, u"attrib.genre.value='Fantasy'", u"year DESC");
    for (RZXMLElement* book : rzxml::Items(fantasy.get())) {
        std::cout << rzxml::Utf16ToUtf8(rzxml::View(book->GetAttributeValueByName(u"year")));
        for (RZXMLElement* child : rzxml::Children(book)) {
            if (rzxml::TagName(child) == u"title") std::cout << " " << rzxml::Utf16ToUtf8(rzxml::BodyText(child));
        }
        std::cout << "\n";
    }
    std::cout << rzxml::Utf16ToUtf8(rzxml::Outline(document.root.get()));
}
