#include "timing.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace bench {

namespace {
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

Measure Calibrated(const std::function<void()>& op, double minSeconds, bool returnPages) {
    if (returnPages) ReturnPages();
    const double start = Now();
    op();
    const double once = std::max(Now() - start, 1e-9);
    const int repetitions = static_cast<int>(std::min(10000.0, std::max(1.0, std::ceil(minSeconds / once))));
    return [op, repetitions, returnPages] {
        double total = 0;
        for (int i = 0; i < repetitions; ++i) {
            if (returnPages) ReturnPages();
            const double begin = Now();
            op();
            SettleHeap();
            total += Now() - begin;
        }
        return total / repetitions;
    };
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Rounds::Median(std::size_t contender) const { return bench::Median(seconds[contender]); }

double Rounds::SpeedRatio(std::size_t base, std::size_t other) const {
    std::vector<double> ratios;
    for (std::size_t r = 0; r < seconds[base].size(); ++r) ratios.push_back(seconds[other][r] / seconds[base][r]);
    return bench::Median(ratios);
}

Rounds RunRounds(const std::vector<Contender>& contenders, int rounds) {
    Rounds result;
    const std::size_t n = contenders.size();
    result.seconds.assign(n, std::vector<double>(static_cast<std::size_t>(rounds)));
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t c = (i + static_cast<std::size_t>(r)) % n;
            result.seconds[c][static_cast<std::size_t>(r)] = contenders[c].measure();
        }
    }
    return result;
}

}  // namespace bench
