// Measuring and writing the markup of attributes and start tags, shared
// by the three classes' writing operations. Measures are exact 64-bit
// counts; the public operations saturate them to 32 bits.
#ifndef RZXML_MARKUP_MARKUP_WRITER_H
#define RZXML_MARKUP_MARKUP_WRITER_H

#include <stdint.h>

#include "rzxml.h"

namespace rzxml {

// The units of a string member: 0 when it is missing or its length is
// negative, so measuring and writing agree on such members.
inline int32_t StoredUnits(const WideChar* text, int32_t length) {
    return text == nullptr || length < 0 ? 0 : length;
}

// Measures saturate here, the furthest a write can reach.
int32_t SaturateLength(int64_t length);

// " name='value'" for first and every attribute after it.
int64_t MeasureAttributes(const RZXMLAttribute* first);
void WriteAttributes(const RZXMLAttribute* first, WideChar* output, int32_t* position);

// "<name", the attributes, then "/>" (emptyElement 1) or ">".
int64_t MeasureStartTag(const RZXMLTag& tag);
void WriteStartTag(const RZXMLTag& tag, WideChar* output, int32_t* position);

}  // namespace rzxml

#endif
