// Reads fuzzed UTF-16 text, from a fuzzed position and with a fuzzed
// length, into a tree, then measures, writes, outlines, copies and reads
// the written text back, checking every promise the format makes.
//
// Input: a mode byte, two parameter bytes, then the text (see FuzzInput).
//   mode bits 0-1: position 0 / p / -1-p / INT32_MAX-p      (p: first byte)
//   mode bits 2-3: length -1 / available-q / q / -2-q      (q: second byte)
//   mode bit 4:    parse into an element that already has the tag "a"
//   mode bit 5:    also read a start tag alone with the tag's Parse, and compare
//                  it with the start tag the document's reader reads there
//   mode bit 6:    also read one attribute alone with the attribute's Parse
// With a length short of the text, the units past it are changed and the
// text read again: the result must not change. A whole text read from its
// start is scanned by the C++ layer's markup scan too, which must stop
// where Parse stops.
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "rzxml.h"
#include "rzxml/markup_scan.hpp"
#include "harness/fuzz_input.h"
#include "harness/report.h"
#include "support/tree_audit.h"
#include "support/write_check.h"

using namespace rzxml_fuzz;
using namespace rzxml_test;

namespace {

struct ElementDeleter {
    void operator()(RZXMLElement* e) const { DeleteRZXMLElement(e); }
};
using Tree = std::unique_ptr<RZXMLElement, ElementDeleter>;

void Audit(const RZXMLElement* root, const char* step, const std::string& context) {
    Ledger ledger;
    Require(AuditTree(root, nullptr, ledger), step, context);
}

// A tag name that begins with "?" or "!" is written as "<?" or "<!", which
// a reader takes for a processing instruction, a comment or a CDATA
// section; a self-closing tag with an empty name is written as "</>",
// which reads as an end tag, and an empty name before attributes lets the
// first attribute's name read as the tag's. Such trees do not survive
// being written and read again.
bool NamesReadBack(RZXMLElement* root) {
    for (RZXMLElement* e : CollectElements(root)) {
        if (e->tag == nullptr) continue;
        if (e->tag->nameLength == 0) {
            if (e->tag->emptyElement == 1 || e->tag->firstAttribute != nullptr) return false;
            continue;
        }
        WideChar first = e->tag->name[0];
        if (first == u'?' || first == u'!') return false;
    }
    return true;
}

// Content after a "/>" (only a CDATA section gives an element both) is
// read back as content of the enclosing element, so the first rewrite
// moves it; the text is stable from the second writing on.
bool WritesStably(RZXMLElement* root) {
    for (RZXMLElement* e : CollectElements(root)) {
        if (e->tag == nullptr || e->tag->emptyElement != 1) continue;
        if (e->bodyTextLength > 0 || e->childCount > 0) return false;
    }
    return true;
}

// Reads text back into a fresh tree; a written text is always read whole.
Tree ReadBack(const std::u16string& text, bool whole, const char* step, const std::string& context) {
    Tree tree(CreateRZXMLElement(nullptr));
    int32_t position = 0;
    bool ok = tree->Parse(text.c_str(), &position, -1);
    Require(ok, step, context + "\ntext: " + Printable(text));
    if (whole) {
        Require(position == static_cast<int32_t>(text.size()) - 1, "a written text was not read to its end",
                context + "\ntext: " + Printable(text) + "\nstopped at " + std::to_string(position));
    }
    Audit(tree.get(), step, context);
    return tree;
}

void CheckSubtrees(RZXMLElement* root, uint8_t pick, const std::string& context) {
    std::vector<RZXMLElement*> all = CollectElements(root);
    RZXMLElement* some = all[pick % all.size()];
    Require(CheckWriting(some), "writing a subtree", context);
    Require(CheckOutline(some), "outlining a subtree", context);
}

// Past its length the reader looks only at the few units that tell what a
// "<" begins (up to "<![CDATA[") and at an entity reference that begins
// before the length: units further on must not change anything it does.
constexpr int32_t kLookAhead = 11;

void CheckBoundRespected(const std::u16string& units, int32_t length, int32_t position, bool ok, int32_t reached,
                         const std::u16string& print, const std::string& context) {
    size_t from = static_cast<size_t>(length) + kLookAhead;
    if (from >= static_cast<size_t>(UnitsBeforeNul(units))) return;
    std::u16string changed = units.substr(0, static_cast<size_t>(UnitsBeforeNul(units)));
    for (size_t i = from; i < changed.size(); ++i) changed[i] = changed[i] == u'<' ? u'x' : u'<';
    Tree other(CreateRZXMLElement(nullptr));
    int32_t p = position;
    bool okOther = other->Parse(changed.c_str(), &p, length);
    Require(okOther == ok && p == reached && Fingerprint(other.get()) == print,
            "units past the length changed what Parse did", context);
}

// A tag's name, flag and attributes (the audits check the lengths).
std::u16string TagContent(const RZXMLTag* tag) {
    if (tag == nullptr) return u"(no tag)";
    std::u16string out = tag->name == nullptr ? u"(null)" : tag->name;
    out += u'/';
    out += static_cast<char16_t>(u'0' + (tag->emptyElement & 7));
    return out + u'/' + ChainFingerprint(tag->firstAttribute);
}

void ReadTagAlone(const WideChar* text, int32_t available, int32_t position, const std::string& context) {
    if (position < 0 || position >= available) return;  // the tag's Parse starts on a unit of the text
    Tree holder(CreateRZXMLElement(nullptr));
    holder->tag = CreateRZXMLTag();
    int32_t p = position;
    bool ok = holder->tag->Parse(text, &p, available);
    Ledger ledger;
    Require(AuditTag(holder->tag, ledger), "tag Parse", context);
    if (ok) Require(p < available && text[p] == u'>', "tag Parse succeeded off a '>'", context);
    Require(CheckWriting(holder.get()), "writing a tag read alone", context);
    // A document's reader carves a start tag, its name and its verbatim
    // attributes in one piece, where the tag's own Parse reads them block
    // by block: at a "<" that opens neither markup declaration, processing
    // instruction nor end tag, both read the same tag, and where the tag
    // ends the reading (a failure, "/>") the same result and position.
    const WideChar next = position + 1 < available ? text[position + 1] : u'\0';
    if (text[position] != u'<' || next == u'!' || next == u'?' || next == u'/') return;
    Tree element(CreateRZXMLElement(nullptr));
    int32_t q = position;
    const bool elementOk = element->Parse(text, &q, available);
    Require(TagContent(element->tag) == TagContent(holder->tag),
            "the document's reader and the tag's Parse read a start tag differently", context);
    if (!ok || holder->tag->emptyElement == 1) {
        Require(elementOk == ok && q == p, "the document's reader and the tag's Parse stop differently", context);
    }
}

void ReadAttributeAlone(const WideChar* text, int32_t available, int32_t position, const std::string& context) {
    if (position < 0 || position >= available) return;
    Tree holder(CreateRZXMLElement(nullptr));
    holder->tag = CreateRZXMLTag();
    RZXMLAttribute* attribute = holder->tag->NewAttribute();
    int32_t p = position;
    bool ok = attribute->Parse(text, &p, available);
    Ledger ledger;
    Require(AuditTag(holder->tag, ledger), "attribute Parse", context);
    if (ok) {
        Require(p < available && (text[p] == u'\'' || text[p] == u'"'), "attribute Parse succeeded off a quote",
                context);
        Require(attribute->nameLength > 0, "attribute Parse succeeded with an empty name", context);
    }
    Require(CheckWriting(holder.get()), "writing an attribute read alone", context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    uint8_t mode = input.Byte();
    uint8_t p = input.Byte();
    uint8_t q = input.Byte();
    std::u16string units = input.RestAsUnits();
    int32_t available = UnitsBeforeNul(units);

    // Exactly sized and terminated: a read past the terminator is caught.
    std::unique_ptr<WideChar[]> text(new WideChar[units.size() + 1]);
    units.copy(text.get(), units.size());
    text[units.size()] = 0;

    int32_t position = 0;
    switch (mode & 3) {
        case 0: position = 0; break;
        case 1: position = p; break;
        case 2: position = -1 - p; break;
        default: position = INT32_MAX - p; break;
    }
    int32_t length = -1;
    switch ((mode >> 2) & 3) {
        case 0: length = -1; break;
        case 1: length = available > q ? available - q : 0; break;
        case 2: length = q < available ? q : available; break;
        default: length = q == 0xFF ? INT32_MIN : -2 - q; break;
    }
    std::string context =
        "position " + std::to_string(position) + ", length " + std::to_string(length) + ", text: " + Printable(units);

    Tree root(CreateRZXMLElement(nullptr));
    if (mode & 0x10) {
        root->tag = CreateRZXMLTag();
        root->tag->SetName(u"a");
    }
    std::u16string before = Fingerprint(root.get());
    int32_t end = length == -1 ? available : length;
    int32_t reached = position;
    bool ok = root->Parse(text.get(), &reached, length);
    Audit(root.get(), "Parse", context);

    if (position < 0 || length < -1 || position >= end) {
        Require(!ok && reached == position && Fingerprint(root.get()) == before, "a refused Parse changed something",
                context);
    }
    if (ok) {
        Require(reached >= position && reached < end && text[reached] == u'>',
                "a successful Parse did not stop on a '>' inside the text", context);
        Require(root->tag != nullptr, "a successful Parse left no tag", context);
    } else if (reached != position) {
        Require(reached >= end || (reached >= 0 && text[reached] == u'<'),
                "a failed Parse stopped neither on a '<' nor at the end",
                context + "\nstopped at " + std::to_string(reached));
    }

    std::u16string text1;
    Require(CheckWriting(root.get(), &text1), "writing the tree", context);
    Require(CheckOutline(root.get()), "outlining the tree", context);
    CheckSubtrees(root.get(), p ^ q, context);

    {
        Tree copy(CreateRZXMLElement(root.get()));
        Require(copy != nullptr, "a deep copy failed", context);
        Audit(copy.get(), "deep copy", context);
        Require(Fingerprint(copy.get()) == Fingerprint(root.get()), "a deep copy differs from its source", context);
        if (root->tag != nullptr) {
            std::u16string copied;
            Require(CheckWriting(copy.get(), &copied), "writing a copy", context);
            Require(copied == text1, "a copy writes other text than its source", context);
        }
    }

    if (position == 0 && length == -1 && !(mode & 0x10)) {
        const rzxml::scan::Outcome scan =
            rzxml::scan::ScanMarkup(std::u16string_view(text.get(), static_cast<size_t>(available)));
        Require((scan.end == rzxml::scan::End::RootClosed) == ok && scan.position == static_cast<size_t>(reached),
                "the markup scan stopped elsewhere than Parse",
                context + "\nParse stopped at " + std::to_string(reached) + ", the scan at " +
                    std::to_string(scan.position));
    }

    if (length >= 0 && length < available && !(mode & 0x10)) {
        CheckBoundRespected(units, length, position, ok, reached, Fingerprint(root.get()), context);
    }

    if (mode & 0x20) ReadTagAlone(text.get(), available, position, context);
    if (mode & 0x40) ReadAttributeAlone(text.get(), available, position, context);

    // What the format guarantees for a successful read: the written text
    // reads back, and writing is a fixed point from the second text on
    // (from the first, when no element has content after a "/>").
    if (!ok || !NamesReadBack(root.get())) return 0;
    bool stable = WritesStably(root.get());
    Tree tree2 = ReadBack(text1, stable, "reading back the written text", context);
    std::u16string text2;
    Require(CheckWriting(tree2.get(), &text2), "writing the tree read back", context);
    if (stable) {
        Require(text2 == text1, "text -> tree -> text1 -> tree2 -> text2 gave text2 != text1",
                context + "\ntext1: " + Printable(text1) + "\ntext2: " + Printable(text2));
    }
    Tree tree3 = ReadBack(text2, true, "reading back the second text", context);
    std::u16string text3;
    Require(CheckWriting(tree3.get(), &text3), "writing the third tree", context);
    Require(text3 == text2, "the second written text is not a fixed point",
            context + "\ntext2: " + Printable(text2) + "\ntext3: " + Printable(text3));
    return 0;
}
