// rzxml/split_chunks.hpp: the pre-scan cut into chunks that may be scanned
// at once. A chunk is scanned from a guess: that its first "<" that is not
// followed by "!" or "?" begins a tag, at a depth not yet known. It keeps
// its depth relative to that guess, and of the items, only those at the
// lowest depth it has come down to (and the one above), since the root's
// items are there whatever the depth turns out to be. The pass then goes
// through the chunks in order: where it stands exactly on a chunk's guess,
// with the root open, it takes the chunk's items at the true depth and
// goes on from its end; anywhere else (a guess inside a comment, a CDATA
// section, a value or an instruction, a chunk that failed, a reference
// over a "<" at the root's level) it scans the chunk itself. So the plan is
// always the one pass's plan over the whole text.
#ifndef RZXML_SPLIT_CHUNKS_HPP
#define RZXML_SPLIT_CHUNKS_HPP

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <string_view>
#include <vector>

#include "split_plan.hpp"
#include "split_scan.hpp"

namespace rzxml {
namespace split {

// What a chunk saw at one depth: an element opened there ("<" at first),
// one closed back to it (its end tag's ">" at last), a whole item (an empty
// element or CDATA section), or a reference over a "<".
enum class MarkKind : std::uint8_t { kOpens, kCloses, kWhole, kCovered };

struct Mark {
    std::size_t first;
    std::size_t last;
    MarkKind kind;
};

static_assert(std::is_trivially_copyable<Mark>::value, "marks move as bytes");

// A chunk's marks. It grows without throwing: the chunks are scanned on
// the reading threads, where a std::bad_alloc would have nowhere to go,
// so a chunk that runs out of memory is left unusable and the pass scans
// it. It takes its room from malloc, not from nothrow new, which some C++
// runtimes (libc++abi) build on the throwing new: with the address space
// exhausted, the unwinding inside it may itself fail.
// Its room is kept when it is cleared, so a slot reused for later chunks
// allocates only while they grow.
class MarkList {
public:
    MarkList() = default;
    MarkList(const MarkList&) = delete;
    MarkList& operator=(const MarkList&) = delete;
    MarkList(MarkList&& other) noexcept : marks_(other.marks_), size_(other.size_), room_(other.room_) {
        other.marks_ = nullptr;
        other.size_ = other.room_ = 0;
    }
    MarkList& operator=(MarkList&&) = delete;
    ~MarkList() { std::free(marks_); }

    // False, the list as it was, when memory runs out.
    bool push_back(const Mark& mark) {
        if (size_ == room_ && !Grow()) return false;
        marks_[size_++] = mark;
        return true;
    }
    void clear() { size_ = 0; }
    std::size_t size() const { return size_; }
    const Mark& operator[](std::size_t i) const { return marks_[i]; }

private:
    bool Grow() {
        const std::size_t room = room_ == 0 ? 64 : room_ * 2;
        if (room > static_cast<std::size_t>(-1) / sizeof(Mark)) return false;
        // Mark is trivially copyable, so the marks move as bytes.
        void* const grown = std::realloc(marks_, room * sizeof(Mark));
        if (grown == nullptr) return false;
        marks_ = static_cast<Mark*>(grown);
        room_ = room;
        return true;
    }

    Mark* marks_ = nullptr;
    std::size_t size_ = 0;
    std::size_t room_ = 0;
};

struct ChunkScan {
    bool usable = false;        // a guess was found and the chunk scanned without failing
    std::size_t start = 0;      // the guess's "<"
    std::size_t stop = 0;       // the first place between constructs at or after the chunk's end
    std::ptrdiff_t level = 0;   // the depth at stop, less the depth at start
    std::ptrdiff_t lowest = 0;  // the lowest such depth on the way
    std::size_t lowestLt = 0;   // the end tag that first came down to lowest,
    std::size_t lowestGt = 0;   // which closes an element back to it
    std::size_t aboveGt = 0;    // the one that came down to lowest + 1
    // The marks at lowest + 1 until lowest was reached, from aboveFrom,
    // and those at lowest since, from lowestFrom (earlier ones are stale).
    MarkList marks;
    std::size_t aboveFrom = 0;
    std::size_t lowestFrom = 0;
};

// Scans the chunk [begin, bound) of a text from its guess.
class ChunkScanner : public MarkupSteps {
public:
    explicit ChunkScanner(std::u16string_view text) : MarkupSteps(text.data(), text.size()) {}

    // False when memory runs out (chunk is then unusable).
    bool Scan(std::size_t begin, std::size_t bound, ChunkScan* chunk) const {
        chunk->usable = false;
        chunk->level = 0;
        chunk->lowest = 0;
        chunk->marks.clear();
        chunk->aboveFrom = 0;
        chunk->lowestFrom = 0;
        std::size_t p = Guess(begin, bound);
        chunk->start = p;
        chunk->stop = p;
        if (p >= bound) return true;
        bool roomRanOut = false;
        chunk->usable = Run(p, bound, chunk, &roomRanOut);
        return !roomRanOut;
    }

private:
    std::size_t Guess(std::size_t q, std::size_t bound) const {
        for (;; ++q) {
            q = Find(text_, q, bound, u'<');
            if (q >= bound) return bound;
            const char16_t next = At(q + 1);
            if (next != u'!' && next != u'?') return q;
        }
    }

    // The loop keeps the depths in locals: the marks' stores may not be
    // taken to leave them as they were.
    bool Run(std::size_t p, std::size_t bound, ChunkScan* chunk, bool* roomRanOut) const {
        std::ptrdiff_t level = 0;
        std::ptrdiff_t lowest = 0;
        MarkList& at = chunk->marks;
        const auto mark = [&](const Mark& m) {
            if (at.push_back(m)) return true;
            *roomRanOut = true;
            return false;
        };
        while (p < n_ && p < bound) {
            bool covered = false;
            if (text_[p] != u'<') {
                p = TextRunEnd(p, u'<', level == lowest, &covered);
                if (covered && !mark(Mark{p, p, MarkKind::kCovered})) return false;
                continue;
            }
            const char16_t next = At(p + 1);
            std::size_t last = n_;
            if (next == u'/') {
                last = EndTagLast(p);
                if (last >= n_) return false;
                if (--level < lowest) {
                    lowest = level;
                    chunk->aboveFrom = chunk->lowestFrom;
                    chunk->lowestFrom = at.size();
                    chunk->aboveGt = chunk->lowestGt;
                    chunk->lowestLt = p;
                    chunk->lowestGt = last;
                } else if (level == lowest && !mark(Mark{p, last, MarkKind::kCloses})) {
                    return false;
                }
            } else if (next == u'?') {
                last = ProcessingInstructionLast(p);
            } else if (next == u'!' && OpensCharacterData(p)) {
                last = CharacterDataLast(p);
                if (last < n_ && level == lowest && !mark(Mark{p, last, MarkKind::kWhole})) return false;
            } else if (next == u'!') {
                last = DeclarationLast(p);
            } else {
                const TagEnd end = StartTag(p, level == lowest, &covered, &last);
                if (end == TagEnd::kCut) return false;
                if (level == lowest) {
                    if (covered && !mark(Mark{p, p, MarkKind::kCovered})) return false;
                    if (!mark(Mark{p, last, end == TagEnd::kCloses ? MarkKind::kWhole : MarkKind::kOpens}))
                        return false;
                }
                if (end == TagEnd::kOpens) ++level;
            }
            if (last >= n_) return false;
            p = last + 1;
        }
        chunk->stop = p;
        chunk->level = level;
        chunk->lowest = lowest;
        return true;
    }
};

// The one pass, which takes a chunk's items where it stands on its guess.
template <class V>
class ChunkedScanner : public SplitScannerReference<V> {
public:
    using SplitScannerReference<V>::SplitScannerReference;

    // Goes on through the chunk that ends at bound, as RunUntil(bound).
    Pass Take(const ChunkScan& chunk, std::size_t bound) {
        if (!chunk.usable) return this->RunUntil(bound);
        const Pass pass = this->RunUntil(chunk.start);
        if (pass != Pass::kGoing) return pass;
        if (this->Position() != chunk.start || this->Depth() == 0 || this->Covered()) return this->RunUntil(bound);
        // The root's items are at relative depth 1 - depth; the root's end tag below them.
        const std::ptrdiff_t items = 1 - static_cast<std::ptrdiff_t>(this->Depth());
        const bool ends = chunk.lowest == items - 1;
        if (chunk.lowest < items - 1) return this->RunUntil(bound);
        // Above the items' depth the chunk saw none of them.
        const std::size_t from = chunk.lowest > items ? chunk.marks.size() : ends ? chunk.aboveFrom : chunk.lowestFrom;
        const std::size_t to = ends ? chunk.lowestFrom : chunk.marks.size();
        for (std::size_t i = from; i < to; ++i) {
            if (chunk.marks[i].kind == MarkKind::kCovered) return this->RunUntil(bound);
        }
        std::size_t itemStart = this->ItemStart();
        // Where the chunk went below its guess, the end tag that first came
        // down to the items' depth closed an item; it is not among the marks.
        const std::ptrdiff_t closedTo = ends ? chunk.lowest + 1 : chunk.lowest;
        if (closedTo == items && closedTo < 0) {
            this->Visitor().OnItem(itemStart, ends ? chunk.aboveGt : chunk.lowestGt);
        }
        for (std::size_t i = from; i < to; ++i) {
            const Mark& mark = chunk.marks[i];
            if (mark.kind == MarkKind::kOpens) {
                itemStart = mark.first;
            } else {
                this->Visitor().OnItem(mark.kind == MarkKind::kWhole ? mark.first : itemStart, mark.last);
            }
        }
        if (ends) {
            this->Visitor().OnRootEnd(chunk.lowestLt, chunk.lowestGt);
            this->Resume(chunk.lowestGt + 1, 0, itemStart);
            return Pass::kDone;
        }
        this->Resume(chunk.stop, static_cast<std::size_t>(static_cast<std::ptrdiff_t>(this->Depth()) + chunk.level),
                     itemStart);
        return Pass::kGoing;
    }
};

// MakePlan with the text cut into chunks at bounds (rising, each inside
// the text), scanned one after another here: the same plan, whatever the
// bounds (the differential check of the chunked pass).
inline bool MakePlanInChunks(std::u16string_view text, std::size_t unitsPerRange, const std::vector<std::size_t>* cuts,
                             const std::vector<std::size_t>& bounds, Plan* plan) {
    Planner planner(text, unitsPerRange, cuts, plan);
    ChunkedScanner<Planner> pass(text, planner);
    const ChunkScanner scanner(text);
    ChunkScan chunk;
    Pass state = pass.RunUntil(bounds.empty() ? text.size() : bounds[0]);
    for (std::size_t i = 0; i < bounds.size() && state == Pass::kGoing; ++i) {
        const std::size_t bound = i + 1 < bounds.size() ? bounds[i + 1] : text.size();
        if (!scanner.Scan(bounds[i], bound, &chunk)) return false;
        state = pass.Take(chunk, bound);
    }
    if (state == Pass::kGoing) state = pass.RunUntil(text.size());
    return state == Pass::kDone;
}

}  // namespace split
}  // namespace rzxml

#endif  // RZXML_SPLIT_CHUNKS_HPP
