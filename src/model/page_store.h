// Pages: the memory every object, string and child array of the model
// lives in.
//
// A page is one block from the standard allocator with a header that
// counts the blocks still living in it; when the count reaches zero the
// page goes back to the allocator. A parse or a deep copy carves all it
// makes out of pages it fills one after the other (PageBuilder), so a
// whole tree costs a few large allocations instead of one per object and
// per string. Anything made on its own (by a factory or a setter) gets a
// page of its own that holds just that block, so every block is released
// the same way: find its page, lower the count.
//
// Every block knows the distance back to its page header: objects in a
// private member, strings in the 16-bit unit before their first unit,
// child arrays in a small header in front of their slots. Nothing global
// is involved, and the counts are atomic, so trees that share pages (a
// host can move objects between trees through the public members) may be
// released from separate threads.
//
// Released and unused page memory is poisoned for AddressSanitizer and
// marked inaccessible for valgrind, so a use after free inside a page is
// still reported.
#ifndef RZXML_MODEL_PAGE_STORE_H
#define RZXML_MODEL_PAGE_STORE_H

#include <stddef.h>
#include <stdint.h>

#include <atomic>

namespace rzxml {

struct PageHeader {
    std::atomic<uint32_t> live;  // blocks in use, plus a builder's hold while it fills the page
    uint32_t bytes;              // the page's whole size, header included
};

// Page sizes: a builder starts small, so a small tree takes little, and
// doubles up to the largest page. A string's 16-bit back distance counts
// 2-byte steps, so no page may exceed 128 KiB. A block larger than the
// carving limit gets a page of its own even inside a builder.
//
// RZXML_SMALL_PAGES (a build option for the sanitized tests) makes pages
// hold a block or two, so that nearly every block takes an allocation of
// its own and the allocation-failure sweeps fail the model at every point,
// and page boundaries are crossed all the time.
#if defined(RZXML_SMALL_PAGES)
constexpr size_t kLargestPageBytes = 64;
constexpr size_t kSmallestPageBytes = 64;
constexpr size_t kLargestCarvedBytes = 40;
#else
constexpr size_t kLargestPageBytes = 64 * 1024;
constexpr size_t kSmallestPageBytes = 256;
constexpr size_t kLargestCarvedBytes = kLargestPageBytes / 8;
#endif

// Marks [start, start + bytes) as not to be touched (or as usable again)
// for AddressSanitizer and valgrind; nothing happens in an unchecked run.
void PoisonBytes(const void* start, size_t bytes);
void UnpoisonBytes(const void* start, size_t bytes);
// True under AddressSanitizer or valgrind (and ThreadSanitizer): only then
// are blocks measured for the marks above, so an unchecked run pays nothing for
// them; and only when it is false may strings be read a line at a time
// (MeasureUnits), past their terminator, which the checkers would report.
bool PoisoningActive();

// Where the one block of a page of its own starts. Builders carve from a
// later offset on, so the offset alone tells a block that has its page to
// itself (and may be resized with it).
constexpr uint32_t kLoneOffset = static_cast<uint32_t>(sizeof(PageHeader));
constexpr uint32_t kFirstCarvedOffset = kLoneOffset + 8;

// A page that holds one block of the given size at kLoneOffset, or null
// when memory runs out. Its count is 1.
PageHeader* NewLonePage(size_t blockBytes);

// Resizes the lone page of the block at kLoneOffset to hold blockBytes;
// the block's new address, or null (the old one stays) when memory runs out.
void* ResizeLoneBlock(void* block, size_t blockBytes);

// Lowers the page's count by n and frees it when that was the last.
void DropBlocks(PageHeader* page, uint32_t n);

// The page that the block at offset bytes into it belongs to.
inline PageHeader* PageAt(const void* block, uint32_t offset) {
    return reinterpret_cast<PageHeader*>(const_cast<char*>(static_cast<const char*>(block)) - offset);
}

// Releases many blocks with one atomic step per run of blocks from the
// same page: a tree released whole touches each of its pages about once.
class Reclaimer {
public:
    Reclaimer() = default;
    Reclaimer(const Reclaimer&) = delete;
    Reclaimer& operator=(const Reclaimer&) = delete;
    ~Reclaimer() {
        if (holding_) {
            EndHold();
        } else {
            Flush();
        }
    }

    // rzxml::PoisoningActive(), as it was when the reclaimer was made:
    // only then does Drop want the size of each block.
    bool PoisoningActive() const { return poisoning_; }

    // block (bytes long; 0 when !PoisoningActive()) at offset into its page is no
    // longer used.
    void Drop(const void* block, uint32_t offset, size_t bytes) {
        if (poisoning_) PoisonBytes(block, bytes);
        Count(block, offset);
    }

    // Between Hold and EndHold, memory this reclaimer drops stays where it
    // is: a page whose count reaches zero waits on a list (threaded through
    // the word after its header, which no block needs then) instead of
    // going back to the allocator, so a release may still read the marks
    // it left in what it dropped. EndHold frees the pages that wait. A lone
    // page too small for the link holds a string of a unit or none, which
    // nothing reads again: it goes at once.
    void Hold() { holding_ = true; }
    void EndHold();

    // Drop for a block the release may still read until EndHold (an
    // element, whose private bookkeeping at its end is what is read).
    // Where blocks are poisoned it is not even counted while holding, so
    // its page cannot wait on the list: it waits on a list of its own,
    // threaded through the words after its first (which may be a page's
    // link), and EndHold poisons and counts it.
    void DropReadable(void* block, uint32_t offset, size_t bytes) {
        if (poisoning_ && holding_) {
            Defer(block, offset, bytes);
        } else {
            Drop(block, offset, bytes);
        }
    }

    void Flush() {
        if (page_ != nullptr) DropRun(page_, pending_);
        page_ = nullptr;
        pageEnd_ = nullptr;
        pending_ = 0;
    }

    // Drops block without asking where its page is when it lies inside the
    // page of the run being counted (blocks never cross a page's end), so
    // a string is released without reading its memory; false, with
    // nothing done, otherwise (and whenever blocks are to be poisoned).
    bool DropInCurrentPage(const void* block) {
        const char* at = static_cast<const char*>(block);
        if (at <= reinterpret_cast<const char*>(page_) || at >= pageEnd_) return false;
        ++pending_;
        return true;
    }

private:
    // One more block of the run being counted.
    void Count(const void* block, uint32_t offset) {
        PageHeader* page = PageAt(block, offset);
        if (page != page_) {
            Flush();
            page_ = page;
            if (!poisoning_) pageEnd_ = reinterpret_cast<const char*>(page) + page->bytes;
        }
        ++pending_;
    }
    // What DropReadable writes in a block whose poisoning waits.
    struct Deferred {
        void* next;
        uint32_t offset;
        uint32_t bytes;
    };
    // DropReadable's way while poisoning and holding.
    void Defer(void* block, uint32_t offset, size_t bytes);
    // DropBlocks, or while holding the same but that a page left with no
    // blocks joins heldPages_. One call either way: Flush is inlined into
    // every release loop.
    void DropRun(PageHeader* page, uint32_t n);

    PageHeader* page_ = nullptr;
    const char* pageEnd_ = nullptr;  // the end of page_; null while poisoning, so nothing lies inside
    uint32_t pending_ = 0;
    bool holding_ = false;
    PageHeader* heldPages_ = nullptr;  // pages with no blocks left, freed by EndHold
    void* readable_ = nullptr;         // blocks DropReadable left uncounted while holding
    const bool poisoning_ = rzxml::PoisoningActive();
};

// Carves blocks for one parse or copy out of pages it takes as it needs
// them. While it fills a page it holds it, so blocks released meanwhile
// cannot free the page under it; Close (or the destructor) lets go.
class PageBuilder {
public:
    // firstPageBytes: a guess at what the whole job takes, to size the
    // first page (clamped to the page sizes above).
    explicit PageBuilder(size_t firstPageBytes = kSmallestPageBytes);
    PageBuilder(const PageBuilder&) = delete;
    PageBuilder& operator=(const PageBuilder&) = delete;
    ~PageBuilder() { Close(); }

    // rzxml::PoisoningActive(), as it was when the builder was made.
    bool PoisoningActive() const { return poisoning_; }

    // bytes of memory aligned to align (at most 8), and the block's offset
    // into its page; null when memory runs out.
    void* Take(size_t bytes, size_t align, uint32_t* offset) { return TakeLed(0, bytes, align, offset); }

    // The same for a block whose first lead bytes come before the aligned
    // part: the block starts lead bytes before a multiple of align, so a
    // short lead can fill the gap that the block before it left. bytes
    // (the lead included) must not exceed kLargestCarvedBytes.
    void* TakeLed(size_t lead, size_t bytes, size_t align, uint32_t* offset) {
        const uintptr_t at =
            ((reinterpret_cast<uintptr_t>(cursor_) + lead + (align - 1)) & ~(uintptr_t{align} - 1)) - lead;
        if (bytes > kLargestCarvedBytes || at + bytes > reinterpret_cast<uintptr_t>(end_)) {
            return TakeFromNewPage(lead, bytes, align, offset);
        }
        char* block = reinterpret_cast<char*>(at);
        cursor_ = block + bytes;
        ++handed_;
        if (poisoning_) UnpoisonBytes(block, bytes);
        *offset = static_cast<uint32_t>(block - reinterpret_cast<char*>(page_));
        return block;
    }

    // The block that Take returned last shrinks from bytes to fewer bytes
    // (the rest goes back to the page); other blocks are left as they are.
    void Shrink(void* block, size_t bytes, size_t fewer);

    // Room for blocks blocks laid out back to back, bytes in all, the
    // first aligned to align (at most 8), in the page being filled, and the
    // first block's offset; null, with nothing taken, when they do not all
    // fit there. The blocks are those that Take, called for each in turn,
    // would have given, and they count as that many.
    void* TakeTogether(size_t bytes, size_t align, uint32_t blocks, uint32_t* offset) {
        const uintptr_t at = (reinterpret_cast<uintptr_t>(cursor_) + (align - 1)) & ~(uintptr_t{align} - 1);
        if (page_ == nullptr || bytes > kLargestCarvedBytes || at + bytes > reinterpret_cast<uintptr_t>(end_)) {
            return nullptr;
        }
        char* block = reinterpret_cast<char*>(at);
        cursor_ = block + bytes;
        handed_ += blocks;
        if (poisoning_) UnpoisonBytes(block, bytes);
        *offset = static_cast<uint32_t>(block - reinterpret_cast<char*>(page_));
        return block;
    }

    // Lets go of the page being filled; what is not used in it is lost.
    void Close();

private:
    // TakeLed's way when the block does not fit the page being filled.
    void* TakeFromNewPage(size_t lead, size_t bytes, size_t align, uint32_t* offset);

    PageHeader* page_ = nullptr;
    char* cursor_ = nullptr;
    char* end_ = nullptr;
    uint32_t handed_ = 0;  // blocks taken from page_, not yet in its count
    size_t nextBytes_;
    const bool poisoning_ = rzxml::PoisoningActive();
};

// A block in a page of its own (at kLoneOffset), or null.
void* TakeLoneBlock(size_t bytes, uint32_t* offset);

// A block from builder, or a page of its own when builder is null.
inline void* TakeBlock(PageBuilder* builder, size_t bytes, size_t align, uint32_t* offset) {
    return builder != nullptr ? builder->Take(bytes, align, offset) : TakeLoneBlock(bytes, offset);
}

}  // namespace rzxml

#endif
