// The host program of the README: load, select, print, outline.
#include <iostream>
#include <string>

#include "rzxml.hpp"

int main() {
    rzxml::Document doc;
    // Exit code 2 means the library refused the version check; a document or selection that fails
    // gives 1.
    if (!doc.library().CheckVersion()) return 2;

    const rzxml::LoadResult loaded = doc.Load(
        "<catalog><book id='bk101' genre='Fantasy' year='2000'><title>Maeve Ascendant</title></book>"
        "<book id='bk103' genre='Fantasy' year='2002'><title>Oberon&apos;s Legacy</title></book></catalog>");
    if (!loaded) {
        std::cerr << "line " << loaded.location.line << ": " << loaded.Description() << "\n";
        return 1;
    }

    // [doc:select]
    rzxml::SelectOptions fantasy;
    // The condition keeps books whose genre is Fantasy, and the sort key puts the later year
    // first, so bk103 (2002) prints before bk101 (2000).
    fantasy.condition = "attrib.genre.value='Fantasy'";
    fantasy.sortKey = "year DESC";
    const rzxml::ElementSelection books = doc.Select("book", fantasy);
    if (!books) {
        std::cerr << "cannot select: " << books.Description() << "\n";
        return 1;
    }
    for (const rzxml::Element book : books) {
        std::cout << book.attribute("year").value();
        // A book without a title still prints its year, as the title is tested before use.
        if (const rzxml::Element title = book.child("title")) std::cout << " " << title.text();
        std::cout << "\n";
    }
    std::cout << doc.root().outline();
    // [/doc:select]
}
