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

}  // namespace

int main() {
    rzxml::Document doc;
    if (!doc.library().CheckVersion()) {
        std::cerr << "librzxml does not serve this interface version\n";
        return 2;
    }
    const rzxml::LoadResult loaded = doc.Load(kCatalog);
    if (!loaded) {
        std::cerr << "malformed document, parser stopped at unit " << loaded.position << "\n";
        return 1;
    }

    rzxml::SelectOptions fantasy;
    fantasy.condition = "attrib.genre.value='Fantasy'";
    fantasy.sortKey = "year DESC";
    const rzxml::ElementSelection books = doc.Select("book", fantasy);
    for (const rzxml::Element book : books) {
        std::cout << book.attribute("year").value() << " " << book.child("title").text() << "\n";
    }
    if (books.empty()) return 1;

    const rzxml::Element newest = books[0];
    for (const rzxml::Attribute attribute : newest.attributes()) {
        std::cout << attribute.name() << "=" << attribute.value() << "\n";
    }
    std::cout << newest.ToText().value_or("") << "\n";
    std::cout << doc.root().outline();
    return 0;
}
