// One document read on several threads (rzxml.hpp's ParallelOptions): one
// Parse against 2, 4 and 8 threads on each shape, and rzxml.hpp's LoadFile
// with 8 threads against pugixml's load_file of the same UTF-8 file, at the
// section's size and ten times it.
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "document.h"
#include "generate.h"
#include "pieces.h"
#include "rzxml.hpp"
#include "sections.h"
#include "table.h"
#include "timing.h"

namespace bench {
namespace {

constexpr double kMinSeconds = 0.3;
constexpr unsigned kThreadCounts[] = {2, 4, 8};
constexpr double kSizeFactors[] = {1, 10};

rzxml::ParallelOptions Threads(unsigned threads) {
    rzxml::ParallelOptions options;
    options.threads = threads;
    return options;
}

// Seconds and page faults of one Parse on threads, the tree freed after the clock stops
// (freeing is one call, the same whatever read the tree).
Measure ParseOnly(const rzxml::Library& library, const std::u16string& text, unsigned threads, bool pages) {
    const auto once = [&library, &text, threads, pages] {
        if (pages) ReturnPages();
        const long faults = MinorFaults();
        const double start = Now();
        rzxml::ParseResult parsed = library.ParseTerminated(text.c_str(), text.size(), Threads(threads));
        Sample sample;
        sample.seconds = Now() - start;
        sample.faults = static_cast<double>(MinorFaults() - faults);
        parsed.root.reset();
        return sample;
    };
    once();  // warm-up
    return once;
}

void ParseRows(const Options& options, Shape shape, Table& table) {
    const rzxml::Library library = rzxml::Library::Linked();
    for (const double factor : kSizeFactors) {
        const Document document = MakeDocument(shape, options.megabytes * factor, false);
        const bool pages = ReturnsPages(options);
        std::vector<Contender> contenders = {{"1 Parse", ParseOnly(library, document.utf16, 1, pages)}};
        for (const unsigned threads : kThreadCounts) {
            contenders.push_back({std::to_string(threads), ParseOnly(library, document.utf16, threads, pages)});
        }
        const Rounds rounds = RunRounds(contenders, options.rounds);
        std::vector<std::string> row = {ShapeName(shape), Fixed(document.Utf16Megabytes(), 0),
                                        Significant(document.Utf16Megabytes() / rounds.Median(0))};
        for (std::size_t c = 1; c < contenders.size(); ++c) row.push_back(Times(rounds.SpeedRatio(c, 0)));
        table.Row(row);
    }
}

void LoadRows(const Options& options, Shape shape, Table& table) {
    const rzxml::Library library = rzxml::Library::Linked();
    std::string folder = (std::filesystem::temp_directory_path() / "rzxml-split-bench-XXXXXX").string();
    if (mkdtemp(&folder[0]) == nullptr) return;
    for (const double factor : kSizeFactors) {
        const std::string path = folder + "/" + ShapeName(shape) + ".xml";
        {
            const std::string utf8 = GenerateUtf8(shape, static_cast<std::size_t>(options.megabytes * factor * 1e6));
            if (!rzxml::WriteFile(path.c_str(), utf8)) break;
        }
        const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
        const bool pages = ReturnsPages(options);
        const std::vector<Contender> contenders = {
            {"8", Calibrated([&] { (void)library.LoadFile(path.c_str(), nullptr, Threads(8)); }, kMinSeconds, pages)},
            {"pugixml", Calibrated(
                            [&] {
                                pugi::xml_document document;
                                (void)document.load_file(path.c_str());
                            },
                            kMinSeconds, pages)},
            {"1", Calibrated([&] { (void)library.LoadFile(path.c_str()); }, kMinSeconds, pages)},
        };
        const Rounds rounds = RunRounds(contenders, options.rounds);
        table.Row({ShapeName(shape), Fixed(megabytes, 0), Fixed(rounds.Median(0) * 1e3, 1),
                   Fixed(rounds.Median(1) * 1e3, 1), Times(rounds.SpeedRatio(0, 1)), Fixed(rounds.Median(2) * 1e3, 1)});
        std::filesystem::remove(path);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

void SplitSection(const Options& options) {
    std::printf("## One document on several threads, %s heap\n\n", HeapName(options));
    std::printf(
        "rzxml.hpp's ParallelOptions: the threads read one document into the tree one Parse gives. The machine "
        "has %u hardware threads, load average %s before the section (other work shares the machine); "
        "nothing is pinned. Parse of the UTF-16 text (speed-up over one Parse), and LoadFile (read, decode, parse, "
        "free) of the "
        "UTF-8 file against pugixml's load_file (read, parse in place, free).\n\n",
        std::thread::hardware_concurrency(), LoadAverage().c_str());
    Table parse({"Parse (tree freed untimed)", "MB", "1 Parse MB/s", "2 threads", "4 threads", "8 threads"});
    Table load({"LoadFile", "MB of UTF-8", "8 threads ms", "pugixml ms", "8 threads / pugixml", "1 thread ms"});
    const auto work = [&](const Piece& piece) {
        std::fprintf(stderr, "split (%s heap): %s %s\n", HeapName(options), ShapeName(piece.shape), piece.part.c_str());
        if (piece.part == "parse") ParseRows(options, piece.shape, parse);
        if (piece.part == "load" && (piece.shape == Shape::Attrs || piece.shape == Shape::Text)) {
            LoadRows(options, piece.shape, load);
        }
    };
    RunPieces(options, "split", EveryShape({"parse", "load"}), work, {}, {&parse, &load});
    parse.Print();
    std::printf("Targets: 8 threads at least 4x one Parse on attrs, text and wide, 2x on deep.\n\n");
    load.Print();
    std::printf("Target: LoadFile with 8 threads at least as fast as pugixml's load_file (ratio >= 1).\n\n");
}

}  // namespace bench
