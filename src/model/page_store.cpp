/*
 * Hands out small blocks carved from malloc'ed pages and frees a page whole once its last block is
 * released. Each page header carries an atomic count: a builder holds a large share of it while
 * filling the page and settles it in Close, while a big block gets a lone page counted as one.
 * Releases lower the count through DropBlocks, or through a Reclaimer, which while holding keeps
 * emptied pages on a list until EndHold.
 */
#include "page_store.h"

#include <stdlib.h>

#if defined(__SANITIZE_ADDRESS__)
#define RZXML_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RZXML_ASAN 1
#endif
#endif
#if defined(RZXML_ASAN)
#include <sanitizer/asan_interface.h>
#endif
#if defined(__SANITIZE_THREAD__)
#define RZXML_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define RZXML_TSAN 1
#endif
#endif
#if defined(__has_include)
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define RZXML_VALGRIND 1
#endif
#endif

namespace rzxml {

namespace {

// What a builder holds on the page it fills: far more than the blocks a
// page can ever hand out, so releases cannot bring the count to zero.
constexpr uint32_t kHold = 1u << 31;

size_t ClampPage(size_t bytes) {
    if (bytes < kSmallestPageBytes) return kSmallestPageBytes;
    if (bytes > kLargestPageBytes) return kLargestPageBytes;
    return bytes;
}

}  // namespace

void PoisonBytes(const void* start, size_t bytes) {
#if defined(RZXML_ASAN)
    ASAN_POISON_MEMORY_REGION(start, bytes);
#endif
#if defined(RZXML_VALGRIND)
    VALGRIND_MAKE_MEM_NOACCESS(start, bytes);
#endif
    (void)start;
    (void)bytes;
}

void UnpoisonBytes(const void* start, size_t bytes) {
#if defined(RZXML_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(start, bytes);
#endif
#if defined(RZXML_VALGRIND)
    VALGRIND_MAKE_MEM_UNDEFINED(start, bytes);
#endif
    (void)start;
    (void)bytes;
}

// Valgrind is asked at run time, because the same binary runs with or without it; sanitizer builds
// are fixed at compile time.
bool PoisoningActive() {
#if defined(RZXML_ASAN) || defined(RZXML_TSAN)
    return true;
#elif defined(RZXML_VALGRIND)
    return RUNNING_ON_VALGRIND != 0;
#else
    return false;
#endif
}

PageHeader* NewLonePage(size_t blockBytes) {
    if (blockBytes > UINT32_MAX - kLoneOffset) return nullptr;
    const size_t bytes = kLoneOffset + blockBytes;
    void* memory = malloc(bytes);
    if (memory == nullptr) return nullptr;
    PageHeader* page = static_cast<PageHeader*>(memory);
    page->live.store(1, std::memory_order_relaxed);
    page->bytes = static_cast<uint32_t>(bytes);
    return page;
}

// Reallocates the whole page, header included, so the count travels along. On null the old block
// is still valid; otherwise only the returned address may be used.
void* ResizeLoneBlock(void* block, size_t blockBytes) {
    if (blockBytes > UINT32_MAX - kLoneOffset) return nullptr;
    const size_t bytes = kLoneOffset + blockBytes;
    void* moved = realloc(PageAt(block, kLoneOffset), bytes);
    if (moved == nullptr) return nullptr;
    static_cast<PageHeader*>(moved)->bytes = static_cast<uint32_t>(bytes);
    return static_cast<char*>(moved) + kLoneOffset;
}

void DropBlocks(PageHeader* page, uint32_t n) {
    if (n == 0) return;
    // fetch_sub returns the count before the subtraction, so equality with n marks the call that
    // released the last block. acq_rel makes other threads' earlier writes to the page happen
    // before the free.
    if (page->live.fetch_sub(n, std::memory_order_acq_rel) == n) {
        // Whatever was poisoned inside goes back to the allocator usable.
        if (PoisoningActive()) UnpoisonBytes(page, page->bytes);
        free(page);
    }
}

namespace {

// Where a held page keeps its link to the next: the word after its header,
// the gap before a builder's first block or the start of a lone block.
PageHeader** HeldLink(PageHeader* page) {
    return reinterpret_cast<PageHeader**>(reinterpret_cast<char*>(page) + kLoneOffset);
}

}  // namespace

void Reclaimer::DropRun(PageHeader* page, uint32_t n) {
    if (!holding_) {
        DropBlocks(page, n);
        return;
    }
    if (n == 0 || page->live.fetch_sub(n, std::memory_order_acq_rel) != n) return;
    if (page->bytes < kLoneOffset + sizeof(PageHeader*)) {
        // No room for the link: the lone page of a string of a unit or
        // none, which no release reads again.
        if (poisoning_) UnpoisonBytes(page, page->bytes);
        free(page);
        return;
    }
    // The link lies in released memory that may be poisoned, so that one word is opened before it
    // is written; the rest waits for EndHold.
    if (poisoning_) UnpoisonBytes(HeldLink(page), sizeof(PageHeader*));
    *HeldLink(page) = heldPages_;
    heldPages_ = page;
}

// Needs no allocation: the record is written into the block itself, behind its first word, which
// stays untouched. The block must have room for both.
void Reclaimer::Defer(void* block, uint32_t offset, size_t bytes) {
    Deferred* deferred = reinterpret_cast<Deferred*>(static_cast<char*>(block) + sizeof(void*));
    deferred->next = readable_;
    deferred->offset = offset;
    deferred->bytes = static_cast<uint32_t>(bytes);
    readable_ = block;
}

void Reclaimer::EndHold() {
    Flush();
    holding_ = false;
    // Each of these keeps its page from the list until it is counted here.
    while (readable_ != nullptr) {
        void* block = readable_;
        // Copied out first, since dropping the block may free the page the record lies in.
        const Deferred deferred = *reinterpret_cast<const Deferred*>(static_cast<char*>(block) + sizeof(void*));
        readable_ = deferred.next;
        Drop(block, deferred.offset, deferred.bytes);
    }
    Flush();
    while (heldPages_ != nullptr) {
        PageHeader* page = heldPages_;
        // Read before the page is unpoisoned, which marks its contents undefined for memcheck, and
        // before it is freed.
        heldPages_ = *HeldLink(page);
        if (poisoning_) UnpoisonBytes(page, page->bytes);
        free(page);
    }
}

PageBuilder::PageBuilder(size_t firstPageBytes) : nextBytes_(ClampPage(firstPageBytes)) {}

void PageBuilder::Close() {
    if (page_ == nullptr) return;
    PageHeader* page = page_;
    page_ = nullptr;
    cursor_ = end_ = nullptr;
    const uint32_t handed = handed_;
    handed_ = 0;
    // Trades the hold for the real count. With 5 blocks handed out and 2 already released, the
    // count is kHold - 2; taking off kHold - 5 leaves 3. If all 5 are released, this call frees
    // the page.
    DropBlocks(page, kHold - handed);
}

void* PageBuilder::TakeFromNewPage(size_t lead, size_t bytes, size_t align, uint32_t* offset) {
    if (bytes > kLargestCarvedBytes) return TakeLoneBlock(bytes, offset);
    size_t pageBytes = nextBytes_;
    while (pageBytes < kFirstCarvedOffset + lead + bytes + align) pageBytes *= 2;
    void* memory = malloc(pageBytes);
    if (memory == nullptr) return nullptr;
    // Only now is the old page given up: had malloc failed, the builder would still have it to
    // carve from.
    Close();
    nextBytes_ = ClampPage(pageBytes * 2);
    page_ = static_cast<PageHeader*>(memory);
    page_->live.store(kHold, std::memory_order_relaxed);
    page_->bytes = static_cast<uint32_t>(pageBytes);
    cursor_ = reinterpret_cast<char*>(page_) + kFirstCarvedOffset;
    end_ = reinterpret_cast<char*>(page_) + pageBytes;
    if (poisoning_) PoisonBytes(cursor_, static_cast<size_t>(end_ - cursor_));
    return TakeLed(lead, bytes, align, offset);
}

// Here fewer is the new size, not the cut. Only the block ending at the cursor can give bytes
// back: 40 shrunk to 24 moves the cursor back 16. Otherwise nothing changes.
void PageBuilder::Shrink(void* block, size_t bytes, size_t fewer) {
    char* start = static_cast<char*>(block);
    if (page_ == nullptr || start + bytes != cursor_ || fewer >= bytes) return;
    cursor_ = start + fewer;
    if (poisoning_) PoisonBytes(cursor_, bytes - fewer);
}

void* TakeLoneBlock(size_t bytes, uint32_t* offset) {
    PageHeader* lone = NewLonePage(bytes);
    if (lone == nullptr) return nullptr;
    *offset = kLoneOffset;
    return reinterpret_cast<char*>(lone) + kLoneOffset;
}

}  // namespace rzxml
