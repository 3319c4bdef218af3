// The writer as plainly as it can be put: the model's tree walk, one call
// per piece and one unit at a time through the escaping. The library's
// writer is checked against it, unit for unit and position for position.
#ifndef RZXML_TESTS_MARKUP_PLAIN_WRITER_H
#define RZXML_TESTS_MARKUP_PLAIN_WRITER_H

#include <stdint.h>

#include "rzxml.h"

namespace rzxml_test {

// What GetSerializedLength must give for element, tag and attribute chain.
int32_t PlainElementLength(const RZXMLElement* element);
int32_t PlainTagLength(const RZXMLTag* tag);
int32_t PlainAttributesLength(const RZXMLAttribute* first);

// What Serialize must write at output[*position] and leave in *position.
void PlainWriteElement(const RZXMLElement* element, WideChar* output, int32_t* position);
void PlainWriteTag(const RZXMLTag* tag, WideChar* output, int32_t* position);
void PlainWriteAttributes(const RZXMLAttribute* first, WideChar* output, int32_t* position);

// What AppendOutline must append at the end of the terminated output.
void PlainAppendOutline(const RZXMLElement* element, WideChar* output);

}  // namespace rzxml_test

#endif
