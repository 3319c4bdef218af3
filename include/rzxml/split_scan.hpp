// rzxml/split_scan.hpp: the quick pass over a document that finds where it
// may be cut for reading on several threads: the root's start and end tags
// and the elements and CDATA sections directly inside the root (its items).
// It goes the reader's way through the text as markup_scan.hpp's Scanner
// does (where each construct ends, which "&" begins a reference, which
// quote ends a value), but builds nothing and keeps only a depth: end tags
// are taken to match, since the reader refuses one that does not and a
// read that fails is read again whole. Searches for the units that end a
// stretch go 16 units at a time with SSE2.
#ifndef RZXML_SPLIT_SCAN_HPP
#define RZXML_SPLIT_SCAN_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "markup_scan.hpp"
#include "syntax.hpp"

#if defined(__SSE2__) && !defined(RZXML_PORTABLE)
#include <emmintrin.h>
#define RZXML_SPLIT_SCAN_SSE2 1
#endif

namespace rzxml {
namespace split {

// The first index in [q, n) whose unit is a or b; n when there is none.
inline std::size_t FindEither(const char16_t* text, std::size_t q, std::size_t n, char16_t a, char16_t b) {
    // Most stretches in markup are short: a few units before the search.
    for (const std::size_t stop = q + 8 < n ? q + 8 : n; q < stop; ++q) {
        if (text[q] == a || text[q] == b) return q;
    }
#if defined(RZXML_SPLIT_SCAN_SSE2)
    const __m128i as = _mm_set1_epi16(static_cast<short>(a));
    const __m128i bs = _mm_set1_epi16(static_cast<short>(b));
    for (; q + 16 <= n; q += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + q));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + q + 8));
        const __m128i lowHits = _mm_or_si128(_mm_cmpeq_epi16(low, as), _mm_cmpeq_epi16(low, bs));
        const __m128i highHits = _mm_or_si128(_mm_cmpeq_epi16(high, as), _mm_cmpeq_epi16(high, bs));
        // One bit per unit: packing the 16-bit all-ones lanes to bytes.
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(lowHits, highHits)));
        if (mask != 0) return q + static_cast<std::size_t>(__builtin_ctz(mask));
    }
#endif
    while (q < n && text[q] != a && text[q] != b) ++q;
    return q;
}

inline std::size_t Find(const char16_t* text, std::size_t q, std::size_t n, char16_t a) {
    return FindEither(text, q, n, a, a);
}

// Just after the reference that the "&" at text[at] begins, or at + 1 when
// it begins none: scan::ReadReference's end (a name of at most nine units
// up to a ";", one of the five entities or "#x" and anything), without
// building the name.
inline std::size_t ReferenceEnd(const char16_t* text, std::size_t n, std::size_t at) {
    constexpr std::size_t kMaxName = 9;
    const std::size_t last = n - at - 1 < kMaxName ? n - at - 1 : kMaxName;  // name units that may be looked at
    const char16_t* name = text + at + 1;
    std::size_t length = 0;
    while (length < last && name[length] != u';') ++length;
    if (length >= n - at - 1 || name[length] != u';') return at + 1;
    auto is = [name, length](const char16_t* word, std::size_t size) {
        if (length != size) return false;
        for (std::size_t i = 0; i < size; ++i) {
            if (name[i] != word[i]) return false;
        }
        return true;
    };
    const bool reference = (length >= 2 && name[0] == u'#' && name[1] == u'x') || is(u"amp", 3) || is(u"apos", 4) ||
                           is(u"lt", 2) || is(u"gt", 2) || is(u"quot", 4);
    return reference ? at + 2 + length : at + 1;
}

// What the pass tells its visitor, in document order; every position
// indexes the text.
struct SplitVisitor {
    void OnRootStart(std::size_t /*lt*/, std::size_t /*gt*/) {}
    // An element or CDATA section directly inside the root: its "<" and
    // its last unit.
    void OnItem(std::size_t /*lt*/, std::size_t /*last*/) {}
    void OnRootEnd(std::size_t /*lt*/, std::size_t /*gt*/) {}
};

// How a start tag ends: it is cut short, it opens an element, or it closes
// itself ("/>").
enum class TagEnd { kCut, kOpens, kCloses };

// The constructs of markup the pass steps over, read from their "<" as the
// reader reads them; none of them knows the depth it stands at. A
// reference that reaches over a "<" while watch is set is told through
// *covered.
class MarkupSteps {
public:
    MarkupSteps(const char16_t* text, std::size_t n) : text_(text), n_(n) {}

protected:
    char16_t At(std::size_t i) const { return i < n_ ? text_[i] : u'\0'; }

    bool OpensCharacterData(std::size_t p) const {
        return std::u16string_view(text_ + p, n_ - p).substr(2, 6) == u"[CDATA";
    }

    std::size_t SkipSpace(std::size_t q) const {
        while (q < n_ && syntax::IsWhiteSpace(text_[q])) ++q;
        return q;
    }

    // The first stop unit from q on outside a reference, or the end.
    std::size_t TextRunEnd(std::size_t q, char16_t stop, bool watch, bool* covered) const {
        while (q < n_) {
            q = FindEither(text_, q, n_, stop, u'&');
            if (q >= n_ || text_[q] == stop) break;
            const std::size_t end = ReferenceEnd(text_, n_, q);
            if (watch && Find(text_, q, end, u'<') < end) *covered = true;
            q = end;
        }
        return q;
    }

    // The instruction's ">"; n_ when it runs to the end.
    std::size_t ProcessingInstructionLast(std::size_t p) const { return Find(text_, p + 1, n_, u'>'); }

    // The ">" where the count of "<" and ">" comes back to zero; n_ when
    // it does not.
    std::size_t DeclarationLast(std::size_t p) const {
        std::size_t open = 1;
        std::size_t q = p + 1;
        for (;;) {
            q = FindEither(text_, q, n_, u'<', u'>');
            if (q >= n_) return n_;
            if (text_[q] == u'<') {
                ++open;
            } else if (--open == 0) {
                return q;
            }
            ++q;
        }
    }

    // The ">" of the first "]]>" from the unit after "<![CDATA[" on.
    std::size_t CharacterDataLast(std::size_t p) const {
        std::size_t close = p + 9;
        for (;;) {
            close = Find(text_, close, n_, u']');
            if (close + 2 >= n_) return n_;
            if (text_[close + 1] == u']' && text_[close + 2] == u'>') return close + 2;
            ++close;
        }
    }

    // The end tag's ">"; n_ when there is none.
    std::size_t EndTagLast(std::size_t p) const { return Find(text_, p + 2, n_, u'>'); }

    // The start tag at lt: how it ends, and *last its last unit.
    TagEnd StartTag(std::size_t lt, bool watch, bool* covered, std::size_t* last) const {
        std::size_t q = SkipSpace(lt + 1);
        while (q < n_ && !syntax::IsNameDelimiter(text_[q])) ++q;
        if (q >= n_) return TagEnd::kCut;
        q = SkipSpace(q);
        for (;;) {
            if (q >= n_) return TagEnd::kCut;
            const char16_t c = text_[q];
            if (syntax::BeginsAttribute(c)) {
                if (!Attribute(&q, watch, covered)) return TagEnd::kCut;
            } else if (c == u'/' && q + 1 < n_ && text_[q + 1] == u'>') {
                *last = q + 1;
                return TagEnd::kCloses;
            } else if (c == u'>') {
                *last = q;
                return TagEnd::kOpens;
            }
            ++q;
            if (q >= n_) return TagEnd::kCut;
            q = SkipSpace(q);
        }
    }

    // A name, anything up to the first quote, and the value up to the same
    // quote outside a reference; *q is left on the closing quote.
    bool Attribute(std::size_t* q, bool watch, bool* covered) const {
        std::size_t i = *q;
        while (i < n_ && !syntax::IsNameDelimiter(text_[i])) ++i;
        // Nearly always "=" and the quote come next.
        if (i + 1 < n_ && text_[i] == u'=' && (text_[i + 1] == u'\'' || text_[i + 1] == u'"')) {
            ++i;
        } else {
            i = FindEither(text_, i, n_, u'\'', u'"');
        }
        if (i >= n_) return false;
        const std::size_t stop = TextRunEnd(i + 1, text_[i], watch, covered);
        if (stop >= n_) return false;
        *q = stop;
        return true;
    }

    const char16_t* text_;
    std::size_t n_;
};

// Where a pass over part of the text stands: still going, done with the
// root's end tag, or failed (the text is not one to cut).
enum class Pass { kGoing, kDone, kFailed };

// False when the text gives no root with an end tag of its own (an empty or
// CDATA root, a construct that runs to the end, an end tag with nothing
// open): such a text is read whole. A reference that reaches over a "<" in
// the root's own text fails it too: a range's read passes that text over
// unit by unit and would take the "<" for markup.
template <class V>
class SplitScannerReference : public MarkupSteps {
public:
    SplitScannerReference(std::u16string_view text, V& visitor)
        : MarkupSteps(text.data(), text.size()), visitor_(visitor) {}

    bool Run() { return RunUntil(n_) == Pass::kDone; }

    // Goes on up to the first place between constructs at or after bound.
    Pass RunUntil(std::size_t bound) {
        std::size_t p = p_;
        Pass pass = Pass::kFailed;
        while (p < n_) {
            if (p >= bound) {
                pass = Pass::kGoing;
                break;
            }
            if (text_[p] != u'<') {
                // Before the root, text is passed over unit by unit.
                p = depth_ == 0 ? Find(text_, p, n_, u'<') : TextRunEnd(p, u'<', depth_ == 1, &overReference_);
                if (overReference_) break;
                continue;
            }
            const char16_t next = At(p + 1);
            if (next == u'/') {
                if (!EndTag(&p)) break;
                if (depth_ == 0) {
                    pass = Pass::kDone;
                    break;
                }
                continue;
            }
            if (!(next == u'?' || next == u'!' ? Construct(next, &p) : StartTagAt(&p))) break;
        }
        p_ = p;
        return pass;
    }

    // The state the pass has come to.
    std::size_t Position() const { return p_; }
    std::size_t Depth() const { return depth_; }
    bool Covered() const { return overReference_; }

protected:
    // What the state of the pass becomes after a stretch read elsewhere.
    void Resume(std::size_t p, std::size_t depth, std::size_t itemStart) {
        p_ = p;
        depth_ = depth;
        itemStart_ = itemStart;
    }
    V& Visitor() { return visitor_; }
    std::size_t ItemStart() const { return itemStart_; }

private:
    // An instruction, a CDATA section or a declaration at p, whose "<" is
    // followed by next.
    bool Construct(char16_t next, std::size_t* p) {
        if (next == u'?') return StepOver(ProcessingInstructionLast(*p), p);
        if (next == u'!' && OpensCharacterData(*p)) {
            if (depth_ == 0) return false;
            const std::size_t last = CharacterDataLast(*p);
            if (last >= n_) return false;
            if (depth_ == 1) visitor_.OnItem(*p, last);
            *p = last + 1;
            return true;
        }
        return StepOver(DeclarationLast(*p), p);
    }

    bool StartTagAt(std::size_t* p) {
        std::size_t last = 0;
        const TagEnd end = StartTag(*p, depth_ == 1, &overReference_, &last);
        if (end == TagEnd::kCut) return false;
        if (end == TagEnd::kCloses) {
            if (depth_ == 0) return false;
            if (depth_ == 1) visitor_.OnItem(*p, last);
        } else {
            if (depth_ == 0) visitor_.OnRootStart(*p, last);
            if (depth_ == 1) itemStart_ = *p;
            ++depth_;
        }
        *p = last + 1;
        return true;
    }

    bool StepOver(std::size_t last, std::size_t* p) {
        if (last >= n_) return false;
        *p = last + 1;
        return true;
    }

    bool EndTag(std::size_t* p) {
        if (depth_ == 0) return false;
        const std::size_t gt = EndTagLast(*p);
        if (gt >= n_) return false;
        --depth_;
        if (depth_ == 0) {
            visitor_.OnRootEnd(*p, gt);
        } else if (depth_ == 1) {
            visitor_.OnItem(itemStart_, gt);
        }
        *p = gt + 1;
        return true;
    }

    V& visitor_;
    std::size_t p_ = 0;
    std::size_t depth_ = 0;
    std::size_t itemStart_ = 0;
    bool overReference_ = false;
};

template <class V>
bool ScanSplits(std::u16string_view text, V& visitor) {
    return SplitScannerReference<V>(text, visitor).Run();
}

}  // namespace split
}  // namespace rzxml

#endif  // RZXML_SPLIT_SCAN_HPP
