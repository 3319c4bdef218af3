// The length limits of the library, all from one fact: lengths and
// positions are 32-bit members and arguments of the interface, so nothing
// the library stores, reads or writes may count past INT32_MAX. rzxml/api.hpp
// mirrors the last two for hosts (kMaxTextUnits, kMaxOutputUnits).
#ifndef RZXML_MODEL_LENGTH_LIMITS_H
#define RZXML_MODEL_LENGTH_LIMITS_H

#include <stddef.h>
#include <stdint.h>

namespace rzxml {

// Longest string the model stores: its length must fit a 32-bit member,
// and its length with the terminator as well.
constexpr size_t kMaxUnits = 0x7FFFFFFE;

// The longest stretch of text the readers take: below INT32_MAX by enough
// that no position, look-ahead or reference's ";" can overflow.
constexpr int32_t kMaxReadLength = INT32_MAX - 16;

// The furthest an output cursor ever moves: writers stop there rather than
// overflow a 32-bit position, and measures saturate there.
constexpr int32_t kMaxOutputPosition = INT32_MAX;

}  // namespace rzxml

#endif
