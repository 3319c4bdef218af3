// Checks of the writing operations as a host calls them: the text against
// the reference writer's (reference_writer.h), the measure against the text, and
// the bounds of every write.
#ifndef RZXML_TESTS_SUPPORT_WRITE_CHECK_H
#define RZXML_TESTS_SUPPORT_WRITE_CHECK_H

#include <string>

#include "rzxml.h"

namespace rzxml_test {

// Empty when GetSerializedLength, ToString and Serialize agree with each
// other and with ToStringReference, ToString terminates exactly at the measured
// length of an exactly sized buffer, and Serialize at an offset writes
// nothing outside its span. The written text goes to *written when given.
std::string CheckWriting(RZXMLElement* element, std::u16string* written = nullptr);

// Empty when AppendOutline appends OutlineReference after existing text in
// a buffer sized for exactly that, terminated.
std::string CheckOutline(RZXMLElement* element);

}  // namespace rzxml_test

#endif
