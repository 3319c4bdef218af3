// Writing speed: rzxml's GetSerializedLength + ToString against pugixml's
// raw UTF-16 save into memory, and rzxml's AppendOutline, on four shapes of
// about 40 MB of UTF-16 each. Both libraries read the same UTF-16 text and
// run alternately in one process, so the ratio holds on a busy machine.
//
//   write_bench [shape...] [--rounds N] [--scale F] [--file NAME PATH]
//
// --file times a UTF-16LE document from a file (such as one that
// "rzxml_bench generate" writes) under the given name, in place of the
// generated shapes.
// Prints one line per shape: medians in milliseconds (rzxml's write is
// GetSerializedLength + ToString, its measuring part shown too) and the
// ratio of rzxml's write speed to pugixml's (above 1: rzxml is faster).
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rzxml.h"

namespace {

// Appends ASCII markup (and, in the text shape, a few non-ASCII units).
struct Text {
    std::u16string units;
    void Add(const char* ascii) {
        while (*ascii != 0) units.push_back(static_cast<char16_t>(*ascii++));
    }
    void Add(const std::string& ascii) { Add(ascii.c_str()); }
    void Add(char16_t unit) { units.push_back(unit); }
};

// A catalog: items with four attributes, every tenth with a text child.
std::u16string AttrsShape(double scale) {
    const int items = static_cast<int>(300000 * scale);
    Text t;
    t.Add("<catalog>");
    for (int i = 0; i < items; ++i) {
        const std::string n = std::to_string(i);
        t.Add("<item id='i" + n + "' name='Item &amp; number " + n + "' price='" + std::to_string(10 + i % 90) +
              ".50' category='c" + std::to_string(i % 17) + "'");
        if (i % 10 == 0) {
            t.Add("><note>Note &lt;" + n + "&gt; on the item</note></item>");
        } else {
            t.Add("/>");
        }
    }
    t.Add("</catalog>");
    return t.units;
}

// Paragraphs of long body text with references, non-ASCII and
// supplementary characters, and a few inline elements.
std::u16string TextShape(double scale) {
    const int paragraphs = static_cast<int>(40000 * scale);
    static const char* const kWords[] = {"lorem",      "ipsum", "dolor", "sit", "amet",    "consectetur",
                                         "adipiscing", "elit",  "sed",   "do",  "eiusmod", "tempor"};
    Text t;
    t.Add("<book>");
    for (int p = 0; p < paragraphs; ++p) {
        t.Add("<p>");
        for (int w = 0; w < 80; ++w) {
            t.Add(kWords[(p + w * 7) % 12]);
            if (w % 23 == 5) t.Add(" &amp; ");
            if (w % 31 == 7) t.Add(" &lt;q&gt; ");
            if (w % 19 == 3) t.Add(u'\u00E9');
            if (w % 37 == 11) {
                t.Add(u'\xD834');
                t.Add(u'\xDD1E');
            }
            t.Add(" ");
        }
        if (p % 3 == 0) t.Add("<em>stressed words</em>");
        if (p % 5 == 0) t.Add("<a href='#n" + std::to_string(p) + "'>a link</a>");
        t.Add("</p>");
    }
    t.Add("</book>");
    return t.units;
}

// One root with a million small children.
std::u16string WideShape(double scale) {
    const int children = static_cast<int>(1000000 * scale);
    Text t;
    t.Add("<list>");
    for (int i = 0; i < children; ++i) t.Add("<item k='" + std::to_string(i % 1000) + "'>v</item>");
    t.Add("</list>");
    return t.units;
}

// 28 chains of 100,000 nested levels under one root.
std::u16string DeepShape(double scale) {
    const int depth = static_cast<int>(100000 * scale);
    Text t;
    t.Add("<r>");
    for (int c = 0; c < 28; ++c) {
        for (int i = 0; i < depth; ++i) t.Add("<d>");
        for (int i = 0; i < depth; ++i) t.Add("</d>");
    }
    t.Add("</r>");
    return t.units;
}

struct Shape {
    const char* name;
    std::u16string (*make)(double);
};

const Shape kShapes[] = {{"attrs", AttrsShape}, {"text", TextShape}, {"wide", WideShape}, {"deep", DeepShape}};

// Writes into one buffer kept across rounds, as a host reusing its memory would.
struct MemoryWriter : pugi::xml_writer {
    std::vector<char> buffer;
    size_t used = 0;
    void write(const void* data, size_t size) override {
        if (used + size > buffer.size()) buffer.resize((used + size) * 2);
        std::memcpy(buffer.data() + used, data, size);
        used += size;
    }
};

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::u16string ReadUtf16File(const char* path) {
    std::u16string text;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return text;
    char16_t buffer[4096];
    size_t units;
    while ((units = std::fread(buffer, sizeof(char16_t), 4096, file)) > 0) text.append(buffer, units);
    std::fclose(file);
    if (!text.empty() && text[0] == u'\xFEFF') text.erase(0, 1);
    return text;
}

void RunText(const char* name, const std::u16string& text, int rounds) {
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    if (root == nullptr || !root->Parse(text.c_str(), &position, static_cast<int32_t>(text.size()))) {
        std::fprintf(stderr, "%s: rzxml cannot read the shape\n", name);
        std::exit(1);
    }
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size() * sizeof(char16_t), pugi::parse_default, pugi::encoding_utf16_le)) {
        std::fprintf(stderr, "%s: pugixml cannot read the shape\n", name);
        std::exit(1);
    }

    const int32_t length = root->GetSerializedLength();
    std::vector<WideChar> output(static_cast<size_t>(length) + 1);
    // An outline line is at most a depth of 7 digits, the name and a line
    // feed: twice the written length is room enough for these shapes.
    std::vector<WideChar> outline(static_cast<size_t>(length) * 2 + 64);
    MemoryWriter writer;
    writer.buffer.resize(static_cast<size_t>(length) * 4 + 64);

    std::vector<double> rzxmlWrite, rzxmlMeasure, pugiWrite, outlineTime;
    size_t outlineUnits = 0;
    for (int r = 0; r < rounds; ++r) {
        auto start = std::chrono::steady_clock::now();
        const int32_t measured = root->GetSerializedLength();
        rzxmlMeasure.push_back(Milliseconds(start));
        const int32_t written = root->ToString(output.data());
        rzxmlWrite.push_back(Milliseconds(start));
        if (measured != written) {
            std::fprintf(stderr, "%s: measured %d, wrote %d\n", name, measured, written);
            std::exit(1);
        }

        writer.used = 0;
        start = std::chrono::steady_clock::now();
        doc.save(writer, PUGIXML_TEXT(""), pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf16_le);
        pugiWrite.push_back(Milliseconds(start));

        outline[0] = 0;
        start = std::chrono::steady_clock::now();
        root->AppendOutline(outline.data());
        outlineTime.push_back(Milliseconds(start));
        outlineUnits = std::char_traits<char16_t>::length(outline.data());
    }

    const double rz = Median(rzxmlWrite), pg = Median(pugiWrite);
    std::printf("| %-5s | %6.1f MB | %8.2f | %8.2f | %8.2f | %5.2f | %8.2f | %9zu |\n", name,
                static_cast<double>(text.size()) * 2 / 1e6, rz, Median(rzxmlMeasure), pg, pg / rz, Median(outlineTime),
                outlineUnits);
    std::fflush(stdout);
    DeleteRZXMLElement(root);
}

void RunShape(const Shape& shape, int rounds, double scale) { RunText(shape.name, shape.make(scale), rounds); }

}  // namespace

int main(int argc, char** argv) {
    int rounds = 9;
    double scale = 1.0;
    std::vector<const Shape*> chosen;
    std::vector<std::pair<const char*, const char*>> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--file") == 0 && i + 2 < argc) {
            files.emplace_back(argv[i + 1], argv[i + 2]);
            i += 2;
            continue;
        }
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            scale = std::atof(argv[++i]);
        } else {
            for (const Shape& s : kShapes) {
                if (std::strcmp(argv[i], s.name) == 0) chosen.push_back(&s);
            }
        }
    }
    if (chosen.empty() && files.empty()) {
        for (const Shape& s : kShapes) chosen.push_back(&s);
    }
    std::printf(
        "| shape | input | rzxml write ms | of which measuring | pugixml save ms | speed ratio | "
        "outline ms | outline units |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const Shape* s : chosen) RunShape(*s, rounds, scale);
    for (const auto& file : files) {
        const std::u16string text = ReadUtf16File(file.second);
        if (text.empty()) {
            std::fprintf(stderr, "%s: cannot read %s\n", file.first, file.second);
            return 1;
        }
        RunText(file.first, text, rounds);
    }
    return 0;
}
