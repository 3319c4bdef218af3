// Makes clang lay out the four classes and their vtables (a virtual call
// of each), for windows_layouts.sh to compare across the two Windows ABIs.
#include "rzxml.h"

int Probe(RZXMLAttribute* a, RZXMLTag* t, RZXMLElement* e, RZXMLListElement* l) {
    return a->GetSerializedLength() + t->GetSerializedLength() + e->GetSerializedLength() + l->GetCount();
}
