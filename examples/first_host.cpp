// The host program of the README: load, select, print, outline.
#include <iostream>
#include <string>

#include "rzxml.hpp"

// Parses a two-book catalog held in a string, selects its fantasy books newest first, prints each
// one's year and title, then the outline of the whole tree. A version mismatch returns 2, a failed
// parse or selection 1.
int main() {
    const rzxml::Library library = rzxml::Library::Linked();
    if (!library.CheckVersion()) return 2;

    const rzxml::ParseResult document = library.Load(
        "<catalog><book id='bk101' genre='Fantasy' year='2000'><title>Maeve Ascendant</title></book>"
        "<book id='bk103' genre='Fantasy' year='2002'><title>Oberon&apos;s Legacy</title></book></catalog>");
    if (!document) {
        std::cerr << "line " << document.location.line << ": " << document.Description() << "\n";
        return 1;
    }

    // Both books match here, and the descending order prints 2002 before 2000.
    const rzxml::Selection fantasy =
        library.Select("book", document.root, false, "attrib.genre.value='Fantasy'", "year DESC");
    if (!fantasy) {
        std::cerr << "cannot select: " << fantasy.Description() << "\n";
        return 1;
    }
    for (RZXMLElement* book : rzxml::Items(fantasy.list)) {
        std::cout << rzxml::Utf16ToUtf8(rzxml::AttributeValue(book, "year"));
        // A book with no title child still gets its line, with the year alone.
        if (RZXMLElement* title = library.FindChild(book, "title")) {
            std::cout << " " << rzxml::Utf16ToUtf8(rzxml::BodyText(title));
        }
        std::cout << "\n";
    }
    std::cout << rzxml::Utf16ToUtf8(rzxml::Outline(document.root));
}
