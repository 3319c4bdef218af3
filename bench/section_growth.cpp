// How rzxml's operations grow: each at a tenth of the size and at the full
// size, the two run alternately; ten times the input should take at most
// eleven times the time.
#include <cstdio>
#include <string>
#include <vector>

#include "document.h"
#include "grid.h"
#include "rzxml.hpp"
#include "rzxml_walk.h"
#include "sections.h"
#include "table.h"
#include "timing.h"

namespace bench {
namespace {

volatile std::size_t sink;

struct Sized {
    Document document;
    RZXMLElement* root = nullptr;
    std::vector<char16_t> buffer;
};

}  // namespace

void GrowthSection(const Options& options) {
    std::printf("## Growth, %s heap\n\n", HeapName(options));
    ShapeGrid grid("rzxml, time at full size / time at a tenth");
    const char* const operations[] = {"parse + free", "write", "deep copy + free", "outline"};
    for (Shape shape : kShapes) {
        std::fprintf(stderr, "growth: %s\n", ShapeName(shape));
        Sized sizes[2];
        sizes[0].document = MakeDocument(shape, options.megabytes / 10, false);
        sizes[1].document = MakeDocument(shape, options.megabytes, false);
        for (const char* operation : operations) {
            // The two sizes of one operation alternate; operations follow
            // one another, so one's leftovers in the heap never meet another.
            std::vector<Contender> contenders;
            for (Sized& sized : sizes) {
                if (sized.root == nullptr) sized.root = RzxmlParse(sized.document.utf16);
                RZXMLElement* root = sized.root;
                const std::string name = operation;
                std::function<void()> op;
                if (name == "parse + free") {
                    op = [&sized] { DeleteRZXMLElement(RzxmlParse(sized.document.utf16)); };
                } else if (name == "write") {
                    op = [root, &sized] {
                        sized.buffer.resize(static_cast<std::size_t>(root->GetSerializedLength()) + 1);
                        sink = static_cast<std::size_t>(root->ToString(sized.buffer.data()));
                    };
                } else if (name == "deep copy + free") {
                    op = [root] { DeleteRZXMLElement(CreateRZXMLElement(root)); };
                } else {
                    op = [root] { sink = rzxml::Outline(root).size(); };
                }
                contenders.push_back({name, Calibrated(op, 0.05)});
            }
            const Rounds rounds = RunRounds(contenders, options.rounds);
            grid.Put(operation, shape,
                     Times(rounds.SpeedRatio(0, 1)) + " (" + Significant(rounds.Median(0) * 1e3) + " -> " +
                         Significant(rounds.Median(1) * 1e3) + " ms)");
            grid.Extra("target", operation, "<= 11x");
        }
        for (Sized& sized : sizes) DeleteRZXMLElement(sized.root);
    }
    std::printf("Sizes %s MB and %s MB of UTF-16 (deep: 28 chains, depth grows with the size; wide: the number of "
                "children grows):\n\n",
                Fixed(options.megabytes / 10, 1).c_str(), Fixed(options.megabytes, 1).c_str());
    grid.Print();
}

}  // namespace bench
