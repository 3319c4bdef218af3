// A C++17 host of the handle API: loads a file, walks it, selects with a
// pattern and a condition, edits it, saves it indented with a declaration,
// loads the saved file back and compares the two trees. UTF-8 strings
// throughout. Arguments: the file to read, the file to write.
#include <iostream>
#include <string>

#include "rzxml.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: edit_and_save IN OUT\n";
        return 2;
    }
    // [doc:load]
    rzxml::Document doc;
    rzxml::LoadOptions asked;
    asked.notes = true;  // what reading and writing back would change
    const rzxml::LoadResult loaded = doc.LoadFile(argv[1], asked);
    if (!loaded) {
        std::cerr << argv[1] << ":" << loaded.line << ":" << loaded.column << ": " << loaded.Description() << "\n";
        return 1;
    }
    for (const rzxml::ReadingNote& note : doc.notes()) {
        std::cout << "note " << note.location.line << ":" << note.location.column << " " << NoteKindName(note.kind)
                  << "\n";
    }
    // [/doc:load]

    // [doc:walk]
    // Walk: the root's children with a number from an attribute.
    const rzxml::Element shop = doc.root();
    for (const rzxml::Element item : shop.children()) {
        if (item.name() == "item") std::cout << item.attribute("id").as_int(0) << " " << item.text() << "\n";
    }
    // [/doc:walk]

    // [doc:select]
    // Select every tool at any depth, in the order of their ids.
    rzxml::SelectOptions tools;
    tools.recursive = true;
    tools.condition = "attrib.kind.value='tool'";
    tools.sortKey = "id";
    const rzxml::ElementSelection found = doc.Select("item", tools);
    if (!found) {
        std::cerr << "select: " << found.Description() << "\n";
        return 1;
    }
    for (const rzxml::Element tool : found) std::cout << "tool " << tool.text() << "\n";
    // [/doc:select]

    // [doc:edit]
    // Edit: a discount on every tool, food without a price goes, a new item.
    for (const rzxml::Element tool : found) {
        tool.set_attribute("price", tool.attribute("price").as_double(0) * 0.9);
        tool.remove_attribute("kind");
    }
    for (rzxml::Element item : shop.children()) {
        if (item.attribute("kind").value() == "food" && !item.attribute("price")) shop.remove_child(item);
    }
    const rzxml::Element added = shop.append_child("item");
    added.set_attribute("id", 5);
    added.set_text("café crème");
    // [/doc:edit]

    // [doc:save]
    rzxml::SaveOptions save;
    save.indent = 2;
    save.declaration = true;
    if (const rzxml::Result saved = doc.SaveFile(argv[2], save); !saved) {
        std::cerr << argv[2] << ": " << saved.Description() << "\n";
        return 1;
    }
    rzxml::Document back;
    if (const rzxml::LoadResult reloaded = back.LoadFile(argv[2]); !reloaded) {
        std::cerr << argv[2] << ": " << reloaded.Description() << "\n";
        return 1;
    }
    std::cout << (back.root().equals(doc.root()) ? "read back: the same tree" : "read back: a different tree") << "\n";
    std::cout << back.ToText().value_or("") << "\n";
    // [/doc:save]
}
