// The tool's own routines, called directly: the reading of a document's
// bytes. Failure descriptions, conditions and patterns are rzxml.hpp's
// (tests/hpp/hpp_markup_scan_test.cpp, tests/hpp/syntax_check_test.cpp).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document_input.h"

namespace {

using namespace rzxml_tool;

// Feeds bytes to a decoder in pieces of the given sizes (the rest at once).
bool DecodeInPieces(const std::string& bytes, const std::vector<std::size_t>& sizes, std::u16string* text,
                    InputFailure* failure, std::size_t maxUnits = rzxml::kMaxTextUnits) {
    DocumentDecoder decoder(text, maxUnits);
    std::size_t at = 0;
    bool ok = true;
    for (std::size_t size : sizes) {
        if (!ok || at >= bytes.size()) break;
        ok = decoder.Feed(std::string_view(bytes).substr(at, size));
        at += size;
    }
    if (ok && at < bytes.size()) ok = decoder.Feed(std::string_view(bytes).substr(at));
    if (ok) ok = decoder.Finish();
    *failure = decoder.failure();
    return ok;
}

TEST(DocumentDecoder, AgreesWithTheLayersDecoderInAnyPieces) {
    // Whole and cut sequences of every length, NULs, stray bytes, and the
    // starts that tell an encoding.
    const std::vector<std::string> pieces = {
        "a",
        "<",
        "\n",
        std::string(1, '\0'),
        "\xC3\xA9",
        "\xE2\x82\xAC",
        "\xF0\x9F\x98\x80",
        "\xC3",
        "\xE2\x82",
        "\xF0\x9F",
        "\xED\xA0\x80",
        "\xC0\xAF",
        "\xFF",
        "\x80",
        "\xF5\x80\x80\x80",
        "\xE0\x80\x80",
        std::string("\0<", 2),
        std::string("<\0", 2),
        std::string("\0\xD8", 2),
        std::string("\xD8\0", 2),
        std::string("\0\xDC", 2),
        std::string("\x3D\xD8\x00\xDE", 4),
    };
    const std::vector<std::string> starts = {
        "", "", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", std::string("\xFF\xFE\0\0", 4), std::string("\0", 1),
    };
    std::mt19937 random(1224);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes = starts[random() % starts.size()];
        for (std::size_t n = random() % 12; n > 0; --n) bytes += pieces[random() % pieces.size()];
        std::u16string expected;
        rzxml::Result error;
        const bool reference = rzxml::DecodeDocument(bytes, &expected, &error);

        std::u16string whole;
        InputFailure wholeFailure;
        const bool ok = DecodeInPieces(bytes, {}, &whole, &wholeFailure);
        ASSERT_EQ(ok, reference) << round << ": " << error.description << " / " << wholeFailure.message;
        if (ok) {
            ASSERT_EQ(whole, expected) << round;
        } else {
            // Both refuse the first fault, in the same words, at the same
            // place (the tool prints none for a refusal of the whole
            // document, at byte 0).
            ASSERT_EQ(wholeFailure.message, error.description) << round;
            ASSERT_EQ(wholeFailure.byteOffset, error.offset) << round << ": " << wholeFailure.message;
            if (error.offset != 0) {
                ASSERT_TRUE(wholeFailure.where) << round << ": " << error.description;
            }
            if (wholeFailure.where) {
                ASSERT_EQ(wholeFailure.where->line, error.line) << round << ": " << error.description;
                ASSERT_EQ(wholeFailure.where->column, error.column) << round << ": " << error.description;
            }
        }

        std::vector<std::size_t> sizes;
        for (std::size_t n = random() % 6; n > 0; --n) sizes.push_back(random() % 4);
        std::u16string cut;
        InputFailure cutFailure;
        ASSERT_EQ(DecodeInPieces(bytes, sizes, &cut, &cutFailure), ok) << round;
        ASSERT_EQ(cut, whole) << round;
        ASSERT_EQ(cutFailure.message, wholeFailure.message) << round;
    }
}

TEST(DocumentDecoder, AStreamStopsOnceItsTextOutgrowsTheLimit) {
    const std::string tooLarge = "the document is too large: more than 8 UTF-16 units do not fit 32-bit positions";
    struct Case {
        std::string bytes;
        bool fits;
    };
    const std::vector<Case> cases = {
        {"<a>12</a>", false},
        {"<a>1</a>", true},
        {"\xEF\xBB\xBF<a>1</a>", true},
        {"<a>\xF0\x9F\x98\x80</a>", false},  // a pair is two units
        {std::string("\xFF\xFE<\0a\0/\0>\0<\0a\0/\0>\0", 18), true},
        {std::string("\xFF\xFE<\0a\0/\0>\0<\0a\0/\0>\0 \0", 20), false},
    };
    for (const Case& c : cases) {
        std::u16string text;
        InputFailure failure;
        EXPECT_EQ(DecodeInPieces(c.bytes, {1, 1, 1, 1, 1}, &text, &failure, 8), c.fits) << c.bytes;
        if (!c.fits) {
            EXPECT_EQ(failure.message, tooLarge) << c.bytes;
        }
    }
    // A piece far larger than the limit is refused without the text's room
    // growing far past it (as a string's own growth would, doubling).
    for (const std::string& endless : {std::string(1 << 20, 'a'), "\xFE\xFF" + std::string(1 << 20, 'a')}) {
        std::u16string text;
        InputFailure failure;
        EXPECT_FALSE(DecodeInPieces(endless, {}, &text, &failure, 1000));
        EXPECT_EQ(failure.message,
                  "the document is too large: more than 1000 UTF-16 units do not fit 32-bit positions");
        EXPECT_LT(text.capacity(), 1100u);
    }
}

}  // namespace
