// Speed of every operation, rzxml and each peer that can do it, from the
// same text in memory, in MB/s of the UTF-16 input, with the page faults of
// each run.
//
// Why every measurement runs in a child process of its own (isolate.h).
// rzxml's tree is made of 64 KiB pages taken with malloc, below glibc's
// mmap threshold, so they come from the main heap; freed, they merge into
// the heap's top, which glibc hands back to the system as soon as it
// exceeds the trim threshold (128 KiB, raised to at most 64 MiB as large
// blocks are freed). A host that parses the 40 MB wide document and frees
// the tree in a loop faults the whole tree in again every time: 54,512
// faults a parse (213 MB), under 300 MB/s (`rzxml_bench profile wide 40 3
// untouched`). But free() only ever gives back the top of the heap: one
// live block above freed pages keeps all of them in the process. Run in
// one process after the readers' check, which parses the document with
// every library, the tables would meet two peers that leave such a block.
// Xerces-C's parser, which a host keeps from one document to the next,
// holds its element stack's list of the root's children (8.9 MB for wide's
// 898,838, 2.3 MB for attrs), taken while its 680 MB tree filled the heap,
// so at its top; libxml2 keeps a block of 112 bytes taken at the top of its
// 570 MB heap. After either, the heap holds 550 to 680 MB of free pages,
// already faulted in, under a live block, and every later tree, rzxml's and
// pugixml's alike, is carved from them without a fault (`rzxml_bench
// profile wide 40 3 untouched parse --after xerces`, or `--after libxml2`:
// 0 faults, 1,000 MB/s, a heap of 570 to 690 MB nearly all free and none of
// it at the top); the contenders' names and closures, allocated after the
// check into that free space, pin it too. No order of the rounds helps
// there: every library would be timed in a heap that no host using it alone
// has. So the check and each measurement, its warm-up run included, run in
// a child of a process that holds little more than the document, and every
// table prints the faults of a run.
#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document.h"
#include "grid.h"
#include "isolate.h"
#include "libraries.h"
#include "pieces.h"
#include "rzxml.hpp"
#include "rzxml_walk.h"
#include "sections.h"
#include "table.h"
#include "timing.h"

namespace bench {
namespace {

// The removal loops use it too: they stop making new trees once their summed removal time reaches
// it.
constexpr double kMinSeconds = 0.05;  // each measurement lasts at least this
// A library that needs longer than this for one parse would take the run
// past its time budget (Xerces-C grows faster than linearly on long text).
constexpr double kSlowSeconds = 4;

volatile std::size_t sink;  // keeps results the compiler would drop

// One table as two grids: MB/s (with how many times faster rzxml,
// contender 0, is) and the page faults of one run.
struct SpeedGrid {
    ShapeGrid speed;
    ShapeGrid faults;
    SpeedGrid(const std::string& what, bool ratios)
        : speed(what + ", MB/s" + (ratios ? " (rzxml speed / its speed)" : "")),
          faults(what + ", page faults per run") {}
    void Print() const {
        speed.Print();
        faults.Print();
    }
};

std::string Faults(double faults) { return Fixed(faults, 0); }

// Fills one table from the rounds of one shape, contenders first to last.
void Record(SpeedGrid& grid, Shape shape, const std::vector<Contender>& contenders, const Rounds& rounds,
            double megabytes, std::size_t first, std::size_t last, bool ratios) {
    for (std::size_t c = first; c < last; ++c) {
        std::string text = Significant(megabytes / rounds.Median(c));
        if (c > 0 && ratios) text += " (" + Times(rounds.SpeedRatio(0, c)) + ")";
        grid.speed.Put(contenders[c].name, shape, text);
        grid.faults.Put(contenders[c].name, shape, Faults(rounds.MedianFaults(c)));
    }
}
void Record(SpeedGrid& grid, Shape shape, const std::vector<Contender>& contenders, const Rounds& rounds,
            double megabytes) {
    Record(grid, shape, contenders, rounds, megabytes, 0, contenders.size(), true);
}

// A UTF-8 reader with the conversion from the UTF-16 text added, round by
// round: what a host holding UTF-16 pays to use it.
void RecordWithConversion(SpeedGrid& grid, Shape shape, const std::vector<Contender>& contenders, const Rounds& rounds,
                          double megabytes, std::size_t reader, std::size_t conversion) {
    std::vector<double> totals;
    std::vector<double> ratios;
    std::vector<double> faults;
    for (std::size_t r = 0; r < rounds.seconds[0].size(); ++r) {
        const double total = rounds.seconds[reader][r] + rounds.seconds[conversion][r];
        totals.push_back(total);
        ratios.push_back(total / rounds.seconds[0][r]);
        faults.push_back(rounds.faults[reader][r] + rounds.faults[conversion][r]);
    }
    const std::string row = contenders[reader].name + " + conversion";
    grid.speed.Put(row, shape, Significant(megabytes / Median(totals)) + " (" + Times(Median(ratios)) + ")");
    grid.faults.Put(row, shape, Faults(Median(faults)));
}

// Each measurement of the section: calibrated, in a child process.
Measure Timed(const Options& options, const Prepare& prepare) {
    return Isolated(prepare, kMinSeconds, ReturnsPages(options));
}
Measure Timed(const Options& options, const std::function<void()>& op) {
    return Timed(options, Prepare([op] { return op; }));
}

// Ratios against one peer, gathered for the summary.
struct Summary {
    ShapeGrid grid{"rzxml speed / peer speed"};
    // The peer is found by its exact contender name. If it was left out for this shape, nothing is
    // put, neither ratio nor target. The search starts at 1 because contender 0 is rzxml, the base
    // of the ratio.
    void Put(const std::string& row, Shape shape, const std::vector<Contender>& contenders, const Rounds& rounds,
             const std::string& peer, const std::string& target) {
        for (std::size_t c = 1; c < contenders.size(); ++c) {
            if (contenders[c].name != peer) continue;
            grid.Put(row, shape, Times(rounds.SpeedRatio(0, c)));
            grid.Extra("target", row, target);
        }
    }
};

// A flat document: one root with 10,000 childless elements, each with one attribute. Taking 100 of
// them away leaves 9,900, so the cost of a removal stays nearly the same from the first to the
// last.
std::string RemovalDocument() {
    std::string text = "<r>";
    for (int i = 0; i < 10000; ++i) text += "<c i='" + std::to_string(i) + "'/>";
    return text + "</r>";
}

// Seconds per removal of the first child of an element with 10,000
// children: 100 removals per fresh tree, up to 20 trees, the parse not
// timed.
constexpr int kRemovals = 100;
// Caps the work at 20 * 100 = 2,000 removals when they are too quick to fill the minimum time.
constexpr int kTrees = 20;

double RzxmlRemovals(const std::u16string& text) {
    double total = 0;
    int count = 0;
    // The first pass runs whatever the limits, since total starts at 0, so count is at least 100
    // at the division below.
    for (int trees = 0; trees < kTrees && total < kMinSeconds; ++trees) {
        RZXMLElement* root = RzxmlParse(text);
        const double start = Now();
        // The next child moves up to index 0 after each call, so the same index serves throughout.
        for (int i = 0; i < kRemovals; ++i) root->RemoveChild(0);
        // The clock is read before the tree is freed, which keeps the freeing out of the figure as
        // well as the parse.
        total += Now() - start;
        count += kRemovals;
        DeleteRZXMLElement(root);
    }
    return total / count;
}

double PugixmlRemovals(const std::u16string& text) {
    double total = 0;
    int count = 0;
    for (int trees = 0; trees < kTrees && total < kMinSeconds; ++trees) {
        pugi::xml_document document;
        // load_buffer takes its size in bytes, hence two per UTF-16 unit. Naming the encoding
        // spares pugixml from guessing it.
        document.load_buffer(text.data(), text.size() * 2, pugi::parse_default, pugi::encoding_utf16_le);
        pugi::xml_node root = document.document_element();
        const double start = Now();
        for (int i = 0; i < kRemovals; ++i) root.remove_child(root.first_child());
        // The document is destroyed at the end of the pass, after this reading, so freeing it is
        // not timed here either.
        total += Now() - start;
        count += kRemovals;
    }
    return total / count;
}

std::vector<std::string> RemovalHeader() { return {"library", "ns per removal", "rzxml speed / peer speed"}; }

void RemovalRows(const Options& options, Table& table) {
    const std::u16string text = rzxml::Utf8ToUtf16(RemovalDocument());
    std::vector<Contender> contenders{{"rzxml RemoveChild(0)",
                                       [&] {
                                           return Sample{RzxmlRemovals(text), 0};
                                       }},
                                      {"pugixml remove_child(first_child())", [&] {
                                           return Sample{PugixmlRemovals(text), 0};
                                       }}};
    const Rounds rounds = RunRounds(contenders, options.rounds);
    table.Row({contenders[0].name, Significant(rounds.Median(0) * 1e9), ""});
    table.Row({contenders[1].name, Significant(rounds.Median(1) * 1e9), Times(rounds.SpeedRatio(0, 1))});
}

// Every table of the section, filled piece by piece.
struct SpeedTables {
    Table documents{
        {"shape", "UTF-16 MB", "UTF-8 MB", "elements", "attributes", "readers that differ or are left out"}};
    SpeedGrid parse{"parse + free", true};
    SpeedGrid write{"write the whole tree", true};
    SpeedGrid copy{"deep copy + free", true};
    SpeedGrid outline{"outline", false};
    SpeedGrid host{"host loop: parse, write into a new buffer, free", true};
    Summary summary;
    Table removal{RemovalHeader()};
};

// One shape's document and the libraries that read it as rzxml does.
class Readers {
public:
    Document document;
    // Entry 0 has to be rzxml: its counts become the expected ones, and the ratios are taken
    // against contender 0. The flags in usable go by the same index.
    std::vector<Library> libraries = AllLibraries();
    std::vector<bool> usable;
    Counts expected;
    std::string differ;  // which readers are left out, and why

    explicit Readers(Shape shape, double megabytes) : document(MakeDocument(shape, megabytes, true)) {
        // The check parses with every library, whose leftovers would decide
        // the heap of every measurement after it: it runs in a child.
        usable.assign(libraries.size(), false);
        std::string answer;
        if (!RunInChild([this] { return Check(); }, &answer) || !Read(answer)) {
            usable.assign(libraries.size(), false);
            Differs("the check of the readers failed");
        }
    }
    void Differs(const std::string& why) { differ += (differ.empty() ? "" : ", ") + why; }

private:
    // Every reader must see the document rzxml sees; one that refuses it or
    // reads it otherwise is left out of the tables for the shape. Returns
    // what Read takes back.
    std::string Check() {
        for (std::size_t l = 0; l < libraries.size(); ++l) {
            const double start = Now();
            std::unique_ptr<Tree> tree = libraries[l].parse(document);
            const double once = Now() - start;
            if (tree == nullptr) {
                Differs(libraries[l].name + " refused it");
                continue;
            }
            const Counts counts = tree->Count();
            if (l == 0) expected = counts;
            if (!(counts == expected)) {
                Differs(libraries[l].name + " read " + std::to_string(counts.elements) + " elements and " +
                        std::to_string(counts.attributes) + " attributes" +
                        (counts.elements == expected.elements && counts.attributes == expected.attributes
                             ? " with other names or values"
                             : ""));
            } else if (once > kSlowSeconds) {
                Differs(libraries[l].name + " took " + Fixed(once, 1) +
                        " s for one parse and is left out of the rounds");
            } else {
                usable[l] = true;
            }
        }
        std::string answer;
        for (bool use : usable) answer += use ? '1' : '0';
        return answer + " " + std::to_string(expected.elements) + " " + std::to_string(expected.attributes) + " " +
               std::to_string(expected.fingerprint) + " " + differ;
    }
    bool Read(const std::string& answer) {
        const std::size_t n = usable.size();
        if (answer.size() < n + 1) return false;
        for (std::size_t l = 0; l < n; ++l) usable[l] = answer[l] == '1';
        unsigned long long elements = 0, attributes = 0, fingerprint = 0;
        int used = 0;
        if (std::sscanf(answer.c_str() + n, " %llu %llu %llu %n", &elements, &attributes, &fingerprint, &used) != 3) {
            return false;
        }
        expected.elements = elements;
        expected.attributes = attributes;
        expected.fingerprint = fingerprint;
        differ = answer.substr(n + static_cast<std::size_t>(used));
        return true;
    }
};

// Parse and free, with the conversion the UTF-8 readers need and the two
// floors: copying the text and reading every unit once.
void ParseTables(const Options& options, Shape shape, const Readers& readers, SpeedTables& tables) {
    const Document& document = readers.document;
    const double megabytes = document.Utf16Megabytes();
    std::vector<Contender> contenders;
    for (std::size_t l = 0; l < readers.libraries.size(); ++l) {
        if (!readers.usable[l]) continue;
        const Library& library = readers.libraries[l];
        contenders.push_back({library.name, Timed(options, [&] { library.parse(document).reset(); })});
    }
    const std::size_t compared = contenders.size();
    const std::size_t conversion = contenders.size();
    contenders.push_back({"UTF-16 to UTF-8 conversion (rzxml.hpp)",
                          Timed(options, [&] { sink = rzxml::Utf16ToUtf8(document.utf16).size(); })});
    contenders.push_back({"floor: memcpy of the text",
                          Timed(options, Prepare([&document] {
                                    auto destination = std::make_shared<std::u16string>(document.utf16.size(), u'\0');
                                    return [&document, destination] {
                                        std::memcpy(&(*destination)[0], document.utf16.data(), document.Utf16Bytes());
                                        sink = (*destination)[destination->size() / 2];
                                    };
                                }))});
    contenders.push_back({"floor: one pass counting '<'", Timed(options, [&] {
                              std::size_t n = 0;
                              for (char16_t unit : document.utf16) n += unit == u'<';
                              sink = n;
                          })});
    const Rounds rounds = RunRounds(contenders, options.rounds);
    Record(tables.parse, shape, contenders, rounds, megabytes, 0, compared, true);
    for (std::size_t c = 1; c < compared; ++c) {
        for (const Library& library : readers.libraries) {
            if (library.name == contenders[c].name && library.readsUtf8) {
                RecordWithConversion(tables.parse, shape, contenders, rounds, megabytes, c, conversion);
            }
        }
    }
    Record(tables.parse, shape, contenders, rounds, megabytes, compared, contenders.size(), false);
    Summary& summary = tables.summary;
    summary.Put("parse + free / pugixml (UTF-16)", shape, contenders, rounds, "pugixml (UTF-16)", ">= 1.0x");
    summary.Put("parse + free / libxml2", shape, contenders, rounds, "libxml2 (UTF-16)", ">= 3x");
    summary.Put("parse + free / Xerces-C", shape, contenders, rounds, "Xerces-C (UTF-16)", ">= 3x");
    summary.Put("parse + free / RapidXML", shape, contenders, rounds, "RapidXML (UTF-8)", "reach for");
}

// The work on a tree that one library parses in the measurement's child
// (untimed) and that stays alive for all its runs there.
Prepare OnTree(const Library& library, const Document& document, const std::function<void(Tree&)>& work) {
    return [&library, &document, work] {
        std::shared_ptr<Tree> tree(library.parse(document));
        return std::function<void()>([tree, work] { work(*tree); });
    };
}

// The same on rzxml's own tree; the child ends without freeing it.
Prepare OnRzxmlTree(const Document& document, const std::function<void(RZXMLElement*)>& work) {
    return [&document, work] {
        RZXMLElement* root = RzxmlParse(document.utf16);
        return std::function<void()>([root, work] { work(root); });
    };
}

// Write, or deep copy and outline, on trees that stay alive for their runs.
void TreeTables(const Options& options, Shape shape, bool writing, const Readers& readers, SpeedTables& tables) {
    const Document& document = readers.document;
    const double megabytes = document.Utf16Megabytes();
    std::vector<Contender> contenders;
    for (const Library& library : readers.libraries) {
        const std::size_t l = static_cast<std::size_t>(&library - readers.libraries.data());
        if (!readers.usable[l] || (writing ? library.writes.empty() : !library.copies)) continue;
        if (library.key == "pugixml8") continue;  // the same tree as from UTF-16
        if (writing) {
            contenders.push_back({library.name + " to " + library.writes,
                                  Timed(options, OnTree(library, document, [](Tree& tree) { sink = tree.Write(); }))});
        } else {
            contenders.push_back(
                {library.name, Timed(options, OnTree(library, document, [](Tree& tree) { tree.CopyAndFree(); }))});
        }
    }
    const std::size_t compared = contenders.size();
    if (writing) {
        contenders.push_back({"rzxml: its GetSerializedLength alone",
                              Timed(options, OnRzxmlTree(document, [](RZXMLElement* root) {
                                        sink = static_cast<std::size_t>(root->GetSerializedLength());
                                    }))});
        const Rounds rounds = RunRounds(contenders, options.rounds);
        Record(tables.write, shape, contenders, rounds, megabytes, 0, compared, true);
        Record(tables.write, shape, contenders, rounds, megabytes, compared, contenders.size(), false);
        tables.summary.Put("write / pugixml", shape, contenders, rounds, "pugixml (UTF-16) to UTF-16", ">= 1.0x");
    } else {
        Rounds rounds = RunRounds(contenders, options.rounds);
        Record(tables.copy, shape, contenders, rounds, megabytes);
        tables.summary.Put("deep copy / pugixml append_copy", shape, contenders, rounds, "pugixml (UTF-16)", ">= 1.0x");
        contenders = {
            {"rzxml: OutlineLength walk + AppendOutline", Timed(options, OnRzxmlTree(document, [](RZXMLElement* root) {
                                                                    sink = rzxml::detail::Outline(root).size();
                                                                }))}};
        rounds = RunRounds(contenders, options.rounds);
        Record(tables.outline, shape, contenders, rounds, megabytes);
    }
}

class StringWriter : public pugi::xml_writer {
public:
    explicit StringWriter(std::string& text) : text_(text) {}
    void write(const void* data, size_t size) override { text_.append(static_cast<const char*>(data), size); }

private:
    std::string& text_;
};

// What a host that converts documents does, one after another: parse,
// write the tree into a buffer of its own, free the tree, then the buffer.
void HostTable(const Options& options, Shape shape, const Readers& readers, SpeedTables& tables) {
    const Document& document = readers.document;
    std::vector<Contender> contenders{{"rzxml (UTF-16) to UTF-16", Timed(options, [&document] {
                                           RZXMLElement* root = RzxmlParse(document.utf16);
                                           std::vector<char16_t> output(
                                               static_cast<std::size_t>(root->GetSerializedLength()) + 1);
                                           sink = static_cast<std::size_t>(root->ToString(output.data()));
                                           DeleteRZXMLElement(root);
                                       })}};
    for (std::size_t l = 0; l < readers.libraries.size(); ++l) {
        if (readers.libraries[l].key != "pugixml16" || !readers.usable[l]) continue;
        contenders.push_back({"pugixml (UTF-16) to UTF-16", Timed(options, [&document] {
                                  std::string output;
                                  {
                                      pugi::xml_document tree;
                                      tree.load_buffer(document.utf16.data(), document.Utf16Bytes(),
                                                       pugi::parse_default, pugi::encoding_utf16_le);
                                      StringWriter writer(output);
                                      tree.save(writer, PUGIXML_TEXT(""),
                                                pugi::format_raw | pugi::format_no_declaration,
                                                pugi::encoding_utf16_le);
                                  }
                                  sink = output.size();
                              })});
    }
    const Rounds rounds = RunRounds(contenders, options.rounds);
    Record(tables.host, shape, contenders, rounds, document.Utf16Megabytes());
    tables.summary.Put("host loop: parse + write + free / pugixml", shape, contenders, rounds,
                       "pugixml (UTF-16) to UTF-16", ">= 1.0x");
}

}  // namespace

void SpeedSection(const Options& options) {
    std::printf("## Speed, %s heap\n\n", HeapName(options));
    SpeedTables tables;
    // Each shape's parse, write, copy and host tables are pieces of their
    // own (a fresh process each under the untouched heap), and so is removal.
    std::vector<Piece> pieces = EveryShape({"parse", "write", "copy", "host"});
    pieces.push_back({Shape::Attrs, "removal"});
    const auto work = [&](const Piece& piece) {
        std::fprintf(stderr, "speed (%s heap): %s\n", HeapName(options), PieceName(piece).c_str());
        if (piece.part == "removal") {
            RemovalRows(options, tables.removal);
            return;
        }
        const Readers readers(piece.shape, options.megabytes);
        const Document& document = readers.document;
        if (piece.part == "parse") {
            tables.documents.Row(
                {ShapeName(piece.shape), Fixed(document.Utf16Megabytes(), 1),
                 Fixed(static_cast<double>(document.utf8.size()) / 1e6, 1), std::to_string(readers.expected.elements),
                 std::to_string(readers.expected.attributes), readers.differ.empty() ? "none" : readers.differ});
        }
        if (!readers.usable[0]) return;
        if (piece.part == "parse") {
            ParseTables(options, piece.shape, readers, tables);
        } else if (piece.part == "host") {
            HostTable(options, piece.shape, readers, tables);
        } else {
            TreeTables(options, piece.shape, piece.part == "write", readers, tables);
        }
    };
    std::vector<ShapeGrid*> grids;
    for (SpeedGrid* grid : {&tables.parse, &tables.write, &tables.copy, &tables.outline, &tables.host}) {
        grids.push_back(&grid->speed);
        grids.push_back(&grid->faults);
    }
    grids.push_back(&tables.summary.grid);
    RunPieces(options, "speed", pieces, work, grids, {&tables.documents, &tables.removal});

    std::printf(
        "Documents (generated; every reader checked to see the same elements and attributes, with the same names and "
        "values):\n\n");
    tables.documents.Print();
    std::printf("Summary against the targets (medians of per-round ratios; above 1 rzxml is faster):\n\n");
    tables.summary.grid.Print();
    std::printf(
        "Each measurement below runs in a child of a process that holds little more than the document, its warm-up "
        "run included, so no library's leftovers reach another's heap; under each table, the minor page faults of "
        "one run (median over the rounds).\n\n");
    std::printf("Parse into a tree and free it, from the text in memory:\n\n");
    tables.parse.Print();
    std::printf(
        "Write the whole tree into memory (rzxml: GetSerializedLength, then ToString into a buffer of "
        "that size; each peer into its own memory writer):\n\n");
    tables.write.Print();
    std::printf(
        "A host that converts documents one after another: parse, write the tree into a new buffer, free the tree, "
        "then the buffer:\n\n");
    tables.host.Print();
    std::printf("Deep copy of the whole tree, then free the copy:\n\n");
    tables.copy.Print();
    std::printf("Outline of the whole tree (rzxml only):\n\n");
    tables.outline.Print();
    std::printf(
        "Removing the first child of an element with 10,000 children (ns per removal). rzxml's RemoveChild "
        "replaces every later child by a deep copy of it (hosts see the moved children as new objects), "
        "so removing the first copies 9,999 small subtrees; pugixml unlinks one node:\n\n");
    tables.removal.Print();
}

}  // namespace bench
