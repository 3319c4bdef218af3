// A C++20 host: u8 literals and std::u8string go straight into the handle
// API, as names, values, texts, patterns and conditions.
#include <iostream>
#include <string>

#include "rzxml.hpp"

int main() {
    rzxml::Document doc;
    const rzxml::Element menu = doc.create_root(u8"carte");
    for (const char8_t* dish : {u8"crème brûlée", u8"smørrebrød", u8"pão de queijo"}) {
        const rzxml::Element plat = menu.append_child(u8"plat");
        plat.set_attribute(u8"nom", std::u8string(dish));
        plat.set_attribute(u8"épicé", dish[0] == u8's' ? u8"oui" : u8"non");
    }
    rzxml::SelectOptions mild;
    mild.condition = u8"attrib.épicé.value='non'";
    mild.sortKey = u8"nom";
    for (const rzxml::Element plat : doc.Select(u8"pl*", mild)) std::cout << plat.attribute(u8"nom").value() << "\n";
    std::cout << doc.ToText().value_or("") << "\n";
}
