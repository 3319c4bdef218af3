// Reads fuzzed markup whole and on several threads and compares them
// member for member: the status, the position and the tree (partial after
// a failure). Then cuts the read at every place the pre-scan could cut it,
// one cut at a time and all at once: a split read that does not give up
// must give the whole read's tree and position, and only for a text that
// one Parse reads. The pre-scan cut into chunks (as the threads scan it)
// plans exactly as the one pass: chunks cut at every place one at a time
// (in texts of up to 512 units), at every pair of places in short texts,
// and at every unit at once. And
// the pre-scan's reference measure agrees with the markup scan's at every
// "&".
//
// Input: the text, one unit per byte (a NUL byte reads as "a", so that the
// text is always one the reader takes whole).
#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "harness/report.h"
#include "rzxml.hpp"
#include "support/member_dump.h"

using namespace rzxml_fuzz;

namespace {

constexpr size_t kMostUnits = 2048;
// Texts up to this long are cut into chunks at every place one at a time,
// and up to the shorter at every pair of places too; longer ones at every
// place at once and at places a few units apart.
constexpr size_t kMostUnitsForEachCut = 512;
constexpr size_t kMostUnitsForPairs = 64;

// Every member of the tree but the array capacities, which are the
// library's bookkeeping.
std::string Members(const RZXMLElement* root) {
    if (root == nullptr) return "(none)";
    const std::string dump = rzxml_test::DumpMembers(root);
    std::string out;
    for (size_t i = 0; i < dump.size(); ++i) {
        if (dump[i] == '/') {
            size_t j = i + 1;
            while (j < dump.size() && dump[j] >= '0' && dump[j] <= '9') ++j;
            if (j > i + 1 && j < dump.size() && dump[j] == '>') {
                i = j - 1;
                continue;
            }
        }
        out.push_back(dump[i]);
    }
    return out;
}

rzxml::ParallelOptions Threads(unsigned threads) {
    rzxml::ParallelOptions options;
    options.threads = threads;
    options.threshold = 0;
    return options;
}

void CompareCut(const rzxml::Library& library, const std::u16string& text, const rzxml::ParseResult& whole,
                const std::vector<size_t>& cuts, const std::string& context) {
    // The cuts' reads run their tasks at once, on this thread, which keeps
    // the many of them quick; the threads are the three-thread read's.
    rzxml::ParallelOptions inlined = Threads(2);
    inlined.executor = [](std::function<void()> task) { task(); };
    rzxml::detail::SplitRead split = rzxml::detail::ReadSplit(library.api(), text.c_str(), text.size(), inlined, &cuts);
    if (!split.root) return;
    Require(whole.status == rzxml::Status::Ok, "a split read of a text that one Parse refuses", context);
    Require(static_cast<int32_t>(split.position) == whole.position, "a split read's position", context);
    Require(Members(split.root.get()) == Members(whole.root.get()), "a split read's tree", context);
}

// The pass's verdict and every part of its plan.
std::string PlanOf(bool made, const rzxml::split::Plan& plan) {
    if (!made) return "(not cut)";
    std::string out = Printable(plan.outline) + " " + std::to_string(plan.rootEnd) + " " + std::to_string(plan.items);
    for (const rzxml::split::Range& range : plan.ranges) {
        out += " " + std::to_string(range.begin) + "-" + std::to_string(range.end) + "/" + std::to_string(range.items);
    }
    return out;
}

void CompareChunks(const std::u16string& text, size_t perRange, const std::string& context) {
    rzxml::split::Plan serial;
    const std::string expected = PlanOf(rzxml::split::MakePlan(text, perRange, nullptr, &serial), serial);
    const auto check = [&](const std::vector<size_t>& bounds) {
        rzxml::split::Plan plan;
        const bool made = rzxml::split::MakePlanInChunks(text, perRange, nullptr, bounds, &plan);
        Require(PlanOf(made, plan) == expected, "the plan of the pre-scan in chunks", context);
    };
    std::vector<size_t> every;
    for (size_t at = 1; at < text.size(); ++at) every.push_back(at);
    check(every);
    for (size_t a = 0; a < text.size(); ++a) {
        if (text.size() > kMostUnitsForEachCut && a % 7 != 0) continue;
        check({a});
        if (text.size() > kMostUnitsForPairs) continue;
        for (size_t b = a + 1; b < text.size(); ++b) check({a, b});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMostUnits) return 0;
    std::u16string text;
    for (size_t i = 0; i < size; ++i) text.push_back(data[i] == 0 ? u'a' : static_cast<char16_t>(data[i]));
    const std::string context = Printable(text);
    const rzxml::Library library = rzxml::Library::Linked();

    for (size_t at = text.find(u'&'); at != std::u16string::npos; at = text.find(u'&', at + 1)) {
        Require(rzxml::split::ReferenceEnd(text.data(), text.size(), at) == rzxml::scan::ReadReference(text, at).end,
                "the pre-scan's reference end", context);
    }

    CompareChunks(text, 1, context);
    CompareChunks(text, 1 + text.size() / 4, context);

    const rzxml::ParseResult whole = library.ParseTerminated(text.c_str(), text.size());
    const rzxml::ParseResult threaded = library.ParseTerminated(text.c_str(), text.size(), Threads(3));
    Require(threaded.status == whole.status, "the status on three threads", context);
    Require(threaded.position == whole.position, "the position on three threads", context);
    Require(Members(threaded.root.get()) == Members(whole.root.get()), "the tree on three threads", context);

    // Every item start the pre-scan finds, each one a range of its own.
    std::vector<size_t> every;
    for (size_t i = 0; i < text.size(); ++i) every.push_back(i);
    rzxml::split::Plan plan;
    if (!rzxml::split::MakePlan(text, 1, &every, &plan)) return 0;
    std::vector<size_t> starts;
    for (const rzxml::split::Range& range : plan.ranges) starts.push_back(range.begin);
    CompareCut(library, text, whole, starts, context);
    for (const size_t start : starts) CompareCut(library, text, whole, {start}, context);
    return 0;
}
