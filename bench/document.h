// A generated document held in memory in both forms, so every library
// reads the same characters from text that is already there.
#ifndef RZXML_BENCH_DOCUMENT_H
#define RZXML_BENCH_DOCUMENT_H

#include <cstddef>
#include <string>

#include "generate.h"

namespace bench {

struct Document {
    Shape shape = Shape::Attrs;
    std::u16string utf16;  // what rzxml, pugixml (UTF-16), libxml2, Xerces-C and Expat read
    std::string utf8;      // what the UTF-8 readers take; empty when not asked for

    std::size_t Utf16Bytes() const { return utf16.size() * sizeof(char16_t); }
    double Utf16Megabytes() const { return static_cast<double>(Utf16Bytes()) / 1e6; }
};

// megabytes counts 10^6 bytes of UTF-16.
Document MakeDocument(Shape shape, double megabytes, bool withUtf8);

}  // namespace bench

#endif
