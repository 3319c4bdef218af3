// rzxml against the well-known DOM libraries on the same catalog document:
// parse (build and free the tree), write the whole tree back, and select
// the records of one category. Each peer reads its native UTF-8, rzxml
// reads UTF-16.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <pugixml.hpp>
#include <rapidxml/rapidxml.hpp>
#include <rapidxml/rapidxml_print.hpp>
#include <tinyxml2.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "documents.h"
#include "rzxml.h"

namespace {

// The select benchmarks expect one record in three, rounded up: (20000 + 2) / 3 = 6667.
constexpr int kRecords = 20000;

// Built on first use and then kept, so the benchmarks share the same bytes and pointers into them
// stay valid.
const std::string& Utf8() {
    static const std::string text = bench::CatalogDocument(kRecords);
    return text;
}

const std::u16string& Utf16() {
    static const std::u16string text = bench::Widen(Utf8());
    return text;
}

// Counts UTF-8 bytes even for rzxml, which reads the UTF-16 form, so the rates of all libraries
// refer to the same document size. Both factors are widened to 64 bits before multiplying.
void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Utf8().size()));
}

// The caller owns the returned root and frees it with DeleteRZXMLElement. A refused text aborts
// the program, so a failed parse cannot pass for a fast one. The length is in UTF-16 units, not
// bytes.
RZXMLElement* RzxmlParse(const std::u16string& text) {
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    if (!root->Parse(text.c_str(), &position, static_cast<int32_t>(text.size()))) std::abort();
    return root;
}

// ---- parse ----

void Parse_rzxml(benchmark::State& state) {
    for (auto _ : state) {
        RZXMLElement* root = RzxmlParse(Utf16());
        benchmark::DoNotOptimize(root);
        // Inside the loop, so that freeing the tree is part of the measured time.
        DeleteRZXMLElement(root);
    }
    SetBytes(state);
}

void Parse_pugixml(benchmark::State& state) {
    for (auto _ : state) {
        // Declared inside the loop: its destructor frees the tree within the timed round.
        pugi::xml_document doc;
        // load_buffer works on a private copy, so the shared text stays unchanged for the next
        // round.
        if (!doc.load_buffer(Utf8().data(), Utf8().size())) std::abort();
        benchmark::DoNotOptimize(doc.first_child());
    }
    SetBytes(state);
}

void Parse_rapidxml(benchmark::State& state) {
    // One extra byte for the terminating zero, which rapidxml needs to find the end of the text;
    // the copy below takes it from c_str().
    std::vector<char> buffer(Utf8().size() + 1);
    for (auto _ : state) {
        // rapidxml parses in place, so each round needs a fresh copy.
        std::memcpy(buffer.data(), Utf8().c_str(), buffer.size());
        rapidxml::xml_document<> doc;
        // Reports bad input by throwing, hence no result to test here.
        doc.parse<0>(buffer.data());
        benchmark::DoNotOptimize(doc.first_node());
    }
    SetBytes(state);
}

void Parse_tinyxml2(benchmark::State& state) {
    for (auto _ : state) {
        tinyxml2::XMLDocument doc;
        if (doc.Parse(Utf8().data(), Utf8().size()) != tinyxml2::XML_SUCCESS) std::abort();
        benchmark::DoNotOptimize(doc.RootElement());
    }
    SetBytes(state);
}

void Parse_libxml2(benchmark::State& state) {
    for (auto _ : state) {
        // XML_PARSE_NONET forbids network access while parsing. The size is passed as an int, so
        // the text must stay below 2 GiB.
        xmlDocPtr doc = xmlReadMemory(Utf8().data(), static_cast<int>(Utf8().size()), nullptr, nullptr, XML_PARSE_NONET);
        if (doc == nullptr) std::abort();
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    SetBytes(state);
}

void Parse_xerces(benchmark::State& state) {
    // Has to precede the parser's construction.
    xercesc::XMLPlatformUtils::Initialize();
    {
        // The inner block ends the parser's life before Terminate(), after which no Xerces-C
        // object may be used or destroyed.
        xercesc::XercesDOMParser parser;
        parser.setDoNamespaces(false);
        parser.setLoadExternalDTD(false);
        for (auto _ : state) {
            xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(Utf8().data()), Utf8().size(), "bench");
            parser.parse(source);
            benchmark::DoNotOptimize(parser.getDocument());
            // The parser owns the documents it builds. Without this call the trees would pile up
            // until the parser is destroyed, and freeing them would fall outside the timed rounds.
            parser.resetDocumentPool();
        }
    }
    xercesc::XMLPlatformUtils::Terminate();
    SetBytes(state);
}

// Expat builds no tree: a floor for what reading the text costs.
void Parse_expat_sax_only(benchmark::State& state) {
    for (auto _ : state) {
        // An Expat parser handles one document, so a new one is made per round. No handlers are
        // set, so the text is only scanned and checked.
        XML_Parser parser = XML_ParserCreate(nullptr);
        // The final 1 marks this buffer as the last piece, which makes Expat report a document
        // that ends too early.
        if (XML_Parse(parser, Utf8().data(), static_cast<int>(Utf8().size()), 1) != XML_STATUS_OK) std::abort();
        XML_ParserFree(parser);
    }
    SetBytes(state);
}

// ---- write ----

void Write_rzxml(benchmark::State& state) {
    RZXMLElement* root = RzxmlParse(Utf16());
    // Lives outside the loop, so its capacity is reused after the first round.
    std::u16string out;
    for (auto _ : state) {
        // Measuring the length is timed along with the writing, since a caller needs it to size
        // the buffer.
        int32_t length = root->GetSerializedLength();
        out.resize(static_cast<size_t>(length));
        root->ToString(&out[0]);
        benchmark::DoNotOptimize(out.data());
    }
    DeleteRZXMLElement(root);
    SetBytes(state);
}

// pugixml hands over its output in chunks, so write() appends rather than assigns.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

void Write_pugixml(benchmark::State& state) {
    pugi::xml_document doc;
    doc.load_buffer(Utf8().data(), Utf8().size());
    for (auto _ : state) {
        StringWriter writer;
        // format_raw leaves out line breaks and indentation.
        doc.save(writer, "", pugi::format_raw);
        benchmark::DoNotOptimize(writer.out.data());
    }
    SetBytes(state);
}

void Write_rapidxml(benchmark::State& state) {
    // The parsed nodes point into this buffer, so it must outlive doc and must not be resized
    // after the parse.
    std::vector<char> buffer(Utf8().begin(), Utf8().end());
    buffer.push_back(0);
    rapidxml::xml_document<> doc;
    doc.parse<0>(buffer.data());
    for (auto _ : state) {
        std::string out;
        rapidxml::print(std::back_inserter(out), doc, rapidxml::print_no_indenting);
        benchmark::DoNotOptimize(out.data());
    }
    SetBytes(state);
}

void Write_tinyxml2(benchmark::State& state) {
    tinyxml2::XMLDocument doc;
    doc.Parse(Utf8().data(), Utf8().size());
    for (auto _ : state) {
        // A null file sends the output to the printer's own memory, and true selects the compact
        // form without line breaks.
        tinyxml2::XMLPrinter printer(nullptr, true);
        doc.Print(&printer);
        benchmark::DoNotOptimize(printer.CStr());
    }
    SetBytes(state);
}

void Write_libxml2(benchmark::State& state) {
    xmlDocPtr doc = xmlReadMemory(Utf8().data(), static_cast<int>(Utf8().size()), nullptr, nullptr, XML_PARSE_NONET);
    for (auto _ : state) {
        xmlChar* out = nullptr;
        int size = 0;
        // Allocates the output through libxml2, so it has to be released with xmlFree, not free or
        // delete.
        xmlDocDumpMemory(doc, &out, &size);
        benchmark::DoNotOptimize(out);
        xmlFree(out);
    }
    xmlFreeDoc(doc);
    SetBytes(state);
}

// ---- select: every book of one category, anywhere in the tree ----

void Select_rzxml(benchmark::State& state) {
    RZXMLElement* root = RzxmlParse(Utf16());
    RZXMLListElement* list = CreateRZXMLListElement();
    for (auto _ : state) {
        // The list is reused, so the count check below holds from the second round on only if
        // Select replaces the earlier contents.
        list->Select(u"book", root, true, u"attrib.category.value='fiction'", nullptr);
        // A wrong number of matches aborts, so a selection that misses records is not reported as
        // a time.
        if (list->GetCount() != (kRecords + 2) / 3) std::abort();
    }
    DeleteRZXMLListElement(list);
    DeleteRZXMLElement(root);
}

void Select_pugixml(benchmark::State& state) {
    pugi::xml_document doc;
    doc.load_buffer(Utf8().data(), Utf8().size());
    // Compiled once before the loop; the rounds time only its evaluation.
    pugi::xpath_query query("//book[@category='fiction']");
    for (auto _ : state) {
        pugi::xpath_node_set found = query.evaluate_node_set(doc);
        if (found.size() != (kRecords + 2) / 3) std::abort();
    }
}

void Select_tinyxml2(benchmark::State& state) {
    tinyxml2::XMLDocument doc;
    doc.Parse(Utf8().data(), Utf8().size());
    for (auto _ : state) {
        // tinyxml2 has no query language: the hand-written walk a host would write.
        std::vector<const tinyxml2::XMLElement*> found;
        const tinyxml2::XMLElement* catalog = doc.RootElement();
        // Looks only at direct children of the root, unlike the "//book" queries; the count check
        // would catch books placed deeper.
        for (const tinyxml2::XMLElement* e = catalog->FirstChildElement("book"); e; e = e->NextSiblingElement("book")) {
            const char* category = e->Attribute("category");
            // Attribute() returns null when the attribute is absent, which strcmp must not
            // receive.
            if (category != nullptr && std::strcmp(category, "fiction") == 0) found.push_back(e);
        }
        if (found.size() != (kRecords + 2) / 3) std::abort();
    }
}

void Select_libxml2(benchmark::State& state) {
    xmlDocPtr doc = xmlReadMemory(Utf8().data(), static_cast<int>(Utf8().size()), nullptr, nullptr, XML_PARSE_NONET);
    for (auto _ : state) {
        xmlXPathContextPtr context = xmlXPathNewContext(doc);
        // Takes the expression as text, so compiling it is part of each round, as is making the
        // context.
        xmlXPathObjectPtr found =
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>("//book[@category='fiction']"), context);
        if (found->nodesetval->nodeNr != (kRecords + 2) / 3) std::abort();
        // The result refers to nodes of doc, so it is freed while doc still exists.
        xmlXPathFreeObject(found);
        xmlXPathFreeContext(context);
    }
    xmlFreeDoc(doc);
}

}  // namespace

// Registration only; the name given here is what the benchmark filter matches.
BENCHMARK(Parse_rzxml)->Unit(benchmark::kMillisecond);
BENCHMARK(Parse_pugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(Parse_rapidxml)->Unit(benchmark::kMillisecond);
BENCHMARK(Parse_tinyxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(Parse_libxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(Parse_xerces)->Unit(benchmark::kMillisecond);
BENCHMARK(Parse_expat_sax_only)->Unit(benchmark::kMillisecond);
BENCHMARK(Write_rzxml)->Unit(benchmark::kMillisecond);
BENCHMARK(Write_pugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(Write_rapidxml)->Unit(benchmark::kMillisecond);
BENCHMARK(Write_tinyxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(Write_libxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(Select_rzxml)->Unit(benchmark::kMillisecond);
BENCHMARK(Select_pugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(Select_tinyxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(Select_libxml2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
