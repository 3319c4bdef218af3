/*
 * Measures work in repeated runs and compares contenders by medians. Both Calibrated functions go
 * through CalibratedWith, which times one call of the work and returns a closure that repeats it
 * and averages seconds and page faults. RunRounds calls each contender's closure once per round
 * and files the sample by contender and round, so that SpeedRatio can pair figures from the same
 * round.
 */
#include "timing.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {
// Storing the pointer in a volatile keeps the compiler from dropping the malloc and free pair as
// having no effect.
void* volatile settled;
}  // namespace

void SettleHeap() {
    // A request above the small-bin sizes makes glibc consolidate its fast
    // bins and sort the unsorted bin.
    settled = std::malloc(std::size_t{1} << 16);
    std::free(settled);
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void ReturnPages() { malloc_trim(0); }

long MinorFaults() {
    rusage usage;
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_minflt : 0;
}

namespace {

// Twice the last-level cache (64 MiB at least), written and read back.
class CacheFlusher {
public:
    CacheFlusher() {
        const long l3 = sysconf(_SC_LEVEL3_CACHE_SIZE);
        // sysconf may give 0 or -1 where the cache size is not known, and the 64 MiB floor then
        // applies; a 48 MiB cache gives 96 MiB.
        const std::size_t size =
            std::max<std::size_t>(std::size_t{64} << 20, l3 > 0 ? 2 * static_cast<std::size_t>(l3) : 0);
        bytes_.assign(size, 1);
    }
    void Flush() {
        unsigned char sum = 0;
        // One byte in every 64 is enough to pull in each cache line of that size. The volatile
        // store of the sum keeps the loop from being optimized away.
        for (std::size_t i = 0; i < bytes_.size(); i += 64) {
            bytes_[i] = static_cast<unsigned char>(bytes_[i] + 1);
            sum = static_cast<unsigned char>(sum + bytes_[i]);
        }
        flushed_ = sum;
    }

private:
    std::vector<unsigned char> bytes_;
    volatile unsigned char flushed_ = 0;
};

Measure CalibratedWith(const std::function<void()>& op, double minSeconds, bool returnPages,
                       const std::shared_ptr<CacheFlusher>& flusher) {
    if (returnPages) ReturnPages();
    if (flusher) flusher->Flush();
    const double start = Now();
    op();
    // The floor avoids a division by zero when the clock does not advance during op.
    const double once = std::max(Now() - start, 1e-9);
    // For 0.2 s wanted and 0.03 s per call, 6.67 rounds up to 7. Clamping to 1..10000 comes before
    // the cast, so the value always fits an int.
    const int repetitions = static_cast<int>(std::min(10000.0, std::max(1.0, std::ceil(minSeconds / once))));
    // The closure outlives this call, so it holds its own copy of op and shares ownership of the
    // flusher.
    return [op, repetitions, returnPages, flusher] {
        Sample total;
        for (int i = 0; i < repetitions; ++i) {
            if (returnPages) ReturnPages();
            if (flusher) flusher->Flush();
            // Read before the clock starts, and again after it stops, so that getrusage adds
            // nothing to the seconds.
            const long faults = MinorFaults();
            const double begin = Now();
            op();
            SettleHeap();
            total.seconds += Now() - begin;
            total.faults += static_cast<double>(MinorFaults() - faults);
        }
        total.seconds /= repetitions;
        total.faults /= repetitions;
        return total;
    };
}

}  // namespace

Measure Calibrated(const std::function<void()>& op, double minSeconds, bool returnPages) {
    return CalibratedWith(op, minSeconds, returnPages, nullptr);
}

Measure CalibratedFromMemory(const std::function<void()>& op, double minSeconds, bool returnPages) {
    return CalibratedWith(op, minSeconds, returnPages, std::make_shared<CacheFlusher>());
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    // Sorts the function's own copy; the caller's values keep their round order, which SpeedRatio
    // relies on.
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Rounds::Median(std::size_t contender) const { return bench::Median(seconds[contender]); }

double Rounds::MedianFaults(std::size_t contender) const { return bench::Median(faults[contender]); }

double Rounds::SpeedRatio(std::size_t base, std::size_t other) const {
    std::vector<double> ratios;
    // Pairing by round cancels drift that slows both sides: 2 s against 3 s and 4 s against 6 s
    // both give 1.5.
    for (std::size_t r = 0; r < seconds[base].size(); ++r) ratios.push_back(seconds[other][r] / seconds[base][r]);
    return bench::Median(ratios);
}

Rounds RunRounds(const std::vector<Contender>& contenders, int rounds) {
    Rounds result;
    const std::size_t n = contenders.size();
    result.seconds.assign(n, std::vector<double>(static_cast<std::size_t>(rounds)));
    result.faults = result.seconds;
    for (int r = 0; r < rounds; ++r) {
        // A forward round and the backward one after it share a shift. With three contenders the
        // orders are 0 1 2, 2 1 0, 1 2 0, 0 2 1. The test for n == 0 avoids a modulo by zero.
        const std::size_t shift = static_cast<std::size_t>(r / 2) % (n == 0 ? 1 : n);
        for (std::size_t i = 0; i < n; ++i) {
            // Every other round runs backwards, so each contender runs both
            // before and after each other one (first and last, with two).
            const std::size_t place = r % 2 == 0 ? i : n - 1 - i;
            const std::size_t c = (place + shift) % n;
            const Sample sample = contenders[c].measure();
            result.seconds[c][static_cast<std::size_t>(r)] = sample.seconds;
            result.faults[c][static_cast<std::size_t>(r)] = sample.faults;
        }
    }
    return result;
}

}  // namespace bench
