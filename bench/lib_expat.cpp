// Expat reads the UTF-16LE text as events and builds nothing: the floor of
// what reading the text costs. Its events carry UTF-8 (XML_Char is char).
#include <expat.h>

#include <cstring>

#include "libraries.h"

namespace bench {
namespace {

// Holds totals that are complete once parsing ends, so Count only returns them.
class ExpatCounts : public Tree {
public:
    Counts Count() override { return counts; }
    Counts counts;
};

void XMLCALL StartElement(void* data, const XML_Char* element, const XML_Char** attributes) {
    Counts& counts = static_cast<ExpatCounts*>(data)->counts;
    counts.Element(element, std::strlen(element));
    // The array alternates names and values and ends with null: i, 0, v, a, null gives two
    // attributes.
    for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
        counts.Attribute(a[0], std::strlen(a[0]), a[1], std::strlen(a[1]));
    }
}

// Empty but registered, so reporting end tags and text stays part of the measured work.
void XMLCALL EndElement(void*, const XML_Char*) {}
void XMLCALL CharacterData(void*, const XML_Char*, int) {}

}  // namespace

Library ExpatLibrary() {
    Library library;
    library.name = "Expat, no tree (UTF-16)";
    library.key = "expat";
    library.buildsTree = false;
    library.parse = [](const Document& document) -> std::unique_ptr<Tree> {
        auto result = std::make_unique<ExpatCounts>();
        // The encoding is named, so Expat does not have to detect it from the bytes.
        XML_Parser parser = XML_ParserCreate("UTF-16LE");
        XML_SetUserData(parser, result.get());
        XML_SetElementHandler(parser, StartElement, EndElement);
        XML_SetCharacterDataHandler(parser, CharacterData);
        // The final 1 marks this as the last piece, so a document that ends early is an error.
        const bool ok = XML_Parse(parser, reinterpret_cast<const char*>(document.utf16.data()),
                                  static_cast<int>(document.Utf16Bytes()), 1) == XML_STATUS_OK;
        XML_ParserFree(parser);
        if (!ok) return nullptr;
        return result;
    };
    return library;
}

}  // namespace bench
