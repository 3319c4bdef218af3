// Placeholder until the result list lands.
#include <new>
#include <stdlib.h>

#include "model/construct.h"

RZXMLListElement::RZXMLListElement() : count(0), capacity(0), items(nullptr) {}
RZXMLListElement::~RZXMLListElement() { free(items); }
RZXMLListElement* rzxml::detail::Construct::NewList() { return new (std::nothrow) RZXMLListElement(); }
int32_t RZXMLListElement::GetCount() { return count; }
bool RZXMLListElement::AddElement(RZXMLElement*, const WideChar*, bool) { return false; }
bool RZXMLListElement::Clear() { return true; }
RZXMLElement* RZXMLListElement::GetElement(int32_t) { return nullptr; }
bool RZXMLListElement::Select(const WideChar*, RZXMLElement*, bool, const WideChar*, const WideChar*) { return false; }
bool RZXMLListElement::Refine(RZXMLListElement*, const WideChar*, const WideChar*) { return false; }
