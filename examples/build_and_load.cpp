// Builds a document by name, saves it as UTF-8, loads it back, and reports
// where two faulty documents go wrong. Argument: the file to write.
#include <iostream>
#include <string>

#include "rzxml.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: build_and_load FILE\n";
        // Exit status 2 stands for wrong usage, a failed version check or a failed build of the
        // tree; 1 for a failed save or load.
        return 2;
    }
    const rzxml::Library library = rzxml::Library::Linked();
    if (!library.CheckVersion()) return 2;

    rzxml::ElementPtr shop = library.NewRoot("shop");
    RZXMLElement* tea = library.AppendChild(shop, "item");
    RZXMLElement* cup = library.AppendChild(shop, "item");
    // The null tests come first, and the chain stops at the first failure, so no attribute is set
    // on a missing element.
    if (tea == nullptr || cup == nullptr || !library.SetAttribute(tea, "name", "tea") ||
        !library.SetAttribute(tea, "price", "3") || !library.SetAttribute(cup, "name", "cup")) {
        std::cerr << "out of memory\n";
        return 2;
    }
    rzxml::Result error;
    if (!library.SaveFile(shop, argv[1], rzxml::SaveOptions(), &error)) {
        std::cerr << argv[1] << ": " << error.Description() << "\n";
        return 1;
    }

    const rzxml::ParseResult loaded = library.LoadFile(argv[1]);
    if (!loaded) {
        std::cerr << argv[1] << ": " << loaded.Description() << "\n";
        return 1;
    }
    // Of the two items only the tea, appended first, was given a price.
    if (RZXMLElement* first = library.FindChild(loaded.root, "item")) {
        std::cout << "price " << rzxml::Utf16ToUtf8(rzxml::AttributeValue(first, "price")) << "\n";
    }
    // Without a converted text this prints an empty line.
    std::cout << rzxml::ToUtf8(loaded.root).value_or("") << "\n";

    // The end tag of shop arrives while item on the second line is still open.
    const rzxml::ParseResult unclosed = library.Load("<shop>\n  <item></shop>");
    std::cout << "malformed at " << unclosed.location.line << ":" << unclosed.location.column << "\n";
    // A document may have only one root element, so b on the second line is content after it.
    const rzxml::ParseResult twoRoots = library.Load("<a/>\n<b/>");
    if (twoRoots.HasContentAfterRoot()) {
        std::cout << "unread content at " << twoRoots.location.line << ":" << twoRoots.location.column << "\n";
    }
    // In UTF-8 the byte E9 opens a three-byte sequence, which the following "<" cannot continue.
    const rzxml::ParseResult latin1 = library.Load("<a>caf\xE9</a>");
    std::cout << latin1.Description() << "\n";
}
