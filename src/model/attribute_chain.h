// Chain operations that only the tag uses.
#ifndef RZXML_MODEL_ATTRIBUTE_CHAIN_H
#define RZXML_MODEL_ATTRIBUTE_CHAIN_H

#include "rzxml.h"

namespace rzxml {

// Called on the head of a chain. True when the head itself has exactly
// this name: then nothing changes, and the caller removes the head (only it
// holds the link to the head). Otherwise removes the first later attribute
// with exactly this name, if any, replacing the attributes after it by
// copies, and answers false.
bool HeadHasNameOrRemoveLater(RZXMLAttribute* head, const WideChar* name);

// Destroys victim and puts a copy of the attributes after it in its place:
// the result is what the link that held victim (the attribute before it,
// or the tag's firstAttribute) must hold now. Without memory for the copy
// the original successors move up instead, so the removal still happens.
RZXMLAttribute* ReplaceAfterRemoval(RZXMLAttribute* victim);

}  // namespace rzxml

#endif
