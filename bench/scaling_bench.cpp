// How rzxml's tree walks grow with depth and with width: every operation
// should be linear in the number of elements (Google Benchmark fits the
// complexity and prints it as the BigO row).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "documents.h"
#include "rzxml.h"

namespace {

enum class Shape { Deep, Wide };

std::u16string Document(Shape shape, int n) {
    // Widened to UTF-16, the form rzxml reads.
    return bench::Widen(shape == Shape::Deep ? bench::DeepDocument(n) : bench::WideDocument(n));
}

// The caller frees the root; a refused text aborts the run.
RZXMLElement* Parse(const std::u16string& text) {
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    if (!root->Parse(text.c_str(), &position, static_cast<int32_t>(text.size()))) std::abort();
    return root;
}

// Room for the outline of a tree read from one of the documents above.
size_t OutlineUnits(int n) { return static_cast<size_t>(n + 1) * 16; }

template <Shape shape>
void ParseAndFree(benchmark::State& state) {
    // Built before the loop, so only parsing and freeing are timed.
    std::u16string text = Document(shape, static_cast<int>(state.range(0)));
    for (auto _ : state) DeleteRZXMLElement(Parse(text));
    // Gives the fit its N, the size argument passed to the document maker.
    state.SetComplexityN(state.range(0));
}

template <Shape shape>
void CopyAndFree(benchmark::State& state) {
    // The text is a temporary that ends with this statement, so the tree has to be usable without
    // it.
    RZXMLElement* root = Parse(Document(shape, static_cast<int>(state.range(0))));
    for (auto _ : state) DeleteRZXMLElement(CreateRZXMLElement(root));
    DeleteRZXMLElement(root);
    state.SetComplexityN(state.range(0));
}

template <Shape shape>
void MeasureAndWrite(benchmark::State& state) {
    RZXMLElement* root = Parse(Document(shape, static_cast<int>(state.range(0))));
    std::u16string out;
    for (auto _ : state) {
        // Both the measuring walk and the writing walk are timed; after the first round the string
        // already has its size.
        out.resize(static_cast<size_t>(root->GetSerializedLength()));
        root->ToString(&out[0]);
    }
    DeleteRZXMLElement(root);
    state.SetComplexityN(state.range(0));
}

template <Shape shape>
void Outline(benchmark::State& state) {
    RZXMLElement* root = Parse(Document(shape, static_cast<int>(state.range(0))));
    // For n = 4096 this is 4097 * 16 = 65552 units.
    std::vector<WideChar> out(OutlineUnits(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // AppendOutline adds to the string already there. Without this reset the outlines would
        // accumulate and run past the buffer.
        out[0] = 0;
        root->AppendOutline(out.data());
    }
    DeleteRZXMLElement(root);
    state.SetComplexityN(state.range(0));
}

template <Shape shape>
void SelectRecursive(benchmark::State& state) {
    RZXMLElement* root = Parse(Document(shape, static_cast<int>(state.range(0))));
    RZXMLListElement* list = CreateRZXMLListElement();
    // One list serves all rounds, and no condition string is given.
    for (auto _ : state) list->Select(u"*", root, true, nullptr, nullptr);
    DeleteRZXMLListElement(list);
    DeleteRZXMLElement(root);
    state.SetComplexityN(state.range(0));
}

// Registers both shapes at five sizes: 4096, 16384, 65536, 262144 and 1048576. Complexity()
// without an argument lets the library pick the best-fitting curve. The last line has no semicolon
// because the use supplies it.
#define SCALING(fn)                                                                                   \
    BENCHMARK_TEMPLATE(fn, Shape::Deep)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity()->Unit(benchmark::kMillisecond); \
    BENCHMARK_TEMPLATE(fn, Shape::Wide)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity()->Unit(benchmark::kMillisecond)

SCALING(ParseAndFree);
SCALING(CopyAndFree);
SCALING(MeasureAndWrite);
SCALING(Outline);
SCALING(SelectRecursive);

}  // namespace

BENCHMARK_MAIN();
