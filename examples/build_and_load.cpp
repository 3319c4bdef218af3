// Builds a document by name, saves it as UTF-8, loads it back, and reports
// where two faulty documents go wrong. Argument: the file to write.
#include <iostream>
#include <string>

#include "rzxml.hpp"

// Exits with 2 for wrong usage, a failed version check or a failed build, and with 1 when saving
// or loading the file fails. The faulty documents at the end are meant to fail, so their results
// are only printed and the status stays 0.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: build_and_load FILE\n";
        return 2;
    }
    // [doc:build]
    rzxml::Document built;
    if (!built.library().CheckVersion()) return 2;

    const rzxml::Element shop = built.create_root("shop");
    const rzxml::Element tea = shop.append_child("item");
    const rzxml::Element cup = shop.append_child("item");
    // Both handles are tested before an attribute is set through them, and the chain stops at the
    // first failure.
    if (!tea || !cup || !tea.set_attribute("name", "tea") || !tea.set_attribute("price", 3) ||
        !cup.set_attribute("name", "cup")) {
        std::cerr << "out of memory\n";
        return 2;
    }
    const rzxml::Result saved = built.SaveFile(argv[1]);
    if (!saved) {
        std::cerr << argv[1] << ": " << saved.Description() << "\n";
        return 1;
    }
    // [/doc:build]

    // [doc:load]
    rzxml::Document doc;
    const rzxml::LoadResult loaded = doc.LoadFile(argv[1]);
    if (!loaded) {
        std::cerr << argv[1] << ": " << loaded.Description() << "\n";
        return 1;
    }
    if (const rzxml::Element first = doc.root().child("item")) {
        std::cout << "price " << first.attribute("price").as_int(0) << "\n";
    }
    std::cout << doc.ToText().value_or("") << "\n";

    const rzxml::LoadResult unclosed = doc.Load("<shop>\n  <item></shop>");
    std::cout << "malformed at " << unclosed.location.line << ":" << unclosed.location.column << "\n";
    const rzxml::LoadResult twoRoots = doc.Load("<a/>\n<b/>");
    if (twoRoots.HasContentAfterRoot()) {
        std::cout << "unread content at " << twoRoots.location.line << ":" << twoRoots.location.column << "\n";
    }
    // E9 is é in Latin-1, but in UTF-8 it opens a three-byte sequence, which the '<' after it
    // cannot continue.
    const rzxml::LoadResult latin1 = doc.Load("<a>caf\xE9</a>");
    std::cout << latin1.Description() << "\n";
    // [/doc:load]
}
