/*
 * Generates a shape's text as UTF-8, converts it to UTF-16, and keeps the UTF-8 form only on
 * request.
 */
#include "document.h"

#include <cstdio>
#include <cstdlib>

#include "rzxml.hpp"

namespace bench {

Document MakeDocument(Shape shape, double megabytes, bool withUtf8) {
    Document document;
    document.shape = shape;
    // A size of 1.5 asks for 1500000 bytes.
    std::string utf8 = GenerateUtf8(shape, static_cast<std::size_t>(megabytes * 1e6));
    if (!rzxml::Utf8ToUtf16(utf8, &document.utf16)) {
        std::fprintf(stderr, "generated %s document is not UTF-8\n", ShapeName(shape));
        std::exit(2);
    }
    document.utf16.shrink_to_fit();
    if (withUtf8) document.utf8 = std::move(utf8);
    return document;
}

}  // namespace bench
