// A run that decodes to its own units is stored by a plain copy; every
// other run goes through the decoding loop. Both must give the same string
// for every run, whether carved from pages or made on its own.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "markup/decoded_run.h"
#include "model/page_store.h"
#include "model/storage.h"
#include "support/wide.h"

namespace {

// Pieces that runs are made of: plain text, white space, references that
// decode (to text, to white space, to nothing) and "&"s that are none.
const char16_t* const kPieces[] = {u"a",    u"xyz",    u" ",      u"\t",     u"\n",    u"&amp;",
                                   u"&lt;", u"&#x41;", u"&#x20;", u"&#x0;",  u"& ",    u"&bogus;",
                                   u"&",    u"<",      u"'",      u"\u00e9", u"&quot;"};

std::u16string RandomRun(std::mt19937& random) {
    std::u16string run;
    const int pieces = static_cast<int>(random() % 12);
    for (int i = 0; i < pieces; ++i) run += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
    return run;
}

std::u16string Stored(const WideChar* text, int32_t length) {
    return text == nullptr ? u"(null)" : std::u16string(text, static_cast<size_t>(length));
}

TEST(DecodedRun, PlainCopyAgreesWithTheDecodingLoop) {
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        const std::u16string text = RandomRun(random) + u"<";
        const int32_t end = static_cast<int32_t>(text.size());
        const rzxml::RunExtent run = rzxml::ScanRun(text.c_str(), 0, end, u'<');
        const rzxml::RunReading reading = rzxml::ReadingOf(run, 0);
        for (int carved = 0; carved < 2; ++carved) {
            rzxml::PageBuilder pages;
            rzxml::PageBuilder* builder = carved ? &pages : nullptr;
            WideChar* fast = nullptr;
            int32_t fastLength = 0;
            WideChar* plain = nullptr;
            int32_t plainLength = 0;
            ASSERT_TRUE(rzxml::AppendDecoded(&fast, &fastLength, text.c_str(), 0, run.stop, run.keptUnits,
                                             rzxml::TrailingSpace::Trim, reading, builder));
            ASSERT_TRUE(rzxml::AppendDecoded(&plain, &plainLength, text.c_str(), 0, run.stop, run.keptUnits,
                                             rzxml::TrailingSpace::Trim, rzxml::RunReading::Decode, builder));
            ASSERT_EQ(Stored(fast, fastLength), Stored(plain, plainLength)) << rzxml_test::Narrow(text);
            ASSERT_EQ(fast[fastLength], 0);
            rzxml::FreeString(fast);
            rzxml::FreeString(plain);
        }
    }
}

}  // namespace
