// Placeholder until the parser lands.
#include "rzxml.h"

// The arguments go unread, so *position and the object stay as they were.
bool RZXMLAttribute::Parse(const WideChar*, int32_t*, int32_t) { return false; }
bool RZXMLTag::Parse(const WideChar*, int32_t*, int32_t) { return false; }
bool RZXMLElement::Parse(const WideChar*, int32_t*, int32_t) { return false; }
