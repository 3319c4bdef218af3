// The reference writer: the writer as simply as it can be put: its own entity table, one unit at
// a time, over the model's tree walk (which also settles what a tree with
// broken links or stale hints writes). It is the one reference the tests
// and the fuzz targets check the library's writer against, unit for unit
// and position for position.
#ifndef RZXML_TESTS_SUPPORT_PLAIN_WRITER_H
#define RZXML_TESTS_SUPPORT_PLAIN_WRITER_H

#include <stdint.h>

#include <string>

#include "rzxml.h"

namespace rzxml_test {

// The whole markup a subtree must give, and the outline it must append
// (depth counted from the element's real root).
std::u16string ToStringReference(const RZXMLElement* element);
std::u16string OutlineReference(const RZXMLElement* element);

// What GetSerializedLength must give for element, tag and attribute chain:
// the length of that text, saturated at the 32-bit output limit.
int32_t ElementLengthReference(const RZXMLElement* element);
int32_t TagLengthReference(const RZXMLTag* tag);
int32_t AttributesLengthReference(const RZXMLAttribute* first);

// What Serialize must write at output[*position] and leave in *position:
// the text, unit by unit, until the position reaches the output limit.
void WriteElementReference(const RZXMLElement* element, WideChar* output, int32_t* position);
void WriteTagReference(const RZXMLTag* tag, WideChar* output, int32_t* position);
void WriteAttributesReference(const RZXMLAttribute* first, WideChar* output, int32_t* position);

// What AppendOutline must append at the end of the terminated output.
void AppendOutlineReference(const RZXMLElement* element, WideChar* output);

}  // namespace rzxml_test

#endif
