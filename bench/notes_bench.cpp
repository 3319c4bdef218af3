// What asking for the reading notes costs beside the parse: rzxml's parse
// and free of a generated document alone, the same followed by
// FindReadingNotes on its text, and FindReadingNotes alone, alternating,
// each measurement in a child of this process (isolate.h), with the number
// of notes and their kinds. No peers: this measures rzxml against itself.
//
//   notes_bench [--size MB] [--rounds N] [shape...]
//
// MB counts 10^6 bytes of UTF-16. Prints a Markdown table per shape:
// medians in milliseconds and MB/s, the share the notes add, and the page
// faults of one run.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "generate.h"
#include "isolate.h"
#include "rzxml.hpp"
#include "timing.h"

namespace {

constexpr double kMinSeconds = 0.3;

volatile std::size_t sink;  // keeps results the compiler would drop

// The kinds found, most frequent first, as "kind N".
std::string KindCounts(const std::vector<rzxml::ReadingNote>& notes) {
    std::map<std::string, std::size_t> counts;
    for (const rzxml::ReadingNote& note : notes) ++counts[rzxml::NoteKindName(note.kind)];
    std::vector<std::pair<std::size_t, std::string>> sorted;
    for (const auto& [name, count] : counts) sorted.push_back({count, name});
    std::sort(sorted.rbegin(), sorted.rend());
    std::string text;
    for (const auto& [count, name] : sorted) text += (text.empty() ? "" : ", ") + name + " " + std::to_string(count);
    return text.empty() ? "none" : text;
}

void RunShape(bench::Shape shape, double megabytes, int rounds) {
    const rzxml::Library library = rzxml::Library::Linked();
    const std::u16string text =
        rzxml::Utf8ToUtf16(bench::GenerateUtf8(shape, static_cast<std::size_t>(megabytes * 1e6)));
    const double utf16Megabytes = static_cast<double>(text.size() * 2) / 1e6;
    const std::vector<rzxml::ReadingNote> notes = rzxml::FindReadingNotes(text);

    auto measure = [](const std::function<void()>& op) {
        return bench::Isolated([op] { return op; }, kMinSeconds, false);
    };
    auto parse = [&] { sink = library.ParseTerminated(text.c_str(), text.size()).root ? 1 : 0; };
    const std::vector<bench::Contender> contenders = {
        {"parse + free", measure(parse)},
        {"parse + free + FindReadingNotes", measure([&] {
             parse();
             sink = rzxml::FindReadingNotes(text).size();
         })},
        {"  FindReadingNotes alone", measure([&] { sink = rzxml::FindReadingNotes(text).size(); })},
        {"  the notes' sentences (text() of each)", measure([&] {
             std::size_t length = 0;
             for (const rzxml::ReadingNote& note : notes) length += note.text().size();
             sink = length;
         })},
    };
    const bench::Rounds measured = bench::RunRounds(contenders, rounds);
    std::printf(
        "| %s, %.1f MB of UTF-16, %zu notes | ms | MB/s | against parse + free | page faults per run |\n"
        "|---|---|---|---|---|\n",
        bench::ShapeName(shape), utf16Megabytes, notes.size());
    for (std::size_t c = 0; c < contenders.size(); ++c) {
        if (c == 3 && notes.empty()) continue;  // no sentence to build
        const double seconds = measured.Median(c);
        char row[256];
        std::snprintf(
            row, sizeof row, "| %s | %.1f | %.0f | %s | %.0f |", contenders[c].name.c_str(), seconds * 1e3,
            utf16Megabytes / seconds,
            c == 0 ? "" : (std::to_string(static_cast<int>(100 * measured.SpeedRatio(0, c) + 0.5)) + " %").c_str(),
            measured.MedianFaults(c));
        std::printf("%s\n", row);
    }
    std::printf("\nkinds: %s\n\n", KindCounts(notes).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    double megabytes = 40;
    int rounds = 5;
    std::vector<bench::Shape> shapes;
    if (!bench::ReadShapeArguments(argc, argv, "notes_bench", &megabytes, &rounds, &shapes)) return 2;
    if (shapes.empty()) shapes.assign(std::begin(bench::kShapes), std::end(bench::kShapes));
    for (bench::Shape shape : shapes) RunShape(shape, megabytes, rounds);
    return 0;
}
