// Files in UTF-8, as a host reads and writes them: rzxml.hpp's LoadFile
// (read, UTF-8 to UTF-16, parse, free) against pugixml's load_file (read,
// parse in place, free), and rzxml.hpp's Element::SaveFile (write the UTF-16 text,
// convert to UTF-8 in pieces, write the file) against pugixml's save_file
// with format_raw (no indentation, as rzxml writes). Both run alternately on
// the same generated document in a file of the system's temporary folder,
// each measurement in a child of this process (isolate.h), so neither keeps
// the other's freed pages; the rows below the two show where rzxml's time
// goes.
//
//   files_bench [--size MB] [--rounds N] [shape...]
//
// MB counts 10^6 bytes of UTF-16 (a document of mostly ASCII is half that in
// UTF-8). Prints a Markdown table: medians in milliseconds, for the two
// comparisons how many times as fast as pugixml rzxml is (above 1: faster),
// and the page faults of one run.
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "generate.h"
#include "isolate.h"
#include "rzxml.hpp"
#include "timing.h"

namespace {

constexpr double kMinSeconds = 0.3;

bool Write(const std::string& path, const std::string& bytes) { return rzxml::WriteFile(path.c_str(), bytes); }

std::string Ms(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds * 1e3);
    return text;
}

std::string Times(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", ratio);
    return text;
}

void RunShape(bench::Shape shape, double megabytes, int rounds, const std::string& folder) {
    const rzxml::Library library = rzxml::Library::Linked();
    const std::string utf8 = bench::GenerateUtf8(shape, static_cast<std::size_t>(megabytes * 1e6));
    const std::string in = folder + "/in-" + bench::ShapeName(shape) + ".xml";
    const std::string outRz = folder + "/out-rzxml.xml";
    const std::filesystem::path outRzPath(outRz);  // made once, outside the timing
    const std::string outPugi = folder + "/out-pugixml.xml";
    if (!Write(in, utf8)) {
        std::fprintf(stderr, "cannot write %s\n", in.c_str());
        std::exit(1);
    }
    rzxml::ParseResult loaded = library.LoadFile(in.c_str());
    pugi::xml_document pugiDocument;
    if (!loaded || !pugiDocument.load_file(in.c_str())) {
        std::fprintf(stderr, "%s: a library does not read the document: %s\n", in.c_str(), loaded.Description());
        std::exit(1);
    }
    RZXMLElement* root = loaded.root.get();
    std::u16string text;
    if (!rzxml::ReadDocument(in.c_str(), &text)) std::exit(1);

    auto measure = [](const std::function<void()>& op) {
        return bench::Isolated([op] { return op; }, kMinSeconds, false);
    };
    const std::vector<bench::Contender> load = {
        {"rzxml.hpp LoadFile", measure([&] { (void)library.LoadFile(in.c_str()); })},
        {"pugixml load_file", measure([&] {
             pugi::xml_document document;
             (void)document.load_file(in.c_str());
         })},
        {"  rzxml: read + UTF-8 to UTF-16 (ReadDocument)", measure([&] {
             std::u16string decoded;
             (void)rzxml::ReadDocument(in.c_str(), &decoded);
         })},
        {"  rzxml: parse + free of that text",
         measure([&] { (void)library.ParseTerminated(text.c_str(), text.size()); })},
    };
    const std::vector<bench::Contender> save = {
        {"rzxml.hpp Element::SaveFile", measure([&] { (void)rzxml::Element(root).SaveFile(outRzPath); })},
        {"pugixml save_file (format_raw)",
         measure([&] { (void)pugiDocument.save_file(outPugi.c_str(), "", pugi::format_raw); })},
        {"  rzxml: ToText (GetSerializedLength + ToString)", measure([&] { (void)rzxml::detail::ToText(root); })},
    };
    const bench::Rounds loadRounds = bench::RunRounds(load, rounds);
    const bench::Rounds saveRounds = bench::RunRounds(save, rounds);
    std::printf(
        "| %s, %.1f MB of UTF-8 | ms | rzxml's speed over pugixml's | page faults per run |\n"
        "|---|---|---|---|\n",
        bench::ShapeName(shape), static_cast<double>(utf8.size()) / 1e6);
    const auto rows = [](const std::vector<bench::Contender>& contenders, const bench::Rounds& measured) {
        for (std::size_t c = 0; c < contenders.size(); ++c) {
            std::printf("| %s | %s | %s | %.0f |\n", contenders[c].name.c_str(), Ms(measured.Median(c)).c_str(),
                        c == 1 ? Times(measured.SpeedRatio(0, 1)).c_str() : "", measured.MedianFaults(c));
        }
    };
    rows(load, loadRounds);
    rows(save, saveRounds);
    std::printf("\n");
    std::filesystem::remove(in);
    std::filesystem::remove(outRz);
    std::filesystem::remove(outPugi);
}

}  // namespace

int main(int argc, char** argv) {
    double megabytes = 40;
    int rounds = 5;
    std::vector<bench::Shape> shapes;
    if (!bench::ReadShapeArguments(argc, argv, "files_bench", &megabytes, &rounds, &shapes)) return 2;
    if (shapes.empty()) shapes = {bench::Shape::Attrs, bench::Shape::Text};
    std::string folder = (std::filesystem::temp_directory_path() / "rzxml-files-bench-XXXXXX").string();
    if (mkdtemp(&folder[0]) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    for (bench::Shape shape : shapes) RunShape(shape, megabytes, rounds, folder);
    std::filesystem::remove_all(folder);
    return 0;
}
