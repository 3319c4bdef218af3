// The reference decoding of the reference after an "&", that the reader's
// DecodeEntity (markup/text_scan.h) is held to by text_scan_test.cpp and
// the scan fuzz target. It is an oracle only, so it lives here and not in
// the library.
#ifndef RZXML_TESTS_SUPPORT_DECODE_REFERENCE_H
#define RZXML_TESTS_SUPPORT_DECODE_REFERENCE_H

#include <stdint.h>

#include "rzxml.h"

namespace rzxml_test {

// What DecodeEntity gives for text[*position] == '&', the reference way:
// the name gathered up to its ";", then looked up by the syntax table's
// rules (rzxml/syntax.hpp).
void DecodeEntityReference(const WideChar* text, int32_t* position, WideChar* output);

}  // namespace rzxml_test

#endif
