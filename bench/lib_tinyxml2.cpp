// tinyxml2 reads and writes UTF-8.
#include <tinyxml2.h>

#include <cstring>

#include "libraries.h"
#include "walk.h"

namespace bench {
namespace {

class Tinyxml2Tree : public Tree {
public:
    Counts Count() override {
        using Node = const tinyxml2::XMLNode*;
        Counts counts;
        // The casts give the start node and the parent the same pointer type as the children, the
        // one Node names.
        VisitSubtree(
            static_cast<Node>(document.RootElement()), [](Node n) { return n->FirstChild(); },
            [](Node n) { return n->NextSibling(); }, [](Node n) { return static_cast<Node>(n->Parent()); },
            [&counts](Node n) {
                // ToElement gives null for text and other nodes, which are skipped.
                const tinyxml2::XMLElement* element = n->ToElement();
                if (element == nullptr) return;
                counts.Element(element->Name(), std::strlen(element->Name()));
                for (auto* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
                    counts.Attribute(a->Name(), std::strlen(a->Name()), a->Value(), std::strlen(a->Value()));
                }
            });
        return counts;
    }

    std::size_t Write() override {
        // No file means the printer collects the text in memory; true asks for compact output
        // without line breaks and indentation.
        tinyxml2::XMLPrinter printer(nullptr, true);
        document.Print(&printer);
        // CStrSize counts the terminator: 4 characters of output give 5, so 4 is returned.
        return static_cast<std::size_t>(printer.CStrSize() - 1);
    }

    void CopyAndFree() override {
        // DeepCopy fills this local document, which frees the copy on return.
        tinyxml2::XMLDocument copy;
        document.DeepCopy(&copy);
    }

    tinyxml2::XMLDocument document;
};

}  // namespace

Library Tinyxml2Library() {
    Library library;
    library.name = "tinyxml2 (UTF-8)";
    library.key = "tinyxml2";
    library.readsUtf8 = true;
    library.writes = "UTF-8";
    library.copies = true;
    library.parse = [](const Document& document) -> std::unique_ptr<Tree> {
        auto tree = std::make_unique<Tinyxml2Tree>();
        // The length is passed, so the end need not be searched for. tinyxml2 parses its own copy
        // and leaves document.utf8 as it was.
        if (tree->document.Parse(document.utf8.data(), document.utf8.size()) != tinyxml2::XML_SUCCESS) return nullptr;
        return tree;
    };
    return library;
}

}  // namespace bench
