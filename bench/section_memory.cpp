// Resident memory of each parsed tree, each library in a process of its
// own. The child makes the text first, hands freed memory back to the
// system, and reads its resident size before the parse and again after it
// while the tree is alive: the text is in both figures and drops out, and
// no memory freed earlier can hide the tree's pages.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "document.h"
#include "grid.h"
#include "libraries.h"
#include "pieces.h"
#include "sections.h"
#include "table.h"

namespace bench {
namespace {

constexpr int kRefused = 3;

double ResidentBytes() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr) return 0;
    long size = 0;
    long resident = 0;
    const int read = std::fscanf(file, "%ld %ld", &size, &resident);
    std::fclose(file);
    return read == 2 ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) : 0;
}

struct ChildResult {
    bool ok = false;
    double residentPerMegabyte = 0;
    std::string failure;
};

ChildResult RunChild(const std::string& self, const Library& library, Shape shape, double megabytes) {
    // The default 8 MB stack, whatever this process runs with; exec: the
    // shell gives way to the child, so a crash shows as its signal.
    const std::string command = "ulimit -s 8192; exec '" + self + "' memory-child " + library.key + " " +
                                ShapeName(shape) + " " + Fixed(megabytes, 3);
    ChildResult result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        result.failure = "cannot start";
        return result;
    }
    double perMegabyte = 0;
    const bool read = std::fscanf(pipe, "%lf", &perMegabyte) == 1;
    const int status = pclose(pipe);
    if (WIFSIGNALED(status)) {
        result.failure = "crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) > 128) {
        result.failure = "crashed (signal " + std::to_string(WEXITSTATUS(status) - 128) + ")";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kRefused) {
        result.failure = "refused";
    } else if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.failure = "failed";
    } else {
        result.ok = true;
        result.residentPerMegabyte = perMegabyte;
    }
    return result;
}

}  // namespace

int MemoryChild(const std::string& key, const std::string& shapeName, double megabytes) {
    Shape shape;
    if (!ShapeFromName(shapeName, &shape)) return 2;
    for (const Library& library : AllLibraries()) {
        if (library.key != key) continue;
        const Document document = MakeDocument(shape, megabytes, library.readsUtf8);
        malloc_trim(0);
        const double before = ResidentBytes();
        std::unique_ptr<Tree> tree = library.parse(document);
        if (tree == nullptr) return kRefused;
        const double after = ResidentBytes();
        std::printf("%.6f\n", (after - before) / 1e6 / document.Utf16Megabytes());
        std::fflush(stdout);
        // The tree dies with the process; freeing it would only cost time.
        (void)tree.release();
        std::_Exit(0);
    }
    return 2;
}

void MemorySection(const Options& options) {
    std::printf("## Memory\n\n");
    std::printf(
        "Resident memory of the parsed tree, MB per MB of UTF-16 input: each library in a process of its "
        "own with the default heap and the default 8 MB stack, resident size after the parse (tree alive) "
        "minus before it (text already made). RapidXML's figure holds the copy of the text it parses in "
        "place; pugixml's the UTF-8 buffer its tree points into.\n\n");
    ShapeGrid grid("MB resident per MB of input");
    const std::string self = SelfPath();
    double pugixml[4] = {0, 0, 0, 0};
    double rz[4] = {0, 0, 0, 0};
    for (Shape shape : kShapes) {
        std::fprintf(stderr, "memory: %s\n", ShapeName(shape));
        for (const Library& library : AllLibraries()) {
            if (!library.buildsTree || library.key == "pugixml8") continue;  // pugixml8: the same tree
            const ChildResult result = RunChild(self, library, shape, options.megabytes);
            const std::size_t s = static_cast<std::size_t>(shape);
            if (result.ok && library.key == "rzxml") rz[s] = result.residentPerMegabyte;
            if (result.ok && library.key == "pugixml16") pugixml[s] = result.residentPerMegabyte;
            grid.Put(library.name, shape, result.ok ? Fixed(result.residentPerMegabyte, 2) : result.failure);
        }
    }
    for (Shape shape : kShapes) {
        const std::size_t s = static_cast<std::size_t>(shape);
        grid.Put("rzxml / pugixml (UTF-16)", shape, pugixml[s] > 0 ? Times(rz[s] / pugixml[s]) : "-");
    }
    grid.Extra("target", "rzxml / pugixml (UTF-16)", "<= 1.5x");
    grid.Print();
}

const char* HeapName(const Options& options) {
    switch (options.heap) {
        case Heap::Untouched: return "untouched";
        case Heap::Warm: return "warm";
        case Heap::Default: return "default";
    }
    return "?";
}

bool HeapFromName(const std::string& name, Heap* heap) {
    for (Heap candidate : {Heap::Untouched, Heap::Warm, Heap::Default}) {
        Options options;
        options.heap = candidate;
        if (name == HeapName(options)) {
            *heap = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace bench
