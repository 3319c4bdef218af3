// rzxml_bench: rzxml against its peers on generated documents. bench/run
// calls it once per section and collects the Markdown it prints.
//
//   rzxml_bench speed|growth|threads|memory [--size MB] [--rounds N] [--heap untouched|warm|default]
//                                          [--piece SHAPE[:PART]]   (one piece alone, printing records)
//   rzxml_bench generate SHAPE MB PREFIX   writes PREFIX.utf16le.xml and PREFIX.utf8.xml
//   rzxml_bench profile SHAPE MB SECONDS untouched|warm|default [parse|copy|write] [--after PEER]
//                                          rzxml's parse + free (or deep copy + free of one parsed tree,
//                                          or GetSerializedLength + ToString of it) in a loop, for a profiler;
//                                          with --after, once PEER has parsed the document and freed its tree
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document.h"
#include "generate.h"
#include "libraries.h"
#include "rzxml_walk.h"
#include "sections.h"
#include "timing.h"

namespace {

int Usage() {
    std::fprintf(
        stderr,
        "usage: rzxml_bench speed|growth|threads|memory|split [--size MB] [--rounds N]\n"
        "                   [--heap untouched|warm|default] [--piece SHAPE[:PART]]\n"
        "       rzxml_bench generate attrs|text|wide|deep MB PREFIX\n"
        "       rzxml_bench profile attrs|text|wide|deep MB SECONDS untouched|warm|default [parse|copy|write]\n"
        "                   [--after PEER]   (pugixml16, pugixml8, rapidxml, tinyxml2, libxml2, xerces, expat)\n");
    return 2;
}

bool WriteFile(const std::string& path, const void* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

int Generate(const std::string& shapeName, double megabytes, const std::string& prefix) {
    bench::Shape shape;
    if (!bench::ShapeFromName(shapeName, &shape)) return Usage();
    const bench::Document document = bench::MakeDocument(shape, megabytes, true);
    if (!WriteFile(prefix + ".utf16le.xml", document.utf16.data(), document.Utf16Bytes()) ||
        !WriteFile(prefix + ".utf8.xml", document.utf8.data(), document.utf8.size())) {
        std::perror(prefix.c_str());
        return 1;
    }
    return 0;
}

// Parse and free (or copy and free, or write) for about the given seconds;
// prints the rounds, MB/s, the page faults per round and what the heap
// holds at the end: in a heap that hands memory back to the system, faults
// are where the time goes. Copy and write work on one tree parsed before
// the clock starts, as the speed section's tables do. With a peer named,
// that peer parses the document once first and its tree is freed, to show
// what its leftovers do to rzxml's rounds.
int Profile(const std::string& shapeName, double megabytes, double seconds, const std::string& operation,
            const std::string& peer) {
    bench::Shape shape;
    if (!bench::ShapeFromName(shapeName, &shape)) return Usage();
    if (operation != "parse" && operation != "copy" && operation != "write") return Usage();
    const bench::Document document = bench::MakeDocument(shape, megabytes, false);
    if (!peer.empty()) {
        bool known = false;
        for (const bench::Library& library : bench::AllLibraries()) {
            if (library.key != peer) continue;
            known = true;
            library.parse(document).reset();
        }
        if (!known) return Usage();
    }
    RZXMLElement* tree = operation == "parse" ? nullptr : bench::RzxmlParse(document.utf16);
    std::vector<char16_t> output;
    std::size_t written = 0;
    const long faults = bench::MinorFaults();
    const double start = bench::Now();
    int rounds = 0;
    do {
        if (operation == "parse") {
            DeleteRZXMLElement(bench::RzxmlParse(document.utf16));
        } else if (operation == "copy") {
            DeleteRZXMLElement(CreateRZXMLElement(tree));
        } else {
            output.resize(static_cast<std::size_t>(tree->GetSerializedLength()) + 1);
            written += static_cast<std::size_t>(tree->ToString(output.data()));
        }
        ++rounds;
    } while (bench::Now() - start < seconds);
    const double elapsed = bench::Now() - start;
    const long faulted = bench::MinorFaults() - faults;
    DeleteRZXMLElement(tree);
    const struct mallinfo2 heap = mallinfo2();
    std::printf(
        "%d rounds (%s) of %.1f MB in %.2f s: %.0f MB/s; %ld page faults a round; heap %zu MB, %zu MB of it "
        "free, %zu MB of that at its top%s\n",
        rounds, operation.c_str(), document.Utf16Megabytes(), elapsed, rounds * document.Utf16Megabytes() / elapsed,
        faulted / rounds, heap.arena >> 20, heap.fordblks >> 20, heap.keepcost >> 20,
        written == 0 && operation == "write" ? "; nothing written" : "");
    return 0;
}

// Several peers recurse once per nesting level, so the sections run with a
// 1 GiB stack (reserved, touched only as used). The stack limit counts
// when a program starts, so the process raises it and starts itself again.
// The work stays on the main thread: glibc gives other threads heaps of
// their own, which hand memory back to the system differently.
bool WithLargeStack(char** argv) {
    constexpr rlim_t kStack = rlim_t{1} << 30;
    rlimit limit;
    if (getrlimit(RLIMIT_STACK, &limit) != 0) return false;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kStack) return true;
    if (std::getenv("RZXML_BENCH_RESTARTED") != nullptr) {
        std::fprintf(stderr, "cannot raise the stack limit to 1 GiB\n");
        return false;
    }
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= kStack ? kStack : limit.rlim_max;
    if (setrlimit(RLIMIT_STACK, &limit) != 0) return false;
    setenv("RZXML_BENCH_RESTARTED", "1", 1);
    execv("/proc/self/exe", argv);
    std::perror("execv");
    return false;
}

// Sets glibc's thresholds for the heap regime.
void SetHeap(bench::Heap heap) {
    if (heap == bench::Heap::Untouched) {
        // A host that sets nothing: glibc moves its thresholds as it likes.
    } else if (heap == bench::Heap::Warm) {
        // The host keeps freed memory: no trimming of the heap top, and
        // blocks up to glibc's largest threshold come from the heap rather
        // than from mmap, so freed pages stay mapped for the next document.
        mallopt(M_TRIM_THRESHOLD, INT_MAX);
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    } else {
        // glibc's own starting thresholds, held there. Left alone, glibc
        // raises both the first time a large mapped block is freed (the
        // making of a document, or any peer's buffer), and the process
        // would turn warm unnoticed: freed pages would no longer go back
        // to the system between documents.
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "generate") return argc == 5 ? Generate(argv[2], std::atof(argv[3]), argv[4]) : Usage();
    if (command == "profile") {
        bench::Heap heap;
        if (argc < 6 || !bench::HeapFromName(argv[5], &heap)) return Usage();
        std::string operation = "parse";
        std::string peer;
        for (int i = 6; i < argc; ++i) {
            const std::string word = argv[i];
            if (word == "--after" && i + 1 < argc) {
                peer = argv[++i];
            } else if (i == 6) {
                operation = word;
            } else {
                return Usage();
            }
        }
        SetHeap(heap);
        return Profile(argv[2], std::atof(argv[3]), std::atof(argv[4]), operation, peer);
    }
    if (command == "memory-child")
        return argc == 5 ? bench::MemoryChild(argv[2], argv[3], std::atof(argv[4])) : Usage();

    bench::Options options;
    for (int i = 2; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) return Usage();
        const std::string value = argv[++i];
        if (flag == "--size") {
            options.megabytes = std::atof(value.c_str());
        } else if (flag == "--rounds") {
            options.rounds = std::atoi(value.c_str());
        } else if (flag == "--heap" && bench::HeapFromName(value, &options.heap)) {
        } else if (flag == "--piece") {
            options.piece = value;
        } else {
            return Usage();
        }
    }
    if (options.megabytes <= 0 || options.rounds <= 0) return Usage();
    SetHeap(options.heap);
    void (*section)(const bench::Options&) = nullptr;
    if (command == "speed") section = bench::SpeedSection;
    if (command == "growth") section = bench::GrowthSection;
    if (command == "threads") section = bench::ThreadsSection;
    if (command == "memory") section = bench::MemorySection;
    if (command == "split") section = bench::SplitSection;
    if (section == nullptr) return Usage();
    if (!WithLargeStack(argv)) return 2;
    section(options);
    return 0;
}
