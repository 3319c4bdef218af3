// The benchmark documents: four shapes, generated deterministically at a
// requested size, in UTF-8 and in UTF-16LE holding the same characters.
// Every document is well-formed XML that every peer reads to the same
// elements and attributes: references are the five named entities and
// hexadecimal references below U+FFFF (the forms rzxml decodes as the
// peers do), supplementary characters appear literally, and there is no
// CDATA, no DTD and no decimal reference.
#ifndef RZXML_BENCH_GENERATE_H
#define RZXML_BENCH_GENERATE_H

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

enum class Shape { Attrs, Text, Wide, Deep };

constexpr Shape kShapes[] = {Shape::Attrs, Shape::Text, Shape::Wide, Shape::Deep};

const char* ShapeName(Shape shape);
bool ShapeFromName(const std::string& name, Shape* shape);

// The command line of a bench that runs shapes: [--size MB] [--rounds N]
// [shape...], into *megabytes, *rounds and *shapes (left as they are when
// not given). False, after printing the usage with program's name, on
// anything else.
bool ReadShapeArguments(int argc, char** argv, const char* program, double* megabytes, int* rounds,
                        std::vector<Shape>* shapes);

// A document of about utf16Bytes bytes once in UTF-16, as UTF-8.
std::string GenerateUtf8(Shape shape, std::size_t utf16Bytes);

}  // namespace bench

#endif
