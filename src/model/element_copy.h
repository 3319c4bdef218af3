// The element's deep copy, in two walks over the source. The reference one
// follows the model's WalkTree step for step, climbing back through every
// parent link, and settles what a copy is, also of a tree whose links a
// host has broken. The regular one gives the same copy where every child's
// parent link and index hint agree with the array that holds it: from the
// end of a subtree it goes straight back to the nearest element with
// children still to copy, instead of climbing through every level of the
// source and of the copy between, and it asks for the source's siblings
// ahead of time. Construct::CopyElement takes the regular walk and falls
// back to the reference one when the source turns out not to be regular;
// a build with RZXML_REFERENCE_PATHS has the reference walk alone.
#ifndef RZXML_MODEL_ELEMENT_COPY_H
#define RZXML_MODEL_ELEMENT_COPY_H

#include "page_store.h"
#include "rzxml.h"

namespace rzxml {

// A parentless copy of source's subtree carved from builder; null when
// memory runs out (nothing is left behind). source is not null.
RZXMLElement* CopyTreeReference(const RZXMLElement* source, PageBuilder& builder);

#if !defined(RZXML_REFERENCE_PATHS)
// The same copy when source's subtree is regular. Otherwise null with
// *regular false, and nothing is left behind; memory running out gives
// null with *regular true.
RZXMLElement* CopyRegularTree(const RZXMLElement* source, PageBuilder& builder, bool* regular);
#endif

}  // namespace rzxml

#endif
