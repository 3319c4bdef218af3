// Checks of the writing operations against the written format: the text
// an element must give, worked out here independently and without
// recursion, and the bounds of every write.
#ifndef RZXML_FUZZ_WRITE_CHECK_H
#define RZXML_FUZZ_WRITE_CHECK_H

#include <string>

#include "rzxml.h"

namespace rzxml_fuzz {

// The markup the writer must produce for a subtree.
std::u16string ExpectedText(const RZXMLElement* element);

// The outline the writer must append for a subtree (depth counted from
// the element's real root).
std::u16string ExpectedOutline(const RZXMLElement* element);

// Empty when GetSerializedLength, ToString and Serialize agree with each
// other and with ExpectedText, ToString terminates exactly at the measured
// length of an exactly sized buffer, and Serialize at an offset writes
// nothing outside its span. The written text goes to *written when given.
std::string CheckWriting(RZXMLElement* element, std::u16string* written = nullptr);

// Empty when AppendOutline appends ExpectedOutline after existing text in
// a buffer sized for exactly that, terminated.
std::string CheckOutline(RZXMLElement* element);

}  // namespace rzxml_fuzz

#endif
