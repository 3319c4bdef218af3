// Reading one element, with everything nested in it, from markup.
//
// The element being read is tracked by a cursor that moves down into each
// new child and back up through its parent link when the child is done,
// so any depth of nesting is read on a constant amount of stack. Each
// level behaves as its own call would: an element being read below the
// first one always got its own start tag on entry, so its "in body" state
// is always set, and only the first element keeps that state in a local.
// A failure anywhere ends the whole read at once, leaving the position
// where the failure left it.
//
// Running out of memory (for a tag, an attribute, a child, a name or a
// text) ends the read with false as well. Nothing is rolled back, but
// every object is complete before it is linked into the tree, so the tree
// stays sound and owns everything that was allocated.
#include "decoded_run.h"
#include "markup_reader.h"
#include "model/child_array.h"
#include "model/construct.h"
#include "model/storage.h"
#include "model/wide_units.h"
#include "rzxml.h"
#include "text_scan.h"

using rzxml::detail::Construct;

namespace {

enum class Markup { ProcessingInstruction, CharacterData, Declaration, EndTag, StartTag };

// What the "<" at text[p] begins. Looks at up to seven units after it,
// stopping at the terminator, whatever the end bound.
Markup Classify(const WideChar* text, int32_t p) {
    const WideChar next = text[p + 1];
    if (next == u'?') return Markup::ProcessingInstruction;
    if (next == u'/') return Markup::EndTag;
    if (next != u'!') return Markup::StartTag;
    static constexpr WideChar kRest[] = u"[CDATA";
    for (int32_t i = 0; kRest[i] != 0; ++i) {
        if (text[p + 2 + i] != kRest[i]) return Markup::Declaration;
    }
    return Markup::CharacterData;
}

// The first ">" from p on, or length.
int32_t SkipProcessingInstruction(const WideChar* text, int32_t p, int32_t length) {
    while (p < length && text[p] != u'>') ++p;
    return p;
}

// The ">" that balances the "<" at p, counting nested "<" and ">"; or length.
int32_t SkipDeclaration(const WideChar* text, int32_t p, int32_t length) {
    int32_t open = 1;
    for (++p; p < length; ++p) {
        if (text[p] == u'<') {
            ++open;
        } else if (text[p] == u'>' && --open == 0) {
            return p;
        }
    }
    return p;
}

// True when "</", the tag's exact name and ">" stand at p before length;
// *close is then the position of that ">".
bool MatchesEndTag(const RZXMLTag& tag, const WideChar* text, int32_t p, int32_t length, int32_t* close) {
    const int32_t count = tag.name == nullptr || tag.nameLength < 0 ? 0 : tag.nameLength;
    int32_t q = p + 2;
    for (int32_t i = 0; i < count; ++i, ++q) {
        if (q >= length || text[q] != tag.name[i]) return false;
    }
    if (q >= length || text[q] != u'>') return false;
    *close = q;
    return true;
}

// True when appending a run that decodes to white space alone, and
// trimming, would leave the body text as it is.
bool WhiteSpaceRunChangesNothing(const RZXMLElement& element) {
    if (element.bodyText == nullptr) return false;  // it would become present
    const int32_t n = element.bodyTextLength;
    return n <= 0 || !rzxml::IsWhiteSpace(element.bodyText[n - 1]);
}

// A body text's first run of at least this many units that a child's
// start tag ends (mixed content: more runs of the same text are likely to
// follow) takes a block of its own at once. A text that grows moves to a
// block of its own anyway, and a carved first run would stay behind in its
// page, unused, until the whole page goes.
constexpr int32_t kLoneFirstRunUnits = 32;

// Trimming follows every run, so only the run's units up to its last one
// that is not white space are ever kept.
bool AppendTextRun(RZXMLElement& element, const WideChar* text, int32_t* position, int32_t length,
                   rzxml::PageBuilder& builder) {
    rzxml::RunExtent run = rzxml::ScanRun(text, *position, length, u'<');
    bool ok = true;
    if (run.keptUnits > 0 || !WhiteSpaceRunChangesNothing(element)) {
        const bool mayGrow = element.bodyText == nullptr && run.keptUnits >= kLoneFirstRunUnits &&
                             run.stop + 1 < length && text[run.stop + 1] != u'/';
        ok = rzxml::AppendDecoded(&element.bodyText, &element.bodyTextLength, text, *position, run.stop, run.keptUnits,
                                  rzxml::TrailingSpace::Trim, rzxml::ReadingOf(run, *position),
                                  mayGrow ? nullptr : &builder);
    }
    *position = run.stop;
    return ok;
}

// A first page about the size of the tree that text of this many units
// makes, so that a small document takes a small page.
size_t FirstPageBytes(int32_t units) { return 64 + static_cast<size_t>(units) * 16; }

enum class SectionEnd { Closed, ClosedAsElement, Failed };

// A CDATA section at *position. It becomes the element itself when the
// element has no tag yet, otherwise a new last child; either way a tag
// named "CDATA" that closes itself, with the section's units, undecoded,
// as body text. The text is stored once at its final size.
SectionEnd ReadCharacterData(RZXMLElement& element, const WideChar* text, int32_t* position, int32_t length,
                             rzxml::PageBuilder& builder) {
    // "<![CDATA" and one more unit, taken to be the "[".
    const int32_t start = *position + 9;
    int32_t close = start;
    bool closed = false;
    for (; close + 2 < length; ++close) {
        if (text[close] == u']' && text[close + 1] == u']' && text[close + 2] == u'>') {
            closed = true;
            break;
        }
    }
    const int32_t contentEnd = closed ? close : (start < length ? length : start);
    *position = closed ? close + 2 : contentEnd;

    RZXMLTag* tag = Construct::NewTag(&builder);
    if (tag == nullptr) return SectionEnd::Failed;
    tag->emptyElement = 1;
    if (!rzxml::AssignUnits(&tag->name, &tag->nameLength, u"CDATA", 5, &builder)) {
        Construct::Destroy(tag);
        return SectionEnd::Failed;
    }
    RZXMLElement* target = &element;
    if (element.tag != nullptr) {
        target = Construct::NewElement(&builder);
        if (target == nullptr || !rzxml::AppendFreshChild(element, target, &builder)) {
            Construct::Destroy(target);
            Construct::Destroy(tag);
            return SectionEnd::Failed;
        }
    }
    target->tag = tag;
    if (!rzxml::AssignUnits(&target->bodyText, &target->bodyTextLength, text + start, contentEnd - start, &builder)) {
        return SectionEnd::Failed;
    }
    if (!closed) return SectionEnd::Failed;
    return target == &element ? SectionEnd::ClosedAsElement : SectionEnd::Closed;
}

// One read of an element's text: which element reads now (the root or a
// descendant still open) and whether the root's start tag has been read.
// Each step reads one piece at the position p and says whether the read
// goes on, is done (the root closed) or failed; a failure fails every level
// of the read with it. The position and the pages live outside the reader,
// so that nothing takes the reader's own address and its members stay in
// registers for the whole read.
class TreeReader {
public:
    TreeReader(RZXMLElement& root, const WideChar* text, int32_t length, rzxml::PageBuilder& builder)
        : root_(root), current_(&root), text_(text), length_(length), builder_(builder) {}

    // Reads from *position on: true when the root's end was read; *position
    // is where the read stopped.
    bool Run(int32_t* position) {
        int32_t p = *position;
        Step step = Step::GoOn;
        while (p < length_) {
            step = ReadPiece(p);
            if (step != Step::GoOn) break;
        }
        *position = p;
        return step == Step::Done;
    }

private:
    enum class Step { GoOn, Done, Failed };

    Step ReadPiece(int32_t& p) {
        if (text_[p] != u'<') return ReadText(p);
        switch (Classify(text_, p)) {
            case Markup::ProcessingInstruction: p = SkipProcessingInstruction(text_, p, length_) + 1; return Step::GoOn;
            case Markup::Declaration: p = SkipDeclaration(text_, p, length_) + 1; return Step::GoOn;
            case Markup::CharacterData: return ReadSection(p);
            case Markup::EndTag: return ReadEndTag(p);
            case Markup::StartTag: return ReadStartTag(p);
        }
        return Step::Failed;
    }

    // Text outside the root's body is passed over.
    Step ReadText(int32_t& p) {
        if (current_ == &root_ && !rootInBody_) {
            ++p;
            return Step::GoOn;
        }
        return AppendTextRun(*current_, text_, &p, length_, builder_) ? Step::GoOn : Step::Failed;
    }

    Step ReadSection(int32_t& p) {
        const SectionEnd end = ReadCharacterData(*current_, text_, &p, length_, builder_);
        if (end == SectionEnd::Failed) return Step::Failed;
        if (end == SectionEnd::ClosedAsElement) return FinishCurrent(p);
        ++p;
        return Step::GoOn;
    }

    Step ReadEndTag(int32_t& p) {
        int32_t close = 0;
        if (current_->tag == nullptr || !MatchesEndTag(*current_->tag, text_, p, length_, &close)) {
            return Step::Failed;
        }
        p = close;
        return FinishCurrent(p);
    }

    // The current element's start tag, or, once it has one, a new child's.
    Step ReadStartTag(int32_t& p) {
        if (current_->tag != nullptr) {
            RZXMLElement* child = rzxml::AppendNewChild(*current_, builder_);
            if (child == nullptr) return Step::Failed;
            current_ = child;
        }
#if defined(RZXML_REFERENCE_PATHS)
        // The reference build makes the tag first and reads into it.
        current_->tag = rzxml::detail::Construct::NewTag(&builder_);
        if (current_->tag == nullptr) return Step::Failed;
        if (!rzxml::ReadStartTagReference(*current_->tag, text_, &p, length_, &builder_)) return Step::Failed;
#else
        if (!rzxml::ReadNewStartTag(&current_->tag, text_, &p, length_, builder_)) return Step::Failed;
#endif
        if (current_->tag->emptyElement == 1) return FinishCurrent(p);
        if (current_ == &root_) rootInBody_ = true;
        ++p;
        return Step::GoOn;
    }

    // The current element has read its last unit (the position is on it):
    // the read is done with the root, otherwise it goes on in the parent.
    Step FinishCurrent(int32_t& p) {
        if (current_ == &root_) return Step::Done;
        current_ = current_->parent;
        ++p;
        return Step::GoOn;
    }

    RZXMLElement& root_;
    RZXMLElement* current_;
    const WideChar* const text_;
    const int32_t length_;
    bool rootInBody_ = false;
    rzxml::PageBuilder& builder_;
};

}  // namespace

bool RZXMLElement::Parse(const WideChar* text, int32_t* position, int32_t length) {
    if (text == nullptr || position == nullptr) return false;
    const int32_t p = *position;
    if (p < 0) return false;
    // A length must not count past the terminator; that is not looked for,
    // as it would cost a pass over the text on every call.
    if (length == -1) {
        size_t units = rzxml::CountUnits(text);
        if (units > static_cast<size_t>(rzxml::kMaxReadLength)) return false;
        length = static_cast<int32_t>(units);
    }
    if (length > rzxml::kMaxReadLength || p >= length) return false;
    rzxml::PageBuilder builder(FirstPageBytes(length - p));
    TreeReader reader(*this, text, length, builder);
    return reader.Run(position);
}
