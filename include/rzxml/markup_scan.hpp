// rzxml/markup_scan.hpp: the library reader's way through a document,
// for readings of a text beside the parse: why a parse failed
// (parse_failure.hpp) and where the reader departs from XML. It follows the
// parser unit for unit (where each construct ends, which "&" begins a
// reference and how far it reaches, which quoted value an attribute takes,
// which end tag the open element accepts) without building anything, and
// tells a visitor what it meets. Nothing recurses: the open elements are a
// vector.
#ifndef RZXML_MARKUP_SCAN_HPP
#define RZXML_MARKUP_SCAN_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "syntax.hpp"

namespace rzxml {
namespace scan {

constexpr std::size_t kNone = std::u16string_view::npos;

// What an "&" in a text run or an attribute value is to the reader.
struct Reference {
    enum class Kind { None, Named, Character };  // None: the "&" stands for itself
    Kind kind = Kind::None;
    std::size_t at = 0;    // the "&"
    std::size_t end = 0;   // just after its ";" (at + 1 for None)
    char16_t unit = u'&';  // what it reads as; 0 for a character reference that gives nothing
};

// The "&" at text[at] as the reader decodes it (syntax.hpp): a name of at
// most nine units up to a ";" (looked for up to the end of the text, past
// markup and past the end of the run), one of the five entities or "#x"
// and digits.
inline Reference ReadReference(std::u16string_view text, std::size_t at) {
    Reference reference;
    reference.at = at;
    reference.end = at + 1;
    const syntax::Units name{text.data() + at + 1, text.size() - at - 1};
    const std::size_t length = syntax::ReferenceNameLength(name);
    if (length == syntax::kTerminated) return reference;
    const syntax::DecodedReference decoded = syntax::DecodeReferenceName(name, length);
    if (decoded.kind == syntax::ReferenceKind::None) return reference;
    reference.kind = decoded.kind == syntax::ReferenceKind::Named ? Reference::Kind::Named : Reference::Kind::Character;
    reference.unit = decoded.unit;
    reference.end = at + 2 + length;
    return reference;
}

// A text run or an attribute value as the reader gathers it.
struct RunShape {
    std::size_t from = 0;
    std::size_t stop = 0;           // on the unit that ended it, or at the end of the text
    std::size_t firstKept = kNone;  // the first unit or reference that trimming keeps
    std::size_t trailing = kNone;   // where the white space that trimming drops at its end begins
};

enum class End {
    RootClosed,     // position: the root's last unit
    EndOfText,      // the text ended inside the root, or before any element
    EndTagRefused,  // position: the "<" of an end tag that the open element does not take
    Unterminated    // a construct runs to the end of the text (construct, opened)
};

enum class Construct { None, ProcessingInstruction, Comment, Declaration, CharacterData, StartTag, Attribute, Value };

// An element still open, by its start tag.
struct OpenElement {
    std::size_t lt = 0;    // its "<"
    std::size_t name = 0;  // its name, which its end tag must repeat
    std::size_t nameEnd = 0;
    bool hadChild = false;  // text after this is gathered before the children
};

struct Outcome {
    End end = End::EndOfText;
    std::size_t position = 0;               // where the parser stops: the same index, at most one past the text
    Construct construct = Construct::None;  // for Unterminated
    std::size_t opened = 0;                 // its "<" (a value's quote, an attribute's name)
    std::size_t name = 0, nameEnd = 0;      // the attribute's name, for Attribute and Value
    std::vector<OpenElement> open;          // outermost first
    bool sawElement = false;
};

// What a scan tells; a visitor overrides what it needs. Positions index the
// text; every call comes in document order, except that a run's or a
// value's references come before the run or value itself.
struct Visitor {
    void OnProcessingInstruction(std::size_t /*lt*/, std::size_t /*gt*/) {}
    void OnDeclaration(std::size_t /*lt*/, std::size_t /*gt*/) {}  // a comment too
    void OnCharacterData(std::size_t /*lt*/) {}
    // A start tag's "<", before any of its attributes.
    void OnStartTag(std::size_t /*lt*/) {}
    void OnReference(const Reference& /*reference*/) {}
    // A text run inside an element; afterChild: the element has a child
    // before it.
    void OnTextRun(const RunShape& /*run*/, bool /*afterChild*/) {}
    // An attribute's name and the quote its value starts at.
    void OnAttribute(std::size_t /*name*/, std::size_t /*nameEnd*/, std::size_t /*quote*/) {}
    void OnValue(const RunShape& /*value*/) {}
    // The first unit of a start tag that the reader passes over: one that
    // can begin no attribute.
    void OnPassedOver(std::size_t /*at*/) {}
};

template <class V>
class Scanner {
public:
    Scanner(std::u16string_view text, V& visitor) : text_(text), n_(text.size()), visitor_(visitor) {}

    Outcome Run() {
        std::size_t p = 0;
        while (p < n_) {
            if (text_[p] != u'<') {
                if (out_.open.empty()) {
                    ++p;  // before the root's start tag: passed over
                } else {
                    const RunShape run = ScanRun(p, u'<');
                    visitor_.OnTextRun(run, out_.open.back().hadChild);
                    p = run.stop;
                }
                continue;
            }
            const char16_t next = At(p + 1);
            bool done = false;
            if (next == u'?') {
                done = ProcessingInstruction(&p);
            } else if (next == u'/') {
                done = EndTag(&p);
            } else if (next == u'!' && text_.substr(p + 2, 6) == u"[CDATA") {
                done = CharacterData(&p);
            } else if (next == u'!') {
                done = Declaration(&p);
            } else {
                done = StartTag(&p);
            }
            if (done) return std::move(out_);
        }
        Stop(End::EndOfText, p);
        return std::move(out_);
    }

private:
    char16_t At(std::size_t i) const { return i < n_ ? text_[i] : u'\0'; }

    bool Stop(End end, std::size_t position) {
        out_.end = end;
        out_.position = position;
        return true;
    }
    bool Unterminated(Construct construct, std::size_t opened, std::size_t position) {
        out_.construct = construct;
        out_.opened = opened;
        return Stop(End::Unterminated, position);
    }
    std::size_t SkipSpace(std::size_t q) const {
        while (q < n_ && syntax::IsWhiteSpace(text_[q])) ++q;
        return q;
    }

    // The first unit from q on that is a or b, or the end: four units at a
    // time while none of them is (a lane of units ^ a is zero only where
    // the unit is a, and the borrow of subtracting 1 from each lane reaches
    // its top bit only there first).
    std::size_t FindEither(std::size_t q, char16_t a, char16_t b) const {
        constexpr uint64_t kLanes = 0x0001000100010001u;
        constexpr uint64_t kTopBits = 0x8000800080008000u;
        const uint64_t as = kLanes * a;
        const uint64_t bs = kLanes * b;
        for (; q + 4 <= n_; q += 4) {
            uint64_t units;
            std::memcpy(&units, text_.data() + q, sizeof units);
            const uint64_t x = units ^ as;
            const uint64_t y = units ^ bs;
            if ((((x - kLanes) & ~x) | ((y - kLanes) & ~y)) & kTopBits) break;
        }
        while (q < n_ && text_[q] != a && text_[q] != b) ++q;
        return q;
    }

    // A unit that trimming keeps at the end of a run: neither white space
    // nor a 0 (which adds nothing).
    static bool IsKept(char16_t unit) { return unit != 0 && !syntax::IsWhiteSpace(unit); }

    // The run so far, followed by one unit (or what a reference reads as)
    // at at.
    static void AddPiece(RunShape* run, std::size_t at, char16_t unit) {
        if (unit == 0) return;  // adds nothing
        if (!syntax::IsWhiteSpace(unit)) {
            if (run->firstKept == kNone) run->firstKept = at;
            run->trailing = kNone;
        } else if (run->trailing == kNone) {
            run->trailing = at;
        }
    }

    // The run so far, followed by the verbatim units [from, to): what trimming
    // keeps of them is found by looking back from their end, so no unit is
    // looked at more than twice.
    void AddStretch(RunShape* run, std::size_t from, std::size_t to) const {
        std::size_t end = to;  // just after the last unit kept
        while (end > from && !IsKept(text_[end - 1])) --end;
        std::size_t k = end;
        if (end > from) {
            if (run->firstKept == kNone) {
                k = from;
                while (!IsKept(text_[k])) ++k;
                run->firstKept = k;
            }
            run->trailing = kNone;
            k = end;
        } else if (run->trailing != kNone) {
            return;
        }
        while (k < to && !syntax::IsWhiteSpace(text_[k])) ++k;
        if (k < to) run->trailing = k;
    }

    // Up to the first stop unit outside a reference, or the end: verbatim
    // stretches between one "&" and the next.
    RunShape ScanRun(std::size_t from, char16_t stopUnit) {
        RunShape run;
        run.from = from;
        std::size_t q = from;
        while (q < n_) {
            const std::size_t stretchEnd = FindEither(q, stopUnit, u'&');
            if (stretchEnd > q) AddStretch(&run, q, stretchEnd);
            q = stretchEnd;
            if (q >= n_ || text_[q] == stopUnit) break;
            const Reference reference = ReadReference(text_, q);
            visitor_.OnReference(reference);
            AddPiece(&run, q, reference.unit);
            q = reference.end;
        }
        run.stop = q;
        return run;
    }

    bool ProcessingInstruction(std::size_t* p) {
        const std::size_t gt = text_.find(u'>', *p + 1);
        if (gt == kNone) return Unterminated(Construct::ProcessingInstruction, *p, n_ + 1);
        visitor_.OnProcessingInstruction(*p, gt);
        *p = gt + 1;
        return false;
    }

    // Ends where the count of "<" and ">" comes back to zero.
    bool Declaration(std::size_t* p) {
        std::size_t depth = 1;
        std::size_t q = *p + 1;
        for (; q < n_; ++q) {
            if (text_[q] == u'<') ++depth;
            if (text_[q] == u'>' && --depth == 0) break;
        }
        if (q >= n_) {
            const bool comment = text_.substr(*p, 4) == u"<!--";
            return Unterminated(comment ? Construct::Comment : Construct::Declaration, *p, n_ + 1);
        }
        visitor_.OnDeclaration(*p, q);
        *p = q + 1;
        return false;
    }

    // An element named CDATA: the root itself when nothing is open.
    bool CharacterData(std::size_t* p) {
        visitor_.OnCharacterData(*p);
        const std::size_t start = *p + 9;
        std::size_t close = start;
        while (close + 2 < n_ && text_.substr(close, 3) != u"]]>") ++close;
        if (close + 2 >= n_) return Unterminated(Construct::CharacterData, *p, start < n_ ? n_ : start);
        out_.sawElement = true;
        if (out_.open.empty()) return Stop(End::RootClosed, close + 2);
        out_.open.back().hadChild = true;
        *p = close + 3;
        return false;
    }

    // "</", the open element's exact name and ">".
    bool EndTag(std::size_t* p) {
        if (out_.open.empty()) return Stop(End::EndTagRefused, *p);
        const OpenElement& element = out_.open.back();
        const std::u16string_view name = text_.substr(element.name, element.nameEnd - element.name);
        const std::size_t close = *p + 2 + name.size();
        if (text_.substr(*p + 2, name.size()) != name || At(close) != u'>') {
            return Stop(End::EndTagRefused, *p);
        }
        out_.open.pop_back();
        if (out_.open.empty()) return Stop(End::RootClosed, close);
        *p = close + 1;
        return false;
    }

    bool StartTag(std::size_t* p) {
        const std::size_t lt = *p;
        if (!out_.open.empty()) out_.open.back().hadChild = true;
        visitor_.OnStartTag(lt);
        std::size_t q = SkipSpace(lt + 1);
        const std::size_t name = q;
        while (q < n_ && !syntax::IsNameDelimiter(text_[q])) ++q;
        if (q >= n_) return Unterminated(Construct::StartTag, lt, q);
        const std::size_t nameEnd = q;
        q = SkipSpace(q);
        bool passedOver = false;
        for (;;) {
            if (q >= n_) return Unterminated(Construct::StartTag, lt, q);
            const char16_t c = text_[q];
            if (syntax::BeginsAttribute(c)) {
                if (Attribute(&q)) return true;
            } else if (c == u'/' && q + 1 < n_ && text_[q + 1] == u'>') {
                out_.sawElement = true;
                if (out_.open.empty()) return Stop(End::RootClosed, q + 1);
                *p = q + 2;
                return false;
            } else if (c == u'>') {
                out_.sawElement = true;
                out_.open.push_back({lt, name, nameEnd, false});
                *p = q + 1;
                return false;
            } else if (!passedOver) {
                passedOver = true;
                visitor_.OnPassedOver(q);
            }
            ++q;
            if (q >= n_) return Unterminated(Construct::StartTag, lt, q);
            q = SkipSpace(q);
        }
    }

    // A name, anything up to the first quote, and the value to the same
    // quote again; *q is left on the closing quote. True when the text ends
    // first.
    bool Attribute(std::size_t* q) {
        const std::size_t name = *q;
        std::size_t i = name;
        while (i < n_ && !syntax::IsNameDelimiter(text_[i])) ++i;
        const std::size_t nameEnd = i;
        while (i < n_ && text_[i] != u'\'' && text_[i] != u'"') ++i;
        if (i >= n_) {
            out_.name = name;
            out_.nameEnd = nameEnd;
            return Unterminated(Construct::Attribute, name, n_);
        }
        visitor_.OnAttribute(name, nameEnd, i);
        const RunShape value = ScanRun(i + 1, text_[i]);
        if (value.stop >= n_) {
            out_.name = name;
            out_.nameEnd = nameEnd;
            return Unterminated(Construct::Value, i, value.stop);
        }
        visitor_.OnValue(value);
        *q = value.stop;
        return false;
    }

    std::u16string_view text_;
    std::size_t n_;
    V& visitor_;
    Outcome out_;
};

// Scans text from its start to where the parser stops.
template <class V>
Outcome ScanMarkup(std::u16string_view text, V& visitor) {
    return Scanner<V>(text, visitor).Run();
}

inline Outcome ScanMarkup(std::u16string_view text) {
    Visitor quiet;
    return ScanMarkup(text, quiet);
}

}  // namespace scan
}  // namespace rzxml

#endif  // RZXML_MARKUP_SCAN_HPP
