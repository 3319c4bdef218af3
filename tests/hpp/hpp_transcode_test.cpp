// The fast UTF-8 <-> UTF-16 loops (transcode.hpp) against the references
// they replace, on every block path the processor offers: the same units,
// the same bytes and, for invalid UTF-8, the same offset. Faults are placed
// around the block edges (16 and 32 bytes), where the fast loops hand over
// to the one-sequence path.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "rzxml.hpp"

namespace {

using rzxml::detail::SimdLevel;

std::vector<SimdLevel> Levels() {
    std::vector<SimdLevel> levels = {SimdLevel::Portable};
    if (rzxml::detail::UsableLevel(SimdLevel::Sse2) == SimdLevel::Sse2) levels.push_back(SimdLevel::Sse2);
    if (rzxml::detail::UsableLevel(SimdLevel::Avx2) == SimdLevel::Avx2) levels.push_back(SimdLevel::Avx2);
    if (rzxml::detail::UsableLevel(SimdLevel::Ssse3) == SimdLevel::Ssse3) levels.push_back(SimdLevel::Ssse3);
    return levels;
}

// Converts bytes on every level, out of place and in place (the bytes in
// the output's own room, 16 bytes beyond its units, as ReadDocument
// places a file), and requires the reference's answer.
void ExpectSameAsReference(const std::string& bytes, const std::string& name) {
    std::u16string reference;
    std::size_t referenceOffset = 0;
    const bool referenceOk = rzxml::detail::Utf8ToUtf16Reference(bytes, &reference, &referenceOffset);
    for (SimdLevel level : Levels()) {
        for (bool inPlace : {false, true}) {
            std::u16string room(bytes.size() + (inPlace ? 8 : 0), u'\0');
            const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data());
            if (inPlace) {
                char* upper = reinterpret_cast<char*>(&room[0]) + bytes.size() + 16;
                std::copy(bytes.begin(), bytes.end(), upper);
                in = reinterpret_cast<const unsigned char*>(upper);
            }
            const rzxml::detail::Utf8Conversion fast =
                rzxml::detail::Utf8ToUtf16Fast(in, bytes.size(), &room[0], level);
            const std::string where =
                name + " level " + std::to_string(static_cast<int>(level)) + (inPlace ? " in place" : "");
            ASSERT_EQ(fast.ok, referenceOk) << where;
            if (referenceOk) {
                ASSERT_EQ(room.substr(0, fast.units), reference) << where;
            } else {
                ASSERT_EQ(fast.errorOffset, referenceOffset) << where;
            }
        }
    }
}

// Every x86-64 build but a portable one converts in SSE2 blocks at least;
// a portable build and other processors have the references alone, so
// every level asked for falls back to them.
TEST(HppTranscode, BlockLoopsAreThereExactlyWhereTheBuildHasThem) {
#if defined(__x86_64__) && !defined(RZXML_PORTABLE)
    EXPECT_EQ(rzxml::detail::UsableLevel(SimdLevel::Sse2), SimdLevel::Sse2);
    EXPECT_NE(rzxml::detail::UsableLevel(SimdLevel::Best), SimdLevel::Portable);
#else
    for (SimdLevel level : {SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Best, SimdLevel::Ssse3}) {
        EXPECT_EQ(rzxml::detail::UsableLevel(level), SimdLevel::Portable) << static_cast<int>(level);
    }
#endif
}

TEST(HppTranscode, InvalidUtf8AtEveryBlockEdgeGivesTheReferenceOffset) {
    const std::vector<std::string> faults = {
        "\x80",              // a continuation byte alone
        "\xC0\xAF",          // overlong
        "\xC3",              // cut off at the end
        "\xC3(",             // a lead without its continuation
        "\xE0\x80\x80",      // overlong three-byte form
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xF0\x9F\x98",      // four-byte form cut off
        "\xF5\x80\x80\x80",  // no such lead
        "\xFF",
    };
    for (const std::string& fault : faults) {
        for (std::size_t at : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 100u}) {
            for (const char* after : {"", "tail after the fault", "\xC3\xA9"}) {
                const std::string bytes = std::string(at, 'a') + fault + after;
                ExpectSameAsReference(bytes, "fault at " + std::to_string(at));
            }
        }
    }
}

// Text of mixed sequences, where the blocks hand over to the one-sequence
// path and back: every mix of one-, two- and three-byte sequences over 8
// characters (the smallest and largest of each kind) after a lead that
// moves it in its block, and the faults of the test above after each such
// mix, so that a block ends on them at every place.
TEST(HppTranscode, MixedBlocksTakeEveryMixOfLengthsAndStopAtEachFault) {
    const char* const kinds[3][2] = {{"a", "\x7F"}, {"\xC2\x80", "\xDF\xBF"}, {"\xE0\xA0\x80", "\xEF\xBF\xBF"}};
    const std::vector<std::string> faults = {"\x80",         "\xC1\xBF",         "\xC3(",
                                             "\xE0\x9F\xBF", "\xED\xA0\x80",     "\xED\x9F",
                                             "\xEE\x80",     "\xF0\x9F\x98\x80", "\xF8\x80"};
    for (unsigned mix = 0; mix < 6561; ++mix) {
        std::string block;
        unsigned rest = mix;
        for (unsigned k = 0; k < 8; ++k, rest /= 3) block += kinds[rest % 3][(mix >> k) & 1u];
        const std::string lead = mix % 2 == 0 ? "\xC3\xA9" : "x\xE2\x82\xAC";
        ExpectSameAsReference(lead + block + "0123456789abcdef", "mix " + std::to_string(mix));
        if (mix % 7 == 0) {
            for (std::size_t cut = 0; cut <= block.size(); cut += 3) {
                const std::string& fault = faults[(mix / 7 + cut) % faults.size()];
                ExpectSameAsReference(lead + block.substr(0, cut) + fault + block,
                                      "mix " + std::to_string(mix) + " cut");
            }
        }
    }
}

TEST(HppTranscode, RandomMixesAgreeWithTheReference) {
    std::mt19937 random(18);
    // Pieces that a document is made of, valid and not.
    const std::vector<std::string> pieces = {"a",
                                             "<item id='7'>",
                                             "0123456789abcdef0123456789abcdef",
                                             "\xC3\xA9",
                                             "\xE2\x82\xAC",
                                             "\xF0\x9F\x98\x80",
                                             "\x80",
                                             "\xED\xBF\xBF",
                                             "\xC3",
                                             std::string(1, '\0'),
                                             "\x7F"};
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const int count = static_cast<int>(random() % 40);
        const bool valid = round % 2 == 0;
        for (int k = 0; k < count; ++k) {
            const std::size_t pick = random() % (valid ? 6 : pieces.size());
            bytes += pieces[pick];
        }
        ExpectSameAsReference(bytes, "round " + std::to_string(round));
    }
}

TEST(HppTranscode, Utf16ToUtf8AgreesWithTheReferenceAcrossBlocksAndPieces) {
    std::mt19937 random(16);
    const std::vector<char16_t> units = {u'a', u'<', 0x7F, 0x80, 0xE9, 0x7FF, 0x800, 0x20AC, 0xFFFF, 0xD83D, 0xDE00, 0};
    const std::size_t piece = rzxml::detail::kUtf8Piece;
    for (std::size_t size : {std::size_t(0), std::size_t(15), std::size_t(16), std::size_t(33), std::size_t(100),
                             piece - 1, piece, piece + 1, 2 * piece + 7}) {
        for (int round = 0; round < 20; ++round) {
            std::u16string text(size, u'x');
            for (char16_t& unit : text) {
                if (random() % 8 == 0) unit = units[random() % units.size()];
            }
            // A pair across the piece edge.
            if (size > piece) text[piece - 1] = 0xD83D, text[piece] = 0xDE00;
            std::string reference;
            rzxml::detail::AppendUtf8Reference(text, &reference);
            std::string fast = "kept";
            rzxml::AppendUtf8(text, &fast);
            ASSERT_EQ(fast, "kept" + reference) << size;
            for (SimdLevel level : Levels()) {
                std::string out(3 * text.size() + 1, '\0');
                out.resize(rzxml::detail::Utf16ToUtf8Fast(text.data(), text.size(), &out[0], level));
                ASSERT_EQ(out, reference) << size << " level " << static_cast<int>(level);
            }
        }
    }
}

// The blocks of one- and two-byte characters: a character from U+0800 up
// (three bytes, a pair, an unpaired half) at each place of a block and
// across its edge, after every mix of ASCII and two-byte units before it,
// ends the block where it stands.
TEST(HppTranscode, Utf16ToUtf8BlocksEndAtEachWiderCharacter) {
    const std::vector<std::u16string> wider = {u"\u0800", u"\u20AC", u"\uFFFF", u"\U0001F600", u"\xD83D", u"\xDE00"};
    for (unsigned mix = 0; mix < 256; mix += 37) {
        std::u16string before;
        for (unsigned k = 0; k < 8; ++k) before += (mix >> k & 1u) != 0 ? u'\u07FF' : u'a';
        for (std::size_t at = 0; at <= 9; ++at) {
            for (const std::u16string& character : wider) {
                const std::u16string text = before.substr(0, at) + character + before + u"\u00E9\u0080tail";
                std::string reference;
                rzxml::detail::AppendUtf8Reference(text, &reference);
                for (SimdLevel level : Levels()) {
                    std::string out(3 * text.size() + 1, '\0');
                    out.resize(rzxml::detail::Utf16ToUtf8Fast(text.data(), text.size(), &out[0], level));
                    ASSERT_EQ(out, reference) << "mix " << mix << " at " << at << " level " << static_cast<int>(level);
                }
            }
        }
    }
}

// The block search for a NUL unit against the reference: a NUL at each
// place of the first blocks and the tail, two of them, none; units whose
// low or high byte alone is 0 are not NUL.
TEST(HppTranscode, FindNulUnitAgreesWithTheReference) {
    for (std::size_t size = 0; size <= 70; ++size) {
        std::u16string text(size, u'\u0100');
        for (std::size_t k = 0; k < size; k += 3) text[k] = k % 2 == 0 ? u'a' : u'\u4E00';
        const std::size_t none = rzxml::detail::FindNulUnit(text.data(), size);
        ASSERT_EQ(none, size) << size;
        for (std::size_t at = 0; at < size; ++at) {
            std::u16string holding = text;
            holding[at] = 0;
            if (at + 5 < size) holding[at + 5] = 0;
            const std::size_t reference = rzxml::detail::FindNulUnitReference(holding.data(), size);
            ASSERT_EQ(reference, at);
            ASSERT_EQ(rzxml::detail::FindNulUnit(holding.data(), size), reference) << size << " at " << at;
        }
    }
}

// UTF-16 to UTF-8 on every level, checked against the reference; the
// output's room is exactly the 3 bytes a unit that callers give, in an
// allocation of its own (so that the address sanitizer sees a store past it).
void ExpectUtf8SameAsReference(const std::u16string& text, const std::string& name) {
    std::string reference;
    rzxml::detail::AppendUtf8Reference(text, &reference);
    for (SimdLevel level : Levels()) {
        std::vector<char> room(3 * text.size());
        const std::size_t length = rzxml::detail::Utf16ToUtf8Fast(text.data(), text.size(), room.data(), level);
        ASSERT_EQ(std::string(room.data(), length), reference) << name << " level " << static_cast<int>(level);
    }
}

// The blocks of characters of up to three bytes: every mix of one-, two- and
// three-byte units over a block of 8 (the smallest and largest of each
// kind), after an offset that moves the block, with the text ending at the
// fewest units the block needs and just short of them.
TEST(HppTranscode, Utf16ToUtf8ThreeByteBlocksTakeEveryMixOfWidths) {
    const char16_t kinds[3][2] = {{u'a', 0x7F}, {0x80, 0x7FF}, {0x800, 0xFFFF}};
    for (unsigned mix = 0; mix < 6561; ++mix) {
        std::u16string block;
        unsigned rest = mix;
        for (unsigned k = 0; k < 8; ++k, rest /= 3) block += kinds[rest % 3][(mix >> k) & 1u];
        for (const char16_t* lead : {u"\u4E00", u"x\u4E00"}) {
            for (const char16_t* tail : {u"", u"\u00E9\u4E00\u20AC", u"abcd"}) {
                ExpectUtf8SameAsReference(lead + block + tail, "mix " + std::to_string(mix));
            }
        }
    }
}

// A surrogate, paired or not, at each place of a block of three-byte units
// ends the block before it (or its half); the text around it is encoded
// as the reference does, whatever the length left.
TEST(HppTranscode, Utf16ToUtf8ThreeByteBlocksStopAtSurrogates) {
    const std::vector<std::u16string> surrogates = {u"\U0001F600", u"\xD83D", u"\xDE00", u"\xDBFF\xDFFF"};
    for (std::size_t length = 1; length <= 20; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const std::u16string& surrogate : surrogates) {
                std::u16string text(length, u'\u20AC');
                text.replace(at, 1, surrogate);
                ExpectUtf8SameAsReference(text, "length " + std::to_string(length) + " at " + std::to_string(at));
            }
        }
    }
}

TEST(HppTranscode, Utf8ToUtf16ReportsInvalidInput) {
    rzxml::Result error;
    EXPECT_EQ(rzxml::Utf8ToUtf16("ok \xC3\xA9", &error), u"ok \u00E9");
    EXPECT_TRUE(error);
    EXPECT_EQ(rzxml::Utf8ToUtf16("bad \xC3", &error), u"");
    EXPECT_EQ(error.status, rzxml::Status::BadEncoding);
    EXPECT_EQ(error.offset, 4u);
    EXPECT_STREQ(error.Description(), "invalid UTF-8 at byte offset 4");
}

}  // namespace
