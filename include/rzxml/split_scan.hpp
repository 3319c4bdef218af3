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

// False when the text gives no root with an end tag of its own (an empty or
// CDATA root, a construct that runs to the end, an end tag with nothing
// open): such a text is read whole.
template <class V>
class SplitScanner {
public:
    SplitScanner(std::u16string_view text, V& visitor) : text_(text.data()), n_(text.size()), visitor_(visitor) {}

    bool Run() {
        std::size_t p = 0;
        while (p < n_) {
            if (text_[p] != u'<') {
                // Before the root, text is passed over unit by unit.
                p = depth_ == 0 ? Find(text_, p, n_, u'<') : TextRunEnd(p, u'<');
                if (overReference_) return false;
                continue;
            }
            const char16_t next = At(p + 1);
            bool ok = false;
            if (next == u'?') {
                ok = ProcessingInstruction(&p);
            } else if (next == u'/') {
                if (!EndTag(&p)) return false;
                if (depth_ == 0) return true;
                continue;
            } else if (next == u'!' && std::u16string_view(text_ + p, n_ - p).substr(2, 6) == u"[CDATA") {
                ok = CharacterData(&p);
            } else if (next == u'!') {
                ok = Declaration(&p);
            } else {
                ok = StartTag(&p);
            }
            if (!ok) return false;
        }
        return false;
    }

private:
    char16_t At(std::size_t i) const { return i < n_ ? text_[i] : u'\0'; }

    std::size_t SkipSpace(std::size_t q) const {
        while (q < n_ && syntax::IsWhiteSpace(text_[q])) ++q;
        return q;
    }

    // The first stop unit from q on outside a reference, or the end. A
    // reference that reaches over a "<" in the root's own text is marked:
    // a range's read passes that text over unit by unit and would take the
    // "<" for markup.
    std::size_t TextRunEnd(std::size_t q, char16_t stop) {
        while (q < n_) {
            q = FindEither(text_, q, n_, stop, u'&');
            if (q >= n_ || text_[q] == stop) break;
            const std::size_t end = ReferenceEnd(text_, n_, q);
            if (depth_ == 1 && Find(text_, q, end, u'<') < end) overReference_ = true;
            q = end;
        }
        return q;
    }

    bool ProcessingInstruction(std::size_t* p) {
        const std::size_t gt = Find(text_, *p + 1, n_, u'>');
        if (gt >= n_) return false;
        *p = gt + 1;
        return true;
    }

    // Ends where the count of "<" and ">" comes back to zero.
    bool Declaration(std::size_t* p) {
        std::size_t open = 1;
        std::size_t q = *p + 1;
        for (;;) {
            q = FindEither(text_, q, n_, u'<', u'>');
            if (q >= n_) return false;
            if (text_[q] == u'<') {
                ++open;
            } else if (--open == 0) {
                break;
            }
            ++q;
        }
        *p = q + 1;
        return true;
    }

    // The first "]]>" from the unit after "<![CDATA[" on.
    bool CharacterData(std::size_t* p) {
        if (depth_ == 0) return false;
        std::size_t close = *p + 9;
        for (;;) {
            close = Find(text_, close, n_, u']');
            if (close + 2 >= n_) return false;
            if (text_[close + 1] == u']' && text_[close + 2] == u'>') break;
            ++close;
        }
        if (depth_ == 1) visitor_.OnItem(*p, close + 2);
        *p = close + 3;
        return true;
    }

    bool EndTag(std::size_t* p) {
        if (depth_ == 0) return false;
        const std::size_t gt = Find(text_, *p + 2, n_, u'>');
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

    bool StartTag(std::size_t* p) {
        const std::size_t lt = *p;
        std::size_t q = SkipSpace(lt + 1);
        while (q < n_ && !syntax::IsNameDelimiter(text_[q])) ++q;
        if (q >= n_) return false;
        q = SkipSpace(q);
        for (;;) {
            if (q >= n_) return false;
            const char16_t c = text_[q];
            if (syntax::BeginsAttribute(c)) {
                if (!Attribute(&q)) return false;
            } else if (c == u'/' && q + 1 < n_ && text_[q + 1] == u'>') {
                if (depth_ == 0) return false;
                if (depth_ == 1) visitor_.OnItem(lt, q + 1);
                *p = q + 2;
                return true;
            } else if (c == u'>') {
                if (depth_ == 0) visitor_.OnRootStart(lt, q);
                if (depth_ == 1) itemStart_ = lt;
                ++depth_;
                *p = q + 1;
                return true;
            }
            ++q;
            if (q >= n_) return false;
            q = SkipSpace(q);
        }
    }

    // A name, anything up to the first quote, and the value up to the same
    // quote outside a reference; *q is left on the closing quote.
    bool Attribute(std::size_t* q) {
        std::size_t i = *q;
        while (i < n_ && !syntax::IsNameDelimiter(text_[i])) ++i;
        // Nearly always "=" and the quote come next.
        if (i + 1 < n_ && text_[i] == u'=' && (text_[i + 1] == u'\'' || text_[i + 1] == u'"')) {
            ++i;
        } else {
            i = FindEither(text_, i, n_, u'\'', u'"');
        }
        if (i >= n_) return false;
        const std::size_t stop = TextRunEnd(i + 1, text_[i]);
        if (stop >= n_) return false;
        *q = stop;
        return true;
    }

    const char16_t* text_;
    std::size_t n_;
    V& visitor_;
    std::size_t depth_ = 0;
    std::size_t itemStart_ = 0;
    bool overReference_ = false;
};

template <class V>
bool ScanSplits(std::u16string_view text, V& visitor) {
    return SplitScanner<V>(text, visitor).Run();
}

}  // namespace split
}  // namespace rzxml

#endif  // RZXML_SPLIT_SCAN_HPP
