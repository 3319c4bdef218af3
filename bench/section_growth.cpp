// How rzxml's operations grow: each at a tenth of the size and at the full
// size, the two run alternately; ten times the input should take at most
// eleven times the time. pugixml's figures beside them show how much of
// the growth the machine adds (page faults) to a linear algorithm. The
// caches are flushed before every run, so that neither size is timed from
// them.
#include <cstdio>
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

// Times each operation on a tree from a tenth-size document and on one from the full-size
// document, and reports how many times longer the larger takes. Each piece builds both documents
// and their trees first, then turns the chosen operation into closures over them, one pair for
// rzxml and one for pugixml. A pair runs together in rounds and becomes one grid row. The closures
// refer to the trees without owning them, so the trees are freed only after the last round.
volatile std::size_t sink;

enum class Operation { ParseAndFree, Write, CopyAndFree, Outline };

// One document size with everything the closures work on. root is a raw pointer that the piece
// must delete itself, while pugixml's tree frees itself. Closures keep references into this
// object, so it must neither move nor die before the rounds end.
struct Sized {
    Document document;
    RZXMLElement* root = nullptr;
    std::unique_ptr<Tree> pugixml;
    std::vector<char16_t> buffer;
};

// Copies sized.root when called, so the tree must already be parsed. Only ParseAndFree ignores
// that tree and builds a new one from the text on every run.
std::function<void()> RzxmlOperation(Operation operation, Sized& sized) {
    RZXMLElement* root = sized.root;
    switch (operation) {
        case Operation::ParseAndFree: return [&sized] { DeleteRZXMLElement(RzxmlParse(sized.document.utf16)); };
        case Operation::Write:
            return [root, &sized] {
                // The tree does not change between runs, so after the first one this resize finds
                // the size already right and the buffer is reused.
                sized.buffer.resize(static_cast<std::size_t>(root->GetSerializedLength()) + 1);
                sink = static_cast<std::size_t>(root->ToString(sized.buffer.data()));
            };
        case Operation::CopyAndFree: return [root] { DeleteRZXMLElement(CreateRZXMLElement(root)); };
        case Operation::Outline: return [root] { sink = rzxml::detail::Outline(root).size(); };
    }
    return {};
}

std::function<void()> PugixmlOperation(Operation operation, Sized& sized, const Library& pugixml) {
    Tree* tree = sized.pugixml.get();
    switch (operation) {
        case Operation::ParseAndFree: return [&sized, &pugixml] { pugixml.parse(sized.document).reset(); };
        case Operation::Write: return [tree] { sink = tree->Write(); };
        case Operation::CopyAndFree: return [tree] { tree->CopyAndFree(); };
        // An empty function means there is no counterpart to time; the caller then adds no
        // contender.
        case Operation::Outline: return {};
    }
    return {};
}

}  // namespace

void GrowthSection(const Options& options) {
    std::printf("## Growth, %s heap\n\n", HeapName(options));
    ShapeGrid grid("time at full size / time at a tenth");
    // part selects the operation in a piece's name, name labels its row. A new operation needs an
    // entry here and a case in both functions above.
    const struct {
        Operation operation;
        const char* part;
        const char* name;
    } operations[] = {{Operation::ParseAndFree, "parse", "parse + free"},
                      {Operation::Write, "write", "write"},
                      {Operation::CopyAndFree, "copy", "deep copy + free"},
                      {Operation::Outline, "outline", "outline"}};
    std::vector<std::string> parts;
    for (const auto& entry : operations) parts.push_back(entry.part);
    const Library pugixml = PugixmlUtf16Library();
    // One piece per shape and operation: the two sizes of one library's
    // operation alternate, and operations never meet in one heap.
    const auto work = [&](const Piece& piece) {
        std::fprintf(stderr, "growth (%s heap): %s\n", HeapName(options), PieceName(piece).c_str());
        // Index 0 is the tenth and index 1 the full size; with 40 MB asked for, 4 and 40. The
        // ratio below relies on this order.
        Sized sizes[2];
        sizes[0].document = MakeDocument(piece.shape, options.megabytes / 10, false);
        sizes[1].document = MakeDocument(piece.shape, options.megabytes, false);
        for (Sized& sized : sizes) {
            sized.root = RzxmlParse(sized.document.utf16);
            sized.pugixml = pugixml.parse(sized.document);
        }
        for (const auto& entry : operations) {
            if (piece.part != entry.part) continue;
            for (bool isRzxml : {true, false}) {
                std::vector<Contender> contenders;
                for (Sized& sized : sizes) {
                    std::function<void()> op = isRzxml ? RzxmlOperation(entry.operation, sized)
                                                       : PugixmlOperation(entry.operation, sized, pugixml);
                    if (op) contenders.push_back({entry.name, CalibratedFromMemory(op, 0.05, ReturnsPages(options))});
                }
                // Skips the pugixml outline, which has no contenders, since a ratio needs both
                // sizes.
                if (contenders.size() != 2) continue;
                const Rounds rounds = RunRounds(contenders, options.rounds);
                const std::string row = std::string(isRzxml ? "rzxml " : "pugixml ") + entry.name;
                grid.Put(row, piece.shape,
                         Times(rounds.SpeedRatio(0, 1)) + " (" + Significant(rounds.Median(0) * 1e3) + " -> " +
                             Significant(rounds.Median(1) * 1e3) + " ms, " + Fixed(rounds.MedianFaults(0), 0) + " -> " +
                             Fixed(rounds.MedianFaults(1), 0) + " page faults)");
                grid.Extra("target", row, isRzxml ? "<= 11x" : "for reference");
            }
        }
        // The contenders went out of scope with the loop, so no closure still points at these
        // roots.
        for (Sized& sized : sizes) DeleteRZXMLElement(sized.root);
    };
    RunPieces(options, "growth", EveryShape(parts), work, {&grid});
    std::printf(
        "Sizes %s MB and %s MB of UTF-16 (deep: 28 chains, depth grows with the size; wide: the number of "
        "children grows), the processor's caches flushed before every run; each cell gives the median time and "
        "minor page faults of one run at either size:\n\n",
        Fixed(options.megabytes / 10, 1).c_str(), Fixed(options.megabytes, 1).c_str());
    grid.Print();
}

}  // namespace bench
