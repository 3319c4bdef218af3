// rzxml/stream_decode.hpp: a document fed in pieces decodes as
// DecodeDocument decodes it whole, cut at every byte and in pieces of every
// size: the same text, or the same refusal (status, words, byte offset,
// line and column); and a stream is refused once it outgrows its limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rzxml.hpp"
#include "rzxml/stream_decode.hpp"

namespace {

using namespace std::string_literals;
using rzxml::Status;
using rzxml::detail::StreamDecoder;

// Feeds the same documents to StreamDecoder in many divisions and holds each outcome against
// DecodeDocument, which gets the bytes whole. Cases is the shared table, DecodeCutAt plays one
// division and returns a Decoded, and ExpectSame compares the two. One test checks the table's own
// words and places, so that the two decoders cannot simply agree on a wrong answer for those. The
// decoder is driven in a fixed order: Feed for each piece until one is refused, then Finish, then
// failure.
struct Decoded {
    bool ok = false;
    std::u16string text;
    rzxml::Result failure;
};

// Feeds bytes in the pieces that cuts (ascending offsets) make.
Decoded DecodeCutAt(const std::string& bytes, const std::vector<std::size_t>& cuts, std::size_t maxUnits) {
    Decoded decoded;
    StreamDecoder decoder(&decoded.text, maxUnits);
    std::size_t at = 0;
    decoded.ok = true;
    for (std::size_t cut : cuts) {
        if (!decoded.ok) break;
        // The cuts must not descend, or cut - at would wrap round. Two equal cuts give an empty
        // piece.
        decoded.ok = decoder.Feed(std::string_view(bytes).substr(at, cut - at));
        at = cut;
    }
    // The rest after the last cut; with no cuts this is the whole document.
    if (decoded.ok) decoded.ok = decoder.Feed(std::string_view(bytes).substr(at));
    // Finish is where a sequence left open at the end can be told from one still waiting for
    // bytes, as in "<a>" followed by a lone C3.
    if (decoded.ok) decoded.ok = decoder.Finish();
    decoded.failure = decoder.failure();
    return decoded;
}

// The cuts that make pieces of size bytes (the last may be shorter).
std::vector<std::size_t> CutsEvery(std::size_t size, std::size_t total) {
    std::vector<std::size_t> cuts;
    // A size of 3 over 8 bytes cuts at 3 and 6, for pieces of 3, 3 and 2; over 6 bytes it cuts at
    // 3 alone, with no empty piece at the end. The size must not be 0, or the loop would not end.
    for (std::size_t at = size; at < total; at += size) cuts.push_back(at);
    return cuts;
}

// One document and what is expected of it. Line and column count from 1 and are read for refused
// documents alone; rows that decode hold 0.
struct Case {
    const char* name;
    std::string bytes;
    const char* refusal;  // "" for a document that decodes
    std::size_t line;
    std::size_t column;
};

// Built on the first call and shared by the tests. Rows with zero bytes need the s suffix, since a
// plain literal would end at the first zero. Offsets count bytes, the mark included, and columns
// count characters: in surrogate_in_utf8 the bad sequence starts at byte 7, after 3 + 4 bytes, but
// in column 5, after 3 + 1 characters.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"ascii", "<a>x\ny</a>", "", 0, 0},
        {"utf8_mark", "\xEF\xBB\xBF<a>\xC3\xA9</a>", "", 0, 0},
        {"every_length", "<a>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z</a>", "", 0, 0},
        {"declared_utf8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE2\x82\xAC</a>", "", 0, 0},
        {"utf16le_mark", "\xFF\xFE<\0a\0>\0\x3D\xD8\x00\xDE<\0/\0a\0>\0"s, "", 0, 0},
        {"utf16be_mark", "\xFE\xFF\0<\0a\0>\xD8\x3D\xDE\x00\0<\0/\0a\0>"s, "", 0, 0},
        {"utf16_declared_unmarked",
         "<\0?\0x\0m\0l\0 \0e\0n\0c\0o\0d\0i\0n\0g\0=\0'\0U\0T\0F\0-\0001\0006\0'\0?\0>\0<\0a\0/\0>\0"s, "", 0, 0},
        {"latin1", "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9\xFF</a>", "", 0, 0},
        {"bad_lead", "<a>\n\xFF</a>", "invalid UTF-8 at byte offset 4", 2, 1},
        {"stray_continuation", "<a>\x80</a>", "invalid UTF-8 at byte offset 3", 1, 4},
        {"bad_continuation", "<a>\n\xC3\x41</a>", "invalid UTF-8 at byte offset 4", 2, 1},
        {"bad_third_byte", "<a>\xE2\x82\x41</a>", "invalid UTF-8 at byte offset 3", 1, 4},
        {"overlong_two", "<a>\xC0\xAF</a>", "invalid UTF-8 at byte offset 3", 1, 4},
        {"overlong_three", "<a>\xC3\xA9\xE0\x80\x80</a>", "invalid UTF-8 at byte offset 5", 1, 5},
        {"overlong_four", "<a>\xF0\x80\x80\x80</a>", "invalid UTF-8 at byte offset 3", 1, 4},
        {"surrogate_in_utf8", "<a>\xF0\x9F\x98\x80\xED\xA0\x80</a>", "invalid UTF-8 at byte offset 7", 1, 5},
        {"beyond_unicode", "<a>\xF4\x90\x80\x80</a>", "invalid UTF-8 at byte offset 3", 1, 4},
        {"no_such_lead", "<a>\xF5\x80\x80\x80</a>", "invalid UTF-8 at byte offset 3", 1, 4},
        {"cut_at_end_two", "<a>\xC3", "invalid UTF-8 at byte offset 3", 1, 4},
        {"cut_at_end_four", "\xEF\xBB\xBF<a>\xF0\x9F\x98", "invalid UTF-8 at byte offset 6", 1, 4},
        {"nul_in_utf8", "<a>\xC3\xA9\n\0</a>"s, "a NUL character at byte offset 6", 2, 1},
        {"nul_after_lead", "<a>\xE2\0</a>"s, "invalid UTF-8 at byte offset 3", 1, 4},
        {"nul_at_start", "\0"s, "a NUL character at byte offset 0", 1, 1},
        {"lone_high_utf16le",
         "\xFF\xFE<\0\n\0\x00\xD8"
         "a\0"s,
         "invalid UTF-16: a high surrogate without its low half at byte offset 6", 2, 1},
        {"lone_low_utf16be", "\xFE\xFF\0<\xDC\x00"s,
         "invalid UTF-16: a low surrogate without its high half at byte offset 4", 1, 2},
        {"high_at_end_utf16le", "\xFF\xFE<\0\x3D\xD8"s,
         "invalid UTF-16: a high surrogate without its low half at byte offset 4", 1, 2},
        {"high_then_nul_utf16be", "\xFE\xFF\xD8\x3D\0\0"s,
         "invalid UTF-16: a high surrogate without its low half at byte offset 2", 1, 1},
        {"odd_byte_utf16le", "\xFF\xFE<\0a\0>"s, "truncated UTF-16: the last code unit is cut off at byte offset 6", 1,
         3},
        {"odd_byte_after_high", "\xFF\xFE<\0\x3D\xD8\x00"s,
         "truncated UTF-16: the last code unit is cut off at byte offset 6", 1, 2},
        {"nul_in_utf16be", "\xFE\xFF\0<\0\n\0\0"s, "a NUL character at byte offset 6", 2, 1},
        {"windows1252_gap", "<?xml version='1.0' encoding='windows-1252'?>\n\x80\x81",
         "invalid windows-1252 at byte offset 47", 2, 2},
        {"nul_in_ascii", "<?xml version='1.0' encoding='US-ASCII'?><a>\0"s, "a NUL character at byte offset 44", 1, 45},
        {"utf32", "\xFF\xFE\0\0<\0\0\0"s, "UTF-32 is not supported; convert the document to UTF-8 or UTF-16", 1, 1},
        {"utf16_unmarked", "<\0a\0/\0>\0"s,
         "the document looks like UTF-16LE without a byte order mark; add one (FEFF) or convert it to UTF-8", 1, 1},
        {"unknown_name", "<?xml version='1.0' encoding='EBCDIC'?><a/>", "encoding \"EBCDIC\" is not supported", 1, 31},
        {"empty", "", "", 0, 0},
    };
    return cases;
}

// The answer to match is worked out afresh from the whole bytes, not read from the table. A failed
// ASSERT leaves this helper alone, so the caller's loop goes on with its next division.
void ExpectSame(const Case& c, const Decoded& got, const std::string& how) {
    std::u16string expected;
    rzxml::Result error;
    const bool ok = rzxml::DecodeDocument(c.bytes, &expected, &error);
    // Both must agree on success first, because that decides whether the text or the failure is
    // compared.
    ASSERT_EQ(got.ok, ok) << c.name << how << ": " << got.failure.description;
    if (ok) {
        ASSERT_EQ(got.text, expected) << c.name << how;
        return;
    }
    ASSERT_EQ(got.failure.status, error.status) << c.name << how;
    ASSERT_EQ(got.failure.description, error.description) << c.name << how;
    ASSERT_EQ(got.failure.offset, error.offset) << c.name << how;
    ASSERT_EQ(got.failure.line, error.line) << c.name << how;
    ASSERT_EQ(got.failure.column, error.column) << c.name << how;
}

TEST(StreamDecode, TheTableRefusesWhatItSays) {
    for (const Case& c : Cases()) {
        const Decoded whole = DecodeCutAt(c.bytes, {}, rzxml::kMaxTextUnits);
        // An empty refusal marks a document that must decode.
        EXPECT_EQ(whole.ok, c.refusal[0] == '\0') << c.name << ": " << whole.failure.description;
        if (whole.ok) continue;
        EXPECT_EQ(whole.failure.description, c.refusal) << c.name;
        EXPECT_EQ(whole.failure.line, c.line) << c.name;
        EXPECT_EQ(whole.failure.column, c.column) << c.name;
    }
}

TEST(StreamDecode, CutAtEveryByteAsTheWholeDocument) {
    for (const Case& c : Cases()) {
        // Both ends are included: a cut at 0 makes the first piece empty, a cut at the size the
        // last one.
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            ExpectSame(c, DecodeCutAt(c.bytes, {cut}, rzxml::kMaxTextUnits), " cut at " + std::to_string(cut));
        }
    }
}

TEST(StreamDecode, InPiecesOfEverySizeAsTheWholeDocument) {
    for (const Case& c : Cases()) {
        // The largest size makes no cut at all. The empty document has no size to try and is
        // skipped here.
        for (std::size_t size = 1; size <= c.bytes.size(); ++size) {
            ExpectSame(c, DecodeCutAt(c.bytes, CutsEvery(size, c.bytes.size()), rzxml::kMaxTextUnits),
                       " in pieces of " + std::to_string(size));
        }
    }
}

TEST(StreamDecode, EmptyPiecesChangeNothing) {
    for (const Case& c : Cases()) {
        std::vector<std::size_t> cuts;
        // Each offset is cut twice, so every byte arrives alone with an empty piece after it. For
        // two bytes the cuts 0, 0, 1, 1, 2, 2 give two empty pieces, the first byte, an empty one,
        // the second byte and two more empty ones.
        for (std::size_t at = 0; at <= c.bytes.size(); ++at) cuts.insert(cuts.end(), {at, at});
        ExpectSame(c, DecodeCutAt(c.bytes, cuts, rzxml::kMaxTextUnits), " with empty pieces");
    }
}

TEST(StreamDecode, AStreamIsRefusedOnceItsTextOutgrowsTheLimit) {
    struct Limit {
        std::string bytes;
        bool fits;
    };
    // The limit below is 8 units of decoded text, not bytes: "<a>1</a>" has exactly 8 and fits,
    // one more digit makes 9. The byte order mark does not count, so the UTF-16 row with two empty
    // elements fits at 8 units from 18 bytes.
    const std::vector<Limit> limits = {
        {"<a>1</a>", true},
        {"<a>12</a>", false},
        {"<a>\xC3\xA9</a>", true},           // two bytes, one unit
        {"<a>\xF0\x9F\x98\x80</a>", false},  // a pair is two units
        {"\xFE\xFF\0<\0a\0/\0>\0<\0a\0/\0>"s, true},
        {"\xFE\xFF\0<\0a\0/\0>\0<\0a\0/\0>\0 "s, false},
        {"<?xml version='1.0' encoding='ISO-8859-1'?>"s, false},
    };
    for (const Limit& limit : limits) {
        // Every piece size is tried, so the verdict may not depend on how much arrives at once.
        for (std::size_t size = 1; size <= limit.bytes.size(); ++size) {
            const Decoded got = DecodeCutAt(limit.bytes, CutsEvery(size, limit.bytes.size()), 8);
            EXPECT_EQ(got.ok, limit.fits) << limit.bytes << " in pieces of " << size;
            if (limit.fits) continue;
            EXPECT_EQ(got.failure.status, Status::TooLarge) << limit.bytes;
            EXPECT_EQ(got.failure.description, rzxml::detail::TooLargeWords(8)) << limit.bytes;
            EXPECT_EQ(got.failure.offset, rzxml::kNoOffset) << limit.bytes;
            EXPECT_EQ(got.failure.line, 0u) << limit.bytes;
        }
    }
}

TEST(StreamDecode, TellsTheEncodingOnceTheFirstBytesDo) {
    std::u16string text;
    StreamDecoder decoder(&text);
    EXPECT_TRUE(decoder.Feed("\xFE"));
    // FE alone is only half of a byte order mark, so the encoding stays open until the next piece
    // brings FF.
    EXPECT_FALSE(decoder.EncodingKnown());
    EXPECT_TRUE(decoder.Feed("\xFF\0<\0a"s));
    EXPECT_TRUE(decoder.EncodingKnown());
    EXPECT_EQ(decoder.form().encoding, rzxml::Encoding::Utf16BE);
    // The two bytes of the mark are to be skipped, which is why the text at the end starts with
    // "<".
    EXPECT_EQ(decoder.form().skip, 2u);
    EXPECT_TRUE(decoder.Feed("\0/\0>"s));
    EXPECT_TRUE(decoder.Finish());
    EXPECT_EQ(text, u"<a/>");
}

}  // namespace
