// libxml2 reads the UTF-16LE bytes with the encoding named, and writes
// UTF-16LE back.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>

#include "libraries.h"
#include "walk.h"

namespace bench {
namespace {

// Owns the parsed document and frees it on destruction.
class Libxml2Tree : public Tree {
public:
    explicit Libxml2Tree(xmlDocPtr document) : document_(document) {}
    ~Libxml2Tree() override { xmlFreeDoc(document_); }

    Counts Count() override {
        Counts counts;
        VisitSubtree(
            xmlDocGetRootElement(document_), [](xmlNodePtr n) { return n->children; },
            [](xmlNodePtr n) { return n->next; }, [](xmlNodePtr n) { return n->parent; },
            [&counts](xmlNodePtr n) {
                // Text nodes are visited too, but only elements are counted.
                if (n->type != XML_ELEMENT_NODE) return;
                const auto* name = reinterpret_cast<const char*>(n->name);
                counts.Element(name, std::strlen(name));
                for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
                    // An attribute value is stored as a list of child nodes. This joins them into
                    // a new string, with entities replaced, that must be freed here. An attribute
                    // without children yields null, which is counted as an empty value.
                    xmlChar* value = xmlNodeListGetString(n->doc, a->children, 1);
                    const auto* attributeName = reinterpret_cast<const char*>(a->name);
                    const char* text = value == nullptr ? "" : reinterpret_cast<const char*>(value);
                    counts.Attribute(attributeName, std::strlen(attributeName), text, std::strlen(text));
                    xmlFree(value);
                }
            });
        return counts;
    }

    std::size_t Write() override {
        xmlChar* text = nullptr;
        int size = 0;
        // The size comes back in bytes, without the terminator. It starts at 0, so a dump that
        // yields nothing reports 0.
        xmlDocDumpMemoryEnc(document_, &text, &size, "UTF-16LE");
        xmlFree(text);
        return static_cast<std::size_t>(size);
    }

    // The 1 asks for a deep copy, with children and attributes.
    void CopyAndFree() override { xmlFreeDoc(xmlCopyDoc(document_, 1)); }

private:
    xmlDocPtr document_;
};

}  // namespace

Library Libxml2Library() {
    // Sets up the library's global state here, ahead of the first parse, so that work does not
    // fall into it.
    xmlInitParser();
    Library library;
    library.name = "libxml2 (UTF-16)";
    library.key = "libxml2";
    library.writes = "UTF-16";
    library.copies = true;
    library.parse = [](const Document& document) -> std::unique_ptr<Tree> {
        // XML_PARSE_HUGE lifts the built-in limits on depth and text size, which the deep chains
        // can exceed; XML_PARSE_NONET forbids network access.
        xmlDocPtr parsed =
            xmlReadMemory(reinterpret_cast<const char*>(document.utf16.data()), static_cast<int>(document.Utf16Bytes()),
                          nullptr, "UTF-16LE", XML_PARSE_NONET | XML_PARSE_HUGE);
        if (parsed == nullptr) return nullptr;
        return std::make_unique<Libxml2Tree>(parsed);
    };
    return library;
}

}  // namespace bench
