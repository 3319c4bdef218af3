// A host that loads librzxml at run time (dlopen) through rzxml.hpp and
// builds a tree by name: no link-time dependency on the library.
#include <iostream>
#include <string>
#include <utility>

#include "rzxml.hpp"

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "librzxml.so.1";
    rzxml::Result error;
    rzxml::Library library = rzxml::Library::Open(path, &error);
    if (!library.Valid() || !library.CheckVersion()) {
        std::cerr << "cannot use " << path << ": " << (error ? "wrong interface version" : error.Description()) << "\n";
        return 2;
    }

    // The document keeps the library open for as long as it holds the tree.
    rzxml::Document doc(std::move(library));
    const rzxml::Element root = doc.create_root("inventory");
    if (!root) return 2;
    const char* items[][2] = {{"bolt", "120"}, {"nut", "75"}, {"washer", "300"}};
    for (const auto& item : items) {
        const rzxml::Element child = root.append_child("item");
        if (!child || !child.set_attribute("name", item[0]) || !child.set_attribute("count", item[1])) return 2;
    }

    // Values compare as strings: "120" sorts before "2", so bolt is not kept.
    rzxml::SelectOptions many;
    many.condition = "attrib.count.value>='2'";
    many.sortKey = "name DESC";
    for (const rzxml::Element item : doc.Select("item", many)) std::cout << item.attribute("name").value() << "\n";
    std::cout << doc.ToText().value_or("") << "\n";
    return 0;
}
