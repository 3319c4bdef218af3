// pugixml, from the UTF-16 form through its own conversion and from the
// UTF-8 form; it writes UTF-16 like rzxml.
#include <pugixml.hpp>

#include <cstring>

#include "libraries.h"
#include "walk.h"

namespace bench {
namespace {

// pugixml hands its output over in pieces; each is appended, so text ends up with the whole
// document as raw bytes.
class StringWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

class PugixmlTree : public Tree {
public:
    Counts Count() override {
        Counts counts;
        VisitSubtree(
            document.document_element(), [](pugi::xml_node n) { return n.first_child(); },
            [](pugi::xml_node n) { return n.next_sibling(); }, [](pugi::xml_node n) { return n.parent(); },
            [&counts](pugi::xml_node n) {
                // Body text nodes are visited but not counted.
                if (n.type() != pugi::node_element) return;
                counts.Element(n.name(), std::strlen(n.name()));
                for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
                    counts.Attribute(a.name(), std::strlen(a.name()), a.value(), std::strlen(a.value()));
                }
            });
        return counts;
    }

    std::size_t Write() override {
        // The string is kept between calls and emptied first, so the size returned covers this
        // write alone.
        writer_.text.clear();
        // The flags leave out indentation and the declaration pugixml would otherwise add on its
        // own.
        document.save(writer_, PUGIXML_TEXT(""), pugi::format_raw | pugi::format_no_declaration,
                      pugi::encoding_utf16_le);
        return writer_.text.size();
    }

    // append_copy copies the root element with all below it; the local document frees the copy on
    // return.
    void CopyAndFree() override {
        pugi::xml_document copy;
        copy.append_copy(document.document_element());
    }

    pugi::xml_document document;

private:
    StringWriter writer_;
};

// Builds both variants: utf8 selects the label, the key and, through the capture, which form parse
// reads.
Library Pugixml(bool utf8) {
    Library library;
    library.name = utf8 ? "pugixml (UTF-8)" : "pugixml (UTF-16)";
    library.key = utf8 ? "pugixml8" : "pugixml16";
    library.readsUtf8 = utf8;
    library.writes = "UTF-16";
    library.copies = true;
    library.parse = [utf8](const Document& document) -> std::unique_ptr<Tree> {
        auto tree = std::make_unique<PugixmlTree>();
        // load_buffer works on its own copy, so the shared document stays intact for the next
        // parse. The encoding is given, which skips detection.
        const pugi::xml_parse_result result =
            utf8 ? tree->document.load_buffer(document.utf8.data(), document.utf8.size(), pugi::parse_default,
                                              pugi::encoding_utf8)
                 : tree->document.load_buffer(document.utf16.data(), document.Utf16Bytes(), pugi::parse_default,
                                              pugi::encoding_utf16_le);
        // Returning null drops the half-built tree with its unique_ptr.
        if (!result) return nullptr;
        return tree;
    };
    return library;
}

}  // namespace

Library PugixmlUtf16Library() { return Pugixml(false); }
Library PugixmlUtf8Library() { return Pugixml(true); }

}  // namespace bench
