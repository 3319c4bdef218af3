// Placeholder until the writer lands.
#include "rzxml.h"

int32_t RZXMLAttribute::GetSerializedLength() { return 0; }
void RZXMLAttribute::Serialize(WideChar*, int32_t*) {}
int32_t RZXMLTag::GetSerializedLength() { return 0; }
void RZXMLTag::Serialize(WideChar*, int32_t*) {}
int32_t RZXMLElement::GetSerializedLength() { return 0; }
void RZXMLElement::Serialize(WideChar*, int32_t*) {}
int32_t RZXMLElement::ToString(WideChar* output) {
    output[0] = 0;
    return 0;
}
bool RZXMLElement::AppendOutline(WideChar*) { return true; }
