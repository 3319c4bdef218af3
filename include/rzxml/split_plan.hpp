// rzxml/split_plan.hpp: what a read on several threads does with a text:
// the root's items cut into ranges, each a run of whole items that one
// thread reads, and the root's own text without its items (the outline),
// which the library reads to the root's tag and body text exactly as it
// reads them in the whole text.
#ifndef RZXML_SPLIT_PLAN_HPP
#define RZXML_SPLIT_PLAN_HPP

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "split_scan.hpp"
#include "syntax.hpp"

namespace rzxml {
namespace split {

// Items of the root's: a range's items are the root's children, or those
// of one of the root's large items.
constexpr std::size_t kRootItems = static_cast<std::size_t>(-1);

// A run of items that one thread reads: from the first one's "<" to just
// after the last one's last unit.
struct Range {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t items = 0;
    std::size_t within = kRootItems;  // else the index of the large item in Plan::large
};

// One of the root's items that is read as the root is: its children in
// ranges of their own, its tag and body text from its outline.
struct LargeItem {
    std::u16string outline;
};

struct Plan {
    // In document order; a large item's ranges stand where it stands.
    std::vector<Range> ranges;
    std::vector<LargeItem> large;
    // The root's start tag, its text between its items and its end tag. An
    // item is left out; where text follows one, "<?>" stands for it, which
    // ends the run before it as the item did and adds nothing.
    std::u16string outline;
    std::size_t rootEnd = 0;  // the root's last unit: where a whole read stops
    std::size_t items = 0;
};

// Tells, as the pass goes on, how many ranges of the plan are complete, so
// that threads may read them while it scans the rest.
using RangesDone = std::function<void(std::size_t)>;

// Builds a plan whose ranges hold about unitsPerRange units each, or, with
// cuts (item starts, rising), begin exactly at those items. False when the
// text is not one to cut (see SplitScannerReference) or an allocation fails.
class Planner : public SplitVisitor {
public:
    Planner(std::u16string_view text, std::size_t unitsPerRange, const std::vector<std::size_t>* cuts, Plan* plan,
            RangesDone done = RangesDone())
        : text_(text),
          unitsPerRange_(unitsPerRange == 0 ? 1 : unitsPerRange),
          cuts_(cuts),
          plan_(plan),
          done_(std::move(done)) {}

    void OnRootStart(std::size_t lt, std::size_t gt) {
        plan_->outline.append(text_.substr(lt, gt + 1 - lt));
        last_ = gt;
    }
    // An item of at least units is cut between its children too, where
    // it has children enough and the plan room enough for their ranges.
    void SplitItemsFrom(std::size_t units) { largeUnits_ = units; }
    // How a large item is scanned for its own plan, with the planner that
    // makes it; the one pass (ScanSplits) unless told.
    using ItemPass = std::function<bool(std::u16string_view, Planner&)>;
    void PassItemsWith(ItemPass pass) { itemPass_ = std::move(pass); }

    void OnItem(std::size_t lt, std::size_t last) {
        AddGap(last_ + 1, lt);
        last_ = last;
        ++plan_->items;
        if (largeUnits_ != 0 && last + 1 - lt >= largeUnits_ && SplitItem(lt, last)) return;
        if (plan_->ranges.empty() || afterLarge_ || StartsRange(lt)) {
            afterLarge_ = false;
            if (done_ && !plan_->ranges.empty()) done_(plan_->ranges.size());
            plan_->ranges.push_back(Range{lt, lt, 0});
        }
        Range& range = plan_->ranges.back();
        range.end = last + 1;
        ++range.items;
    }
    void OnRootEnd(std::size_t lt, std::size_t gt) {
        AddGap(last_ + 1, lt);
        plan_->outline.append(text_.substr(lt, gt + 1 - lt));
        plan_->rootEnd = gt;
    }

private:
    // The item planned as a root of its own (its items not cut further);
    // false when it gives fewer than two ranges or there is no room.
    bool SplitItem(std::size_t lt, std::size_t last) {
        std::vector<std::size_t> cuts;
        if (cuts_ != nullptr) {
            for (const std::size_t cut : *cuts_) {
                if (cut > lt && cut <= last) cuts.push_back(cut - lt);
            }
        }
        Plan inner;
        const std::u16string_view item = text_.substr(lt, last + 1 - lt);
        Planner planner(item, unitsPerRange_, cuts_ != nullptr ? &cuts : nullptr, &inner);
        const bool scanned = itemPass_ ? itemPass_(item, planner) : ScanSplits(item, planner);
        if (!scanned || inner.ranges.size() < 2) return false;
        std::vector<Range>& ranges = plan_->ranges;
        if (ranges.size() + inner.ranges.size() > ranges.capacity() || plan_->large.size() == plan_->large.capacity()) {
            return false;
        }
        // The range before it is complete; so are the item's own.
        if (done_ && !ranges.empty()) done_(ranges.size());
        for (Range range : inner.ranges) {
            range.begin += lt;
            range.end += lt;
            range.within = plan_->large.size();
            ranges.push_back(range);
        }
        plan_->large.push_back(LargeItem{std::move(inner.outline)});
        if (done_) done_(ranges.size());
        afterLarge_ = true;
        return true;
    }

    bool StartsRange(std::size_t lt) {
        if (cuts_ == nullptr) return lt - plan_->ranges.back().begin >= unitsPerRange_;
        while (nextCut_ < cuts_->size() && (*cuts_)[nextCut_] < lt) ++nextCut_;
        return nextCut_ < cuts_->size() && (*cuts_)[nextCut_] == lt;
    }

    // The text between two items (or the root's tags). White space alone
    // adds nothing once the body text is there, since every run is trimmed
    // at its end: such a gap is left out.
    void AddGap(std::size_t from, std::size_t to) {
        if (from >= to) return;
        const std::u16string_view gap = text_.substr(from, to - from);
        bool blank = true;
        bool markup = false;
        for (const char16_t unit : gap) {
            blank = blank && syntax::IsWhiteSpace(unit);
            markup = markup || unit == u'<';
        }
        if (blank && bodyPresent_) return;
        if (plan_->items > 0) plan_->outline.append(u"<?>");
        plan_->outline.append(gap);
        // A gap that holds no markup is one run, which makes the text present.
        if (!markup) bodyPresent_ = true;
    }

    std::u16string_view text_;
    std::size_t unitsPerRange_;
    const std::vector<std::size_t>* cuts_;
    Plan* plan_;
    RangesDone done_;
    std::size_t last_ = 0;
    std::size_t nextCut_ = 0;
    bool bodyPresent_ = false;
    std::size_t largeUnits_ = 0;
    ItemPass itemPass_;
    bool afterLarge_ = false;  // the next item begins a range
};

// The plan for text; false when it is not one to cut. done hears of each
// range as it is complete, all but the last one (the plan's end tells that).
// With largeUnits, items that long are cut between their children too.
inline bool MakePlan(std::u16string_view text, std::size_t unitsPerRange, const std::vector<std::size_t>* cuts,
                     Plan* plan, RangesDone done = RangesDone(), std::size_t largeUnits = 0) {
    Planner planner(text, unitsPerRange, cuts, plan, std::move(done));
    planner.SplitItemsFrom(largeUnits);
    return ScanSplits(text, planner);
}

}  // namespace split
}  // namespace rzxml

#endif  // RZXML_SPLIT_PLAN_HPP
