// Chain operations that only the tag uses.
#ifndef RZXML_MODEL_ATTRIBUTE_CHAIN_H
#define RZXML_MODEL_ATTRIBUTE_CHAIN_H

#include "rzxml.h"

namespace rzxml {

// Called on the head of a chain. When the head itself has exactly this name,
// reports true and changes nothing (the caller removes the head). Otherwise
// removes the first later attribute with exactly this name, replacing the
// attributes after it by copies, and reports false.
bool RemoveByName(RZXMLAttribute* head, const WideChar* name);

// Destroys victim (the successor of predecessor, or the head when
// predecessor is null) and puts a copy of the attributes after it in its
// place; the new link is returned. Without memory for the copy the
// original successors move up instead, so the removal still happens.
RZXMLAttribute* ReplaceAfterRemoval(RZXMLAttribute* victim);

}  // namespace rzxml

#endif
