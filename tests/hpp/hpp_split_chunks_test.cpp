// The pre-scan's chunks when memory runs out on a reading thread: the
// chunk is left unusable, nothing throws, and the pass, scanning it
// itself, still makes the one pass's plan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rzxml.hpp"
#include "support/failing_allocator.h"

namespace {

using rzxml_test::FailingAllocator;

// Compares the cutting plan made in one serial pass with the plan of a pass that is handed chunks
// scanned ahead, one of them starved of memory. ManyItems supplies the text and PlanText turns a
// plan into a string, so one comparison covers success, totals and ranges. The pass reads up to
// the first bound itself, then takes the chunks in text order, each ending where the next begins.
// The allocator's switch is shared state: each Arm is paired with a Disarm before ordinary work
// goes on.
std::u16string ManyItems(int count) {
    std::u16string text = u"<r>";
    for (int i = 0; i < count; ++i) text += u"<a/><b>x</b>";
    return text + u"</r>";
}

std::string PlanText(bool made, const rzxml::split::Plan& plan) {
    if (!made) return "(not cut)";
    std::string out = std::to_string(plan.rootEnd) + " " + std::to_string(plan.items) + ":";
    for (const rzxml::split::Range& range : plan.ranges) {
        out += " " + std::to_string(range.begin) + "-" + std::to_string(range.end) + "/" + std::to_string(range.items);
    }
    return out;
}

TEST(SplitChunks, MarkListKeepsItsMarksWhenItCannotGrow) {
    rzxml::split::MarkList list;
    std::size_t room = 0;
    // Up to its first growth past the starting room.
    while (true) {
        FailingAllocator::Arm(0);
        ASSERT_TRUE(list.push_back({room, room + 1, rzxml::split::MarkKind::kWhole}));
        const bool grew = FailingAllocator::Disarm() > 0;
        ++room;
        // The very first push may allocate the starting room, so that growth is passed over and
        // the loop waits for the next one.
        if (grew && room > 1) break;
    }
    // The mark that forced the growth is the last one, so size - 1 is the old room. With a room of
    // 16 the 17th push grows it, and the list is then filled to 32, where another push has to
    // allocate.
    const std::size_t size = list.size();
    while (list.size() < 2 * (size - 1)) list.push_back({list.size(), list.size() + 1, rzxml::split::MarkKind::kWhole});
    FailingAllocator::Arm(1, true);
    const bool pushed = list.push_back({7, 8, rzxml::split::MarkKind::kOpens});
    FailingAllocator::Disarm();
    EXPECT_FALSE(pushed);
    ASSERT_EQ(list.size(), 2 * (size - 1));
    // Each mark was pushed with its own index as first, so a lost or moved mark shows here.
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].first, i) << i;
    EXPECT_TRUE(list.push_back({7, 8, rzxml::split::MarkKind::kOpens}));
    EXPECT_EQ(list[list.size() - 1].first, 7u);
}

TEST(SplitChunks, AChunkWithoutMemoryIsLeftToThePass) {
    const std::u16string text = ManyItems(400);
    const std::size_t perRange = 500;
    rzxml::split::Plan serial;
    const std::string expected = PlanText(rzxml::split::MakePlan(text, perRange, nullptr, &serial), serial);
    // Without this, a pass that fails would also print "(not cut)" and match.
    ASSERT_NE(expected, "(not cut)");

    const std::vector<std::size_t> bounds = {1000, 2000, 3000};
    for (std::size_t failing = 0; failing < bounds.size(); ++failing) {
        rzxml::split::Plan plan;
        rzxml::split::Planner planner(text, perRange, nullptr, &plan);
        rzxml::split::ChunkedScanner<rzxml::split::Planner> pass(text, planner);
        const rzxml::split::ChunkScanner scanner(text);
        rzxml::split::Pass state = pass.RunUntil(bounds[0]);
        for (std::size_t i = 0; i < bounds.size() && state == rzxml::split::Pass::kGoing; ++i) {
            // The text has 3 + 400 * 12 + 4 = 4807 units, so the chunks are 1000-2000, 2000-3000
            // and 3000-4807.
            const std::size_t bound = i + 1 < bounds.size() ? bounds[i + 1] : text.size();
            rzxml::split::ChunkScan chunk;
            if (i == failing) FailingAllocator::Arm(1, true);
            const bool scanned = scanner.Scan(bounds[i], bound, &chunk);
            if (i == failing) {
                const bool refused = FailingAllocator::Failed();
                // Disarmed before the expectations and before Take, since the pass needs memory to
                // scan the chunk itself.
                FailingAllocator::Disarm();
                EXPECT_TRUE(refused) << i;
                EXPECT_FALSE(scanned) << i;
                EXPECT_FALSE(chunk.usable) << i;
            } else {
                EXPECT_TRUE(scanned && chunk.usable) << i;
            }
            state = pass.Take(chunk, bound);
        }
        if (state == rzxml::split::Pass::kGoing) state = pass.RunUntil(text.size());
        EXPECT_EQ(PlanText(state == rzxml::split::Pass::kDone, plan), expected) << "chunk " << failing;
    }
}

}  // namespace
