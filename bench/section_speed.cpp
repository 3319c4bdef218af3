// Speed of every operation, rzxml and each peer that can do it, from the
// same text in memory, in MB/s of the UTF-16 input.
#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document.h"
#include "grid.h"
#include "libraries.h"
#include "pieces.h"
#include "rzxml.hpp"
#include "rzxml_walk.h"
#include "sections.h"
#include "table.h"
#include "timing.h"

namespace bench {
namespace {

constexpr double kMinSeconds = 0.05;  // each measurement lasts at least this
// A library that needs longer than this for one parse would take the run
// past its time budget (Xerces-C grows faster than linearly on long text).
constexpr double kSlowSeconds = 4;

volatile std::size_t sink;  // keeps results the compiler would drop

// Fills one grid from the rounds of one shape: MB/s for contenders from
// first to last, and, when asked, how many times faster rzxml (contender
// 0) is.
void Record(ShapeGrid& grid, Shape shape, const std::vector<Contender>& contenders, const Rounds& rounds,
            double megabytes, std::size_t first, std::size_t last, bool ratios) {
    for (std::size_t c = first; c < last; ++c) {
        std::string text = Significant(megabytes / rounds.Median(c));
        if (c > 0 && ratios) text += " (" + Times(rounds.SpeedRatio(0, c)) + ")";
        grid.Put(contenders[c].name, shape, text);
    }
}
void Record(ShapeGrid& grid, Shape shape, const std::vector<Contender>& contenders, const Rounds& rounds,
            double megabytes) {
    Record(grid, shape, contenders, rounds, megabytes, 0, contenders.size(), true);
}

// A UTF-8 reader with the conversion from the UTF-16 text added, round by
// round: what a host holding UTF-16 pays to use it.
void RecordWithConversion(ShapeGrid& grid, Shape shape, const std::vector<Contender>& contenders, const Rounds& rounds,
                          double megabytes, std::size_t reader, std::size_t conversion) {
    std::vector<double> totals;
    std::vector<double> ratios;
    for (std::size_t r = 0; r < rounds.seconds[0].size(); ++r) {
        const double total = rounds.seconds[reader][r] + rounds.seconds[conversion][r];
        totals.push_back(total);
        ratios.push_back(total / rounds.seconds[0][r]);
    }
    grid.Put(contenders[reader].name + " + conversion", shape,
             Significant(megabytes / Median(totals)) + " (" + Times(Median(ratios)) + ")");
}

// Ratios against one peer, gathered for the summary.
struct Summary {
    ShapeGrid grid{"rzxml speed / peer speed"};
    void Put(const std::string& row, Shape shape, const std::vector<Contender>& contenders, const Rounds& rounds,
             const std::string& peer, const std::string& target) {
        for (std::size_t c = 1; c < contenders.size(); ++c) {
            if (contenders[c].name != peer) continue;
            grid.Put(row, shape, Times(rounds.SpeedRatio(0, c)));
            grid.Extra("target", row, target);
        }
    }
};

std::string RemovalDocument() {
    std::string text = "<r>";
    for (int i = 0; i < 10000; ++i) text += "<c i='" + std::to_string(i) + "'/>";
    return text + "</r>";
}

// Seconds per removal of the first child of an element with 10,000
// children: 100 removals per fresh tree, up to 20 trees, the parse not
// timed.
constexpr int kRemovals = 100;
constexpr int kTrees = 20;

double RzxmlRemovals(const std::u16string& text) {
    double total = 0;
    int count = 0;
    for (int trees = 0; trees < kTrees && total < kMinSeconds; ++trees) {
        RZXMLElement* root = RzxmlParse(text);
        const double start = Now();
        for (int i = 0; i < kRemovals; ++i) root->RemoveChild(0);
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
        document.load_buffer(text.data(), text.size() * 2, pugi::parse_default, pugi::encoding_utf16_le);
        pugi::xml_node root = document.document_element();
        const double start = Now();
        for (int i = 0; i < kRemovals; ++i) root.remove_child(root.first_child());
        total += Now() - start;
        count += kRemovals;
    }
    return total / count;
}

std::vector<std::string> RemovalHeader() { return {"library", "ns per removal", "rzxml speed / peer speed"}; }

void RemovalRows(const Options& options, Table& table) {
    const std::u16string text = rzxml::Utf8ToUtf16(RemovalDocument());
    std::vector<Contender> contenders{{"rzxml RemoveChild(0)", [&] { return RzxmlRemovals(text); }},
                                      {"pugixml remove_child(first_child())", [&] { return PugixmlRemovals(text); }}};
    const Rounds rounds = RunRounds(contenders, options.rounds);
    table.Row({contenders[0].name, Significant(rounds.Median(0) * 1e9), ""});
    table.Row({contenders[1].name, Significant(rounds.Median(1) * 1e9), Times(rounds.SpeedRatio(0, 1))});
}

// Every table of the section, filled piece by piece.
struct SpeedTables {
    Table documents{
        {"shape", "UTF-16 MB", "UTF-8 MB", "elements", "attributes", "readers that differ or are left out"}};
    ShapeGrid parse{"parse + free, MB/s (rzxml speed / its speed)"};
    ShapeGrid write{"write the whole tree, MB/s (rzxml speed / its speed)"};
    ShapeGrid copy{"deep copy + free, MB/s (rzxml speed / its speed)"};
    ShapeGrid outline{"outline, MB/s"};
    Summary summary;
    Table removal{RemovalHeader()};
};

// One shape's document and the libraries that read it as rzxml does.
struct Readers {
    Document document;
    std::vector<Library> libraries = AllLibraries();
    std::vector<bool> usable;
    Counts expected;
    std::string differ;  // which readers are left out, and why

    explicit Readers(Shape shape, double megabytes) : document(MakeDocument(shape, megabytes, true)) {
        // Every reader must see the document rzxml sees; one that refuses
        // it or reads it otherwise is left out of the tables for the shape.
        usable.assign(libraries.size(), false);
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
    }
    void Differs(const std::string& why) { differ += (differ.empty() ? "" : ", ") + why; }
};

using Timed = std::function<Measure(const std::function<void()>&)>;

// Parse and free, with the conversion the UTF-8 readers need and the two
// floors: copying the text and reading every unit once.
void ParseTables(const Options& options, const Timed& timed, Shape shape, const Readers& readers, SpeedTables& tables) {
    const Document& document = readers.document;
    const double megabytes = document.Utf16Megabytes();
    std::vector<Contender> contenders;
    for (std::size_t l = 0; l < readers.libraries.size(); ++l) {
        if (!readers.usable[l]) continue;
        const Library& library = readers.libraries[l];
        contenders.push_back({library.name, timed([&] { library.parse(document).reset(); })});
    }
    const std::size_t compared = contenders.size();
    const std::size_t conversion = contenders.size();
    contenders.push_back(
        {"UTF-16 to UTF-8 conversion (rzxml.hpp)", timed([&] { sink = rzxml::Utf16ToUtf8(document.utf16).size(); })});
    std::u16string destination(document.utf16.size(), u'\0');
    contenders.push_back({"floor: memcpy of the text", timed([&] {
                              std::memcpy(&destination[0], document.utf16.data(), document.Utf16Bytes());
                              sink = destination[destination.size() / 2];
                          })});
    contenders.push_back({"floor: one pass counting '<'", timed([&] {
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

// Write, or deep copy and outline, on trees that stay alive for their rounds.
void TreeTables(const Options& options, const Timed& timed, Shape shape, bool writing, const Readers& readers,
                SpeedTables& tables) {
    const Document& document = readers.document;
    const double megabytes = document.Utf16Megabytes();
    const std::vector<Library>& libraries = readers.libraries;
    std::vector<std::unique_ptr<Tree>> trees(libraries.size());
    for (std::size_t l = 0; l < libraries.size(); ++l) {
        if (!readers.usable[l] || (writing ? libraries[l].writes.empty() : !libraries[l].copies)) continue;
        if (libraries[l].key == "pugixml8") continue;  // the same tree as from UTF-16
        trees[l] = libraries[l].parse(document);
    }
    std::vector<Contender> contenders;
    for (std::size_t l = 0; l < libraries.size(); ++l) {
        Tree* tree = trees[l].get();
        if (tree == nullptr) continue;
        if (writing) {
            contenders.push_back(
                {libraries[l].name + " to " + libraries[l].writes, timed([tree] { sink = tree->Write(); })});
        } else {
            contenders.push_back({libraries[l].name, timed([tree] { tree->CopyAndFree(); })});
        }
    }
    const std::size_t compared = contenders.size();
    RZXMLElement* root = RzxmlParse(document.utf16);
    if (writing) {
        contenders.push_back({"rzxml: its GetSerializedLength alone",
                              timed([root] { sink = static_cast<std::size_t>(root->GetSerializedLength()); })});
        const Rounds rounds = RunRounds(contenders, options.rounds);
        Record(tables.write, shape, contenders, rounds, megabytes, 0, compared, true);
        Record(tables.write, shape, contenders, rounds, megabytes, compared, contenders.size(), false);
        tables.summary.Put("write / pugixml", shape, contenders, rounds, "pugixml (UTF-16) to UTF-16", ">= 1.0x");
    } else {
        Rounds rounds = RunRounds(contenders, options.rounds);
        Record(tables.copy, shape, contenders, rounds, megabytes);
        tables.summary.Put("deep copy / pugixml append_copy", shape, contenders, rounds, "pugixml (UTF-16)", ">= 1.0x");
        trees.clear();
        contenders = {{"rzxml: OutlineLength walk + AppendOutline",
                       timed([root] { sink = rzxml::detail::Outline(root).size(); })}};
        rounds = RunRounds(contenders, options.rounds);
        Record(tables.outline, shape, contenders, rounds, megabytes);
    }
    DeleteRZXMLElement(root);
}

}  // namespace

void SpeedSection(const Options& options) {
    std::printf("## Speed, %s heap\n\n", HeapName(options));
    SpeedTables tables;
    const Timed timed = [&options](const std::function<void()>& op) {
        return Calibrated(op, kMinSeconds, ReturnsPages(options));
    };
    // Each shape's parse, write and copy tables are pieces of their own
    // (a fresh process each under the untouched heap), and so is removal.
    std::vector<Piece> pieces = EveryShape({"parse", "write", "copy"});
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
            ParseTables(options, timed, piece.shape, readers, tables);
        } else {
            TreeTables(options, timed, piece.shape, piece.part == "write", readers, tables);
        }
    };
    RunPieces(options, "speed", pieces, work,
              {&tables.parse, &tables.write, &tables.copy, &tables.outline, &tables.summary.grid},
              {&tables.documents, &tables.removal});

    std::printf(
        "Documents (generated; every reader checked to see the same elements and attributes, with the same names and "
        "values):\n\n");
    tables.documents.Print();
    std::printf("Summary against the targets (medians of per-round ratios; above 1 rzxml is faster):\n\n");
    tables.summary.grid.Print();
    std::printf("Parse into a tree and free it, from the text in memory:\n\n");
    tables.parse.Print();
    std::printf(
        "Write the whole tree into memory (rzxml: GetSerializedLength, then ToString into a buffer of "
        "that size; each peer into its own memory writer):\n\n");
    tables.write.Print();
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
