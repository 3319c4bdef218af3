// One document read on several threads (rzxml.hpp's ParallelOptions): one
// Parse against 2, 4 and 8 threads on each shape, and rzxml.hpp's LoadFile
// with 8 threads against pugixml's load_file of the same UTF-8 file, at the
// section's size and ten times it. Every measurement, its warm-up run
// included, runs in a child of a process that holds little more than the
// document (isolate.h), so no contender's freed pages decide another's
// page faults; the rounds run forwards and backwards in turn (timing.h),
// and each table is followed by the page faults of one run.
#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "document.h"
#include "generate.h"
#include "isolate.h"
#include "pieces.h"
#include "rzxml.hpp"
#include "sections.h"
#include "table.h"
#include "timing.h"

namespace bench {
namespace {

// Times how one document's parse and load speed up with threads, and fills a time table and a
// fault table for each of the two. SplitSection gives each piece of work to ParseRows or LoadRows,
// which build the document, list the contenders, let RunRounds measure them and turn medians and
// ratios into table rows. The rows find a contender by its position in that list, so list order,
// row order and column headings must change together. The tables are printed once RunPieces has
// returned.
constexpr double kMinSeconds = 0.3;
constexpr unsigned kThreadCounts[] = {2, 4, 8};
constexpr double kSizeFactors[] = {1, 10};

rzxml::ParallelOptions Threads(unsigned threads) {
    rzxml::ParallelOptions options;
    options.threads = threads;
    return options;
}

// Seconds and page faults of one Parse on threads, the tree freed after the clock stops
// (freeing is one call, the same whatever read the tree), after a warm-up
// run, in a child process each time.
Measure ParseOnly(const rzxml::Library& library, const std::u16string& text, unsigned threads, bool pages) {
    // Library and text are captured by reference, so both must outlive every run of the returned
    // function; in ParseRows they outlive the contenders.
    const auto once = [&library, &text, threads, pages] {
        // Handed back before the fault count is read, so the faults this call causes itself stay
        // out of the figure.
        if (pages) ReturnPages();
        const long faults = MinorFaults();
        const double start = Now();
        rzxml::ParseResult parsed = library.ParseTerminated(text.c_str(), text.size(), Threads(threads));
        Sample sample;
        sample.seconds = Now() - start;
        sample.faults = static_cast<double>(MinorFaults() - faults);
        // Both figures are already taken, so freeing adds to neither; it also means the measured
        // run starts without the warm-up's tree.
        parsed.root.reset();
        return sample;
    };
    return [once] {
        std::string answer;
        const bool ran = RunInChild(
            [&once] {
                once();  // warm-up
                const Sample sample = once();
                // The answer is a string, so the Sample crosses as raw bytes; the explicit length
                // keeps zero bytes inside it from cutting it short.
                return std::string(reinterpret_cast<const char*>(&sample), sizeof sample);
            },
            &answer);
        // NaN stays in both figures when the child fails or answers with another length, so a lost
        // run can't pass for one of zero seconds.
        Sample sample{std::nan(""), std::nan("")};
        if (ran && answer.size() == sizeof sample) std::memcpy(&sample, answer.data(), sizeof sample);
        return sample;
    };
}

std::string Faults(const Rounds& rounds, std::size_t contender) { return Fixed(rounds.MedianFaults(contender), 0); }

void ParseRows(const Options& options, Shape shape, Table& table, Table& faults) {
    const rzxml::Library library = rzxml::Library::Linked();
    for (const double factor : kSizeFactors) {
        const Document document = MakeDocument(shape, options.megabytes * factor, false);
        const bool pages = ReturnsPages(options);
        // Contender 0 is the single-threaded base of the ratios; the loop appends 2, 4 and 8
        // threads in the order of the column headings.
        std::vector<Contender> contenders = {{"1 Parse", ParseOnly(library, document.utf16, 1, pages)}};
        for (const unsigned threads : kThreadCounts) {
            contenders.push_back({std::to_string(threads), ParseOnly(library, document.utf16, threads, pages)});
        }
        const Rounds rounds = RunRounds(contenders, options.rounds);
        std::vector<std::string> row = {ShapeName(shape), Fixed(document.Utf16Megabytes(), 0),
                                        Significant(document.Utf16Megabytes() / rounds.Median(0))};
        std::vector<std::string> faultRow = {ShapeName(shape), Fixed(document.Utf16Megabytes(), 0)};
        // Starts at 1, as the base already has its MB/s column; the fault row below starts at 0 to
        // include it.
        for (std::size_t c = 1; c < contenders.size(); ++c) row.push_back(Times(rounds.SpeedRatio(c, 0)));
        for (std::size_t c = 0; c < contenders.size(); ++c) faultRow.push_back(Faults(rounds, c));
        table.Row(row);
        faults.Row(faultRow);
    }
}

void LoadRows(const Options& options, Shape shape, Table& table, Table& faults) {
    const rzxml::Library library = rzxml::Library::Linked();
    std::string folder = (std::filesystem::temp_directory_path() / "rzxml-split-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, hence the writable string; on failure
    // the shape gets no rows.
    if (mkdtemp(&folder[0]) == nullptr) return;
    for (const double factor : kSizeFactors) {
        const std::string path = folder + "/" + ShapeName(shape) + ".xml";
        {
            // The block frees this text once it is on disk, so it isn't held in memory while the
            // contenders run.
            const std::string utf8 = GenerateUtf8(shape, static_cast<std::size_t>(options.megabytes * factor * 1e6));
            // Leaves the loop rather than the function, so the folder is still removed below.
            if (!rzxml::WriteFile(path.c_str(), utf8)) break;
        }
        const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
        const bool pages = ReturnsPages(options);
        const auto timed = [pages](const std::function<void()>& op) {
            return Isolated(Prepare([op] { return op; }), kMinSeconds, pages);
        };
        // Positions 0, 1 and 2 are read by number below: 8 threads, pugixml, then one thread.
        const std::vector<Contender> contenders = {
            {"8", timed([&] { (void)library.LoadFile(path.c_str(), nullptr, Threads(8)); })},
            {"pugixml", timed([&] {
                 // Local to the timed function, so its destructor, which frees the tree, is inside
                 // the measurement.
                 pugi::xml_document document;
                 (void)document.load_file(path.c_str());
             })},
            {"1", timed([&] { (void)library.LoadFile(path.c_str()); })},
        };
        const Rounds rounds = RunRounds(contenders, options.rounds);
        // Medians are in seconds, so 0.25 shows as 250.0 ms. The ratio is the speed of 8 threads
        // over pugixml's, above 1 when rzxml is faster.
        table.Row({ShapeName(shape), Fixed(megabytes, 0), Fixed(rounds.Median(0) * 1e3, 1),
                   Fixed(rounds.Median(1) * 1e3, 1), Times(rounds.SpeedRatio(0, 1)), Fixed(rounds.Median(2) * 1e3, 1)});
        faults.Row({ShapeName(shape), Fixed(megabytes, 0), Faults(rounds, 0), Faults(rounds, 1), Faults(rounds, 2)});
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
        "nothing is pinned. Each measurement, its warm-up included, runs in a child process of its own, and each "
        "table is followed by the minor page faults of one run. Parse of the UTF-16 text (speed-up over one Parse), "
        "and LoadFile (read, decode, parse, free) of the UTF-8 file against pugixml's load_file (read, parse in "
        "place, free).\n\n",
        std::thread::hardware_concurrency(), LoadAverage().c_str());
    Table parse({"Parse (tree freed untimed)", "MB", "1 Parse MB/s", "2 threads", "4 threads", "8 threads"});
    Table parseFaults({"Parse, page faults per run", "MB", "1 Parse", "2 threads", "4 threads", "8 threads"});
    Table load({"LoadFile", "MB of UTF-8", "8 threads ms", "pugixml ms", "8 threads / pugixml", "1 thread ms"});
    Table loadFaults({"LoadFile, page faults per run", "MB of UTF-8", "8 threads", "pugixml", "1 thread"});
    const auto work = [&](const Piece& piece) {
        std::fprintf(stderr, "split (%s heap): %s %s\n", HeapName(options), ShapeName(piece.shape), piece.part.c_str());
        if (piece.part == "parse") ParseRows(options, piece.shape, parse, parseFaults);
        // A load piece of another shape adds no row.
        if (piece.part == "load" && (piece.shape == Shape::Attrs || piece.shape == Shape::Text)) {
            LoadRows(options, piece.shape, load, loadFaults);
        }
    };
    RunPieces(options, "split", EveryShape({"parse", "load"}), work, {}, {&parse, &parseFaults, &load, &loadFaults});
    parse.Print();
    parseFaults.Print();
    std::printf("Targets: 8 threads at least 4x one Parse on attrs, text and wide, 2x on deep.\n\n");
    load.Print();
    loadFaults.Print();
    std::printf("Target: LoadFile with 8 threads at least as fast as pugixml's load_file (ratio >= 1).\n\n");
}

}  // namespace bench
