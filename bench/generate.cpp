/*
 * Builds the benchmark texts in UTF-8 while measuring them in UTF-16 units, so the requested size
 * applies to the UTF-16 form. GenerateUtf8 turns bytes into units and hands them to one builder
 * per shape. Three builders append through a Writer, which counts units as it goes, and stop once
 * the target is reached; the deep one works out its nesting beforehand. Those three each start a
 * fresh Random, so a shape and size give the same text whatever was generated before.
 */
#include "generate.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace bench {
namespace {

// A fixed-seed xorshift, so every run and every machine sees the same text.
class Random {
public:
    // Three shifts mix the 64-bit state and its upper half is returned. The state must never be
    // zero, since shifts and xors of zero stay zero. Adding or dropping a draw anywhere in a
    // builder shifts the draws that follow it.
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<uint32_t>(state_ >> 32);
    }
    // Gives 0 to n - 1, so n must not be zero.
    uint32_t Below(uint32_t n) { return Next() % n; }

private:
    uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

// Words of body text and values: ASCII, Latin, Greek, CJK, and two
// supplementary characters (a surrogate pair each in UTF-16).
const char* const kWords[] = {
    "the",
    "catalog",
    "of",
    "items",
    "caf\xC3\xA9",
    "na\xC3\xAFve",
    "stra\xC3\x9F"
    "e",
    "\xCE\xB1\xCE\xBB\xCF\x86\xCE\xB1",
    "\xE6\x97\xA5\xE6\x9C\xAC",
    "price",
    "and",
    "value",
    "\xF0\x9F\x98\x80",
    "clef \xF0\x9D\x84\x9E",
    "reads",
    "written",
    "tree",
    "with",
    "body",
    "text",
    "for",
    "every",
    "host",
    "\xE2\x82\xAC"
    "5",
    "z\xC3\xBCrich",
    "long",
    "line",
};
// Two entries are written as adjacent literals that join into one string, because a hex escape
// would take the e or the 5 after it as another digit.
constexpr uint32_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// Single characters for the small values of the wide shape.
const char* const kCharacters[] = {"a",     "\xC3\xA9", "\xC3\x9F", "\xCE\xB1", "\xE6\x97\xA5", "\xF0\x9F\x98\x80",
                                   "&amp;", "&#x3B1;"};
constexpr uint32_t kCharacterCount = sizeof(kCharacters) / sizeof(kCharacters[0]);

// References every reader decodes the same way.
const char* const kReferences[] = {"&amp;", "&lt;", "&gt;", "&apos;", "&quot;", "&#xE9;", "&#x20AC;", "&#x3B1;"};
constexpr uint32_t kReferenceCount = sizeof(kReferences) / sizeof(kReferences[0]);

// UTF-16 units that a UTF-8 text takes: one per lead byte, two for a
// four-byte sequence.
std::size_t Utf16Units(const std::string& text, std::size_t from) {
    std::size_t units = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Continuation bytes have the form 10xxxxxx and add nothing. C3 A9 counts one unit, for
        // its lead byte; F0 9F 98 80 counts two, for a surrogate pair.
        if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Appends text and keeps count of the UTF-16 units written so far.
class Writer {
public:
    explicit Writer(std::size_t reserveBytes) { text_.reserve(reserveBytes); }
    void Put(const char* part) {
        const std::size_t from = text_.size();
        text_ += part;
        // Scans just the part added, so the cost of counting grows with the text and not with its
        // square.
        units_ += Utf16Units(text_, from);
    }
    // Needs c_str() to reach the overload above; passing part itself would call this one without
    // end.
    void Put(const std::string& part) { Put(part.c_str()); }
    void Number(uint32_t n) { Put(std::to_string(n)); }
    std::size_t Units() const { return units_; }
    // Moves the text out, so this is the last call to make on a Writer.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
    std::size_t units_ = 0;
};

// Separates words by single spaces. After a word, about one draw in referenceOneIn puts a
// reference directly behind it, without a space; 1 would do so every time, and 0 is not allowed.
void Words(Writer& out, Random& random, uint32_t count, uint32_t referenceOneIn) {
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0) out.Put(" ");
        out.Put(kWords[random.Below(kWordCount)]);
        if (random.Below(referenceOneIn) == 0) out.Put(kReferences[random.Below(kReferenceCount)]);
    }
}

// A catalog of items with four attributes each; every tenth has a text child.
std::string Attrs(std::size_t units) {
    Random random;
    // Characters outside ASCII take more bytes in UTF-8 than units in UTF-16, hence a quarter on
    // top of the unit count.
    Writer out(units + units / 4);
    out.Put("<?xml version=\"1.0\"?>\n<catalog>\n");
    // The size is checked between items, so the text can run past units by the rest of the last
    // item and the closing tag.
    for (uint32_t n = 0; out.Units() < units; ++n) {
        out.Put("<item id='i");
        out.Number(n);
        out.Put("' sku=\"");
        out.Number(random.Below(100000));
        out.Put("\" price='");
        out.Number(random.Below(1000));
        out.Put(".");
        // Starting at 10 keeps the fraction at two digits, 10 to 99.
        out.Number(10 + random.Below(90));
        out.Put("' name='");
        // The words hold no quotes or markup characters and the references are escaped, so they
        // can stand between single quotes.
        Words(out, random, 1 + random.Below(2), 4);
        if (n % 10 == 0) {
            out.Put("'><note>");
            Words(out, random, 4, 3);
            out.Put("</note></item>\n");
        } else {
            out.Put("'/>\n");
        }
    }
    out.Put("</catalog>\n");
    return out.Take();
}

// Sections of paragraphs of long body text with references and a few
// inline elements.
std::string Text(std::size_t units) {
    Random random;
    Writer out(units + units / 4);
    out.Put("<?xml version=\"1.0\"?>\n<article lang='en'>\n");
    for (uint32_t n = 0; out.Units() < units; ++n) {
        // Paragraph 0 opens the first section; 20, 40 and so on close the previous section before
        // opening their own.
        if (n % 20 == 0) {
            if (n > 0) out.Put("</section>\n");
            out.Put("<section><title>");
            Words(out, random, 4, 8);
            out.Put("</title>\n");
        }
        out.Put("<p id='p");
        out.Number(n);
        out.Put("'>");
        // Gives 4 to 7 runs, each of 30 to 59 words followed by an emphasis, a link or a full
        // stop.
        const uint32_t runs = 4 + random.Below(4);
        for (uint32_t r = 0; r < runs; ++r) {
            Words(out, random, 30 + random.Below(30), 12);
            switch (random.Below(3)) {
                case 0:
                    out.Put(" <em>");
                    Words(out, random, 2, 100);
                    out.Put("</em> ");
                    break;
                case 1:
                    out.Put(" <a href='#p");
                    // The bound n + 1 is never zero for the first paragraph, and the link names a
                    // paragraph from 0 to the current one.
                    out.Number(random.Below(n + 1));
                    out.Put("'>");
                    Words(out, random, 3, 100);
                    out.Put("</a> ");
                    break;
                default: out.Put(". ");
            }
        }
        out.Put("</p>\n");
    }
    out.Put("</section>\n</article>\n");
    return out.Take();
}

// One root with many small children.
std::string Wide(std::size_t units) {
    Random random;
    Writer out(units + units / 4);
    out.Put("<list>");
    for (uint32_t n = 0; out.Units() < units; ++n) {
        out.Put("<c i='");
        out.Number(n);
        out.Put("' v='");
        out.Put(kCharacters[random.Below(kCharacterCount)]);
        out.Put("'/>");
    }
    out.Put("</list>");
    return out.Take();
}

// 28 chains of nested elements, as deep as the size allows.
std::string Deep(std::size_t units) {
    constexpr std::size_t kChains = 28;
    constexpr std::size_t kUnitsPerLevel = 7;  // <d></d>
    // Both tags of a level take seven units and 28 chains share the total: 1,000,000 units give
    // 1,000,000 / 196 = 5102 levels. The short text inside each chain comes on top.
    std::size_t levels = units / (kChains * kUnitsPerLevel);
    if (levels == 0) levels = 1;
    std::string text;
    text.reserve(kChains * levels * kUnitsPerLevel + 64);
    text += "<deep>";
    for (std::size_t chain = 0; chain < kChains; ++chain) {
        for (std::size_t i = 0; i < levels; ++i) text += "<d>";
        text += "caf\xC3\xA9 &amp; \xF0\x9F\x98\x80";
        for (std::size_t i = 0; i < levels; ++i) text += "</d>";
    }
    text += "</deep>";
    return text;
}

}  // namespace

const char* ShapeName(Shape shape) {
    switch (shape) {
        case Shape::Attrs: return "attrs";
        case Shape::Text: return "text";
        case Shape::Wide: return "wide";
        case Shape::Deep: return "deep";
    }
    return "?";
}

// Matches exactly, case included, and leaves *shape alone when nothing matches.
bool ShapeFromName(const std::string& name, Shape* shape) {
    for (Shape s : kShapes) {
        if (name == ShapeName(s)) {
            *shape = s;
            return true;
        }
    }
    return false;
}

bool ReadShapeArguments(int argc, char** argv, const char* program, double* megabytes, int* rounds,
                        std::vector<Shape>* shapes) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        Shape shape;
        // A flag in last place has no value, so it falls through to the shape names, matches none
        // and ends in the usage message.
        if (arg == "--size" && i + 1 < argc) {
            *megabytes = std::atof(argv[++i]);
        } else if (arg == "--rounds" && i + 1 < argc) {
            *rounds = std::atoi(argv[++i]);
        } else if (ShapeFromName(arg, &shape)) {
            // Shapes keep the order of the command line, and one named twice is added twice.
            shapes->push_back(shape);
        } else {
            std::fprintf(stderr, "usage: %s [--size MB] [--rounds N] [attrs|text|wide|deep...]\n", program);
            return false;
        }
    }
    return true;
}

std::string GenerateUtf8(Shape shape, std::size_t utf16Bytes) {
    // Two bytes make one unit: 40,000,000 bytes become a target of 20,000,000 units.
    const std::size_t units = utf16Bytes / 2;
    switch (shape) {
        case Shape::Attrs: return Attrs(units);
        case Shape::Text: return Text(units);
        case Shape::Wide: return Wide(units);
        case Shape::Deep: return Deep(units);
    }
    return {};
}

}  // namespace bench
