// main for the test executables that link the failing allocator: runs the
// tests with a listener that fails every test which passed but ended with a
// different number of live blocks than it started with. It catches leaks in
// every build, not only under LeakSanitizer.
#include <stdint.h>

#include <gtest/gtest.h>

#include "support/failing_allocator.h"

namespace {

class LeakCheck : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        liveBlocksAtStart_ = rzxml_test::FailingAllocator::LiveBlocks();
    }

    void OnTestEnd(const testing::TestInfo& test) override {
        // A failed test may leave anything behind, and GoogleTest keeps its
        // failure records: only a passing test is held to its count.
        if (!test.result()->Passed()) return;
        int64_t liveBlocksAtEnd = rzxml_test::FailingAllocator::LiveBlocks();
        EXPECT_EQ(liveBlocksAtEnd, liveBlocksAtStart_)
            << "the test ended with " << (liveBlocksAtEnd - liveBlocksAtStart_)
            << " more live heap blocks than it began with";
    }

private:
    int64_t liveBlocksAtStart_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // GoogleTest keeps a per-thread stack for SCOPED_TRACE that it makes on
    // first use and keeps; make the main thread's now, outside every test.
    { SCOPED_TRACE("warm up"); }
    testing::UnitTest::GetInstance()->listeners().Append(new LeakCheck);
    return RUN_ALL_TESTS();
}
