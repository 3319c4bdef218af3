// Damages a fuzzed tree the way a host can, by writing public members so
// that they point at live elements of the tree, and calls every writer of
// the C++ layer on it: the outline (Element::outline and the measured
// Outline beneath it), the library's text, Element's ToTextUtf16, ToText
// and SaveFile with options (the defaults, exact, indented), and IndentedText.
// Under the address sanitizer a write past a buffer the layer sized is a
// crash, and a walk that never ends is a timeout. Checks: a tree whose
// links disagree is refused by every writer, one whose links agree is
// written by every one; the outline and the text fill exactly what was
// measured; SaveFile writes ToText's bytes; no writer leaves a tag's flag
// changed.
//
// Input, as lines of units (see FuzzInput):
//   line 0: damages, three units each: the kind (modulo 7), then two
//           elements or slots by their document-order index (modulo the
//           count of elements, or of the first's slots);
//   the rest: the tree as markup (what the parser built, when it stops
//             early).
#include <stddef.h>
#include <stdint.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "harness/fuzz_input.h"
#include "harness/report.h"
#include "rzxml.h"
#include "rzxml.hpp"

using namespace rzxml_fuzz;

namespace {

struct Deleter {
    void operator()(void* object) const { DeleteRZXMLElement(object); }
};
using Tree = std::unique_ptr<RZXMLElement, Deleter>;

// Every element's links as parsed, to put back before the tree is released.
struct Links {
    RZXMLElement* element;
    RZXMLElement* parent;
    RZXMLElement** children;
    int32_t childCount;
    std::vector<RZXMLElement*> slots;
    int32_t emptyElement;
};

std::vector<Links> Save(const std::vector<RZXMLElement*>& elements) {
    std::vector<Links> saved;
    for (RZXMLElement* e : elements) {
        saved.push_back({e, e->parent, e->children, e->childCount, {}, e->tag != nullptr ? e->tag->emptyElement : 0});
        if (e->children != nullptr && e->childCount > 0)
            saved.back().slots.assign(e->children, e->children + e->childCount);
    }
    return saved;
}

void Restore(const std::vector<Links>& saved) {
    for (const Links& l : saved) {
        l.element->parent = l.parent;
        l.element->children = l.children;
        l.element->childCount = l.childCount;
        for (std::size_t i = 0; i < l.slots.size(); ++i) l.element->children[i] = l.slots[i];
        if (l.element->tag != nullptr) l.element->tag->emptyElement = l.emptyElement;
    }
}

// The damages a host can do with live elements of the tree.
void Damage(const std::u16string& program, const std::vector<RZXMLElement*>& elements) {
    const std::size_t count = elements.size();
    for (std::size_t at = 0; at + 3 <= program.size() && at < 3 * 16; at += 3) {
        const WideChar kind = program[at];
        const WideChar a = program[at + 1];
        const WideChar b = program[at + 2];
        RZXMLElement* x = elements[a % count];
        RZXMLElement* y = elements[b % count];
        switch (kind % 7) {
            case 0: x->parent = y; break;        // a parent link anywhere
            case 1: x->parent = nullptr; break;  // or to nothing
            case 2:                              // a slot repeated within its array
                if (x->children != nullptr && x->childCount > 1)
                    x->children[b % x->childCount] = x->children[(b / 7) % x->childCount];
                break;
            case 3:  // a slot holding any element: an ancestor, the root, one of another array
                if (x->children != nullptr && x->childCount > 0) x->children[a % x->childCount] = y;
                break;
            case 4:  // childCount below the array's size
                if (x->childCount > 0) x->childCount = static_cast<int32_t>(b % x->childCount);
                break;
            case 5:  // self-closing or not, whatever the element holds
                if (x->tag != nullptr) x->tag->emptyElement = static_cast<int32_t>(b % 3);
                break;
            default: elements[0]->parent = y; break;  // the root's own parent link
        }
    }
}

std::vector<int32_t> Flags(const std::vector<RZXMLElement*>& elements) {
    std::vector<int32_t> flags;
    for (RZXMLElement* e : elements) flags.push_back(e->tag != nullptr ? e->tag->emptyElement : -1);
    return flags;
}

std::string ReadBack(const std::string& path) {
    std::string bytes;
    Require(rzxml::ReadFile(path.c_str(), &bytes), "a saved file reads back");
    return bytes;
}

bool Refused(const rzxml::Result& error) {
    return error.status == rzxml::Status::InvalidArgument &&
           error.description == "the tree's parent links and child arrays disagree";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    // The damages come first in the input; the markup after them.
    const std::u16string damages = in.UnitsUntil(u'\n');
    const std::u16string markup = in.RestAsUnits();
    RZXMLElement* parsed = CreateRZXMLElement(nullptr);
    if (parsed == nullptr) return 0;
    Tree tree(parsed);
    int32_t position = 0;
    parsed->Parse(markup.c_str(), &position, static_cast<int32_t>(markup.size()));

    std::vector<RZXMLElement*> elements = {parsed};
    for (const rzxml::Element e : rzxml::Element(parsed).descendants()) elements.push_back(e.get());
    const std::vector<Links> links = Save(elements);
    Damage(damages, elements);

    RZXMLElement* root = elements[0];
    RZXMLElement* inner = elements[elements.size() / 2];
    const bool agrees = rzxml::detail::TreeLinksAgree(root);
    const std::vector<int32_t> flags = Flags(elements);
    const std::string path = "/tmp/rzxml-layer-writer-" + std::to_string(getpid()) + ".xml";

    // Outline, of the root and of an element inside: climbs above it too.
    for (RZXMLElement* from : {root, inner}) {
        const bool outlined = rzxml::detail::AncestorsEndAtARoot(from) && rzxml::detail::TreeLinksAgree(from);
        rzxml::Result error;
        const std::u16string outline = rzxml::detail::Outline(from, &error);
        const std::size_t length = rzxml::detail::OutlineLength(from);
        Require(outline.size() == length, "the outline fills what OutlineLength measured");
        Require(outlined || (outline.empty() && Refused(error)), "a damaged tree's outline is refused");
        Require(rzxml::Element(from).outline() == rzxml::Utf16ToUtf8(outline), "Element's outline is the outline");
    }

    rzxml::SaveOptions defaults, exact, indent;
    exact.exact = true;
    indent.indent = 1;
    const rzxml::Element handle(root);
    for (const rzxml::SaveOptions* options : {&defaults, &exact, &indent}) {
        rzxml::Result error;
        const std::optional<std::u16string> text = handle.ToTextUtf16(*options, &error);
        Require(agrees == text.has_value() || (agrees && error.status == rzxml::Status::TooLarge),
                "ToText with options writes a tree exactly when its links agree");
        if (!agrees) Require(Refused(error), "ToText with options says why it refuses");
        Require(Flags(elements) == flags, "ToText with options leaves every tag's flag as it was");
        const std::optional<std::string> bytes = handle.ToText(*options);
        Require(bytes.has_value() == text.has_value(), "ToText writes what ToTextUtf16 with the same options writes");
        const rzxml::Result saveError = handle.SaveFile(path, *options);
        const bool saved = static_cast<bool>(saveError);
        Require(saved == text.has_value(), "SaveFile writes what ToText with the same options writes");
        if (saved) {
            std::string utf8;
            rzxml::AppendEncoded(*text, rzxml::Encoding::Utf8, &utf8);
            Require(*bytes == utf8, "ToText's bytes are ToTextUtf16's text in UTF-8");
            Require(ReadBack(path) == *bytes, "SaveFile's bytes are ToText's");
        }
        if (!agrees) Require(Refused(saveError), "SaveFile says why it refuses");
        Require(Flags(elements) == flags, "SaveFile leaves every tag's flag as it was");
        unlink(path.c_str());
    }
    rzxml::Result error;
    const std::optional<std::u16string> text = rzxml::detail::ToText(root, &error);
    Require(agrees == text.has_value(), "ToText writes a tree exactly when its links agree");
    if (text) {
        Require(text->size() == static_cast<std::size_t>(root->GetSerializedLength()),
                "ToText fills what GetSerializedLength measured");
        rzxml::SaveOptions exactOptions;
        exactOptions.exact = true;
        Require(handle.ToTextUtf16(exactOptions) == text, "exact options write the library's text");
    }
    const std::optional<std::u16string> indented = rzxml::detail::IndentedText(root, 2, &error);
    Require(agrees == indented.has_value(), "IndentedText writes a tree exactly when its links agree");

    Restore(links);
    return 0;
}
