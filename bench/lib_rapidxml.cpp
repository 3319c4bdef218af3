// RapidXML parses UTF-8 in place, so each parse works on a fresh copy of
// the text (the copy is part of its time and of its tree's memory).
#include <rapidxml/rapidxml.hpp>
#include <rapidxml/rapidxml_print.hpp>

#include <cstring>
#include <iterator>
#include <vector>

#include "libraries.h"
#include "walk.h"

namespace bench {
namespace {

class RapidxmlTree : public Tree {
public:
    Counts Count() override {
        using Node = rapidxml::xml_node<>*;
        Counts counts;
        VisitSubtree(
            document.first_node(), [](Node n) { return n->first_node(); }, [](Node n) { return n->next_sibling(); },
            [](Node n) { return n->parent(); },
            [&counts](Node n) {
                if (n->type() != rapidxml::node_element) return;
                counts.Element(n->name(), n->name_size());
                for (auto* a = n->first_attribute(); a != nullptr; a = a->next_attribute()) {
                    counts.Attribute(a->name(), a->name_size(), a->value(), a->value_size());
                }
            });
        return counts;
    }

    std::size_t Write() override {
        // Emptied first because print appends through the inserter.
        output_.clear();
        rapidxml::print(std::back_inserter(output_), document, rapidxml::print_no_indenting);
        return output_.size();
    }

    // The nodes of document point into this buffer, so it must live as long as the tree and must
    // not be resized after parsing.
    std::vector<char> text;
    rapidxml::xml_document<> document;

private:
    std::string output_;
};

}  // namespace

Library RapidxmlLibrary() {
    Library library;
    library.name = "RapidXML (UTF-8)";
    library.key = "rapidxml";
    library.readsUtf8 = true;
    library.writes = "UTF-8";
    library.parse = [](const Document& document) -> std::unique_ptr<Tree> {
        auto tree = std::make_unique<RapidxmlTree>();
        // One byte more for the terminator, which tells the parser where the text ends: 7
        // characters take 8 bytes.
        tree->text.resize(document.utf8.size() + 1);
        std::memcpy(tree->text.data(), document.utf8.c_str(), document.utf8.size() + 1);
        try {
            // With flags 0 the parser writes into the buffer, putting terminators after names and
            // values and decoding references in place, so document.utf8 itself must not be passed.
            tree->document.parse<0>(tree->text.data());
        } catch (const rapidxml::parse_error&) {
            // RapidXML reports bad input by throwing; callers get null, as from the other
            // libraries.
            return nullptr;
        }
        return tree;
    };
    return library;
}

}  // namespace bench
