// The reader's unit search, eight units at a time where SSE2 is there,
// against the reference it stands for: every length around the line
// size, every start offset, a hit at every place, units that share a byte
// with the wanted ones, and nothing read at or past the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "markup/unit_search.h"

namespace {

using rzxml::FindEitherUnit;
using rzxml::FindEitherUnitReference;

// Units that differ from '<' (0x3C) or '&' (0x26) in one byte only: a
// search that compared bytes, or halved its mask wrongly, would stop there.
constexpr WideChar kNearMisses[] = {0x013C, 0x3C00, 0x3C3C, 0x0026, 0x2600, 0x2626, 0x0000, 0xFFFF};

TEST(UnitSearch, AgreesWithTheReferenceAtEveryPlaceAndLength) {
    for (int32_t length = 0; length <= 40; ++length) {
        for (int32_t from = 0; from <= length && from < 10; ++from) {
            for (int32_t hit = -1; hit < length; ++hit) {
                for (WideChar filler : kNearMisses) {
                    if (filler == u'<' || filler == u'&') continue;
                    // The wanted unit, if any, stands at hit; past the end
                    // stands a '<' the search must not reach.
                    std::vector<WideChar> text(static_cast<size_t>(length) + 1, filler);
                    text[static_cast<size_t>(length)] = u'<';
                    if (hit >= 0) text[static_cast<size_t>(hit)] = hit % 2 == 0 ? u'<' : u'&';
                    const int32_t reference = FindEitherUnitReference(text.data(), from, length, u'<', u'&');
                    ASSERT_EQ(FindEitherUnit(text.data(), from, length, u'<', u'&'), reference)
                        << "length " << length << " from " << from << " hit " << hit << " filler "
                        << static_cast<int>(filler);
                    ASSERT_EQ(reference, hit >= from ? hit : length);
                }
            }
        }
    }
}

TEST(UnitSearch, AgreesWithTheReferenceOnRandomText) {
    std::mt19937 random(17);
    const WideChar alphabet[] = {u'a', u'<', u'&', u'\'', u'"', 0x013C, 0x2600, 0xD83D, 0};
    for (int round = 0; round < 20000; ++round) {
        const int32_t length = static_cast<int32_t>(random() % 70);
        std::vector<WideChar> text(static_cast<size_t>(length) + 1);
        // Mostly one unit, so that stretches without a hit run long.
        for (WideChar& unit : text) unit = random() % 8 == 0 ? alphabet[random() % 9] : u'a';
        const WideChar first = alphabet[random() % 5];
        const WideChar second = alphabet[random() % 5];
        const int32_t from = length == 0 ? 0 : static_cast<int32_t>(random() % static_cast<uint32_t>(length + 1));
        const int32_t end = from + static_cast<int32_t>(random() % static_cast<uint32_t>(length - from + 1));
        ASSERT_EQ(FindEitherUnit(text.data(), from, end, first, second),
                  FindEitherUnitReference(text.data(), from, end, first, second))
            << "round " << round;
    }
}

}  // namespace
