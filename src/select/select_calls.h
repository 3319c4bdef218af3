// Select and Refine with a choice of how the matches reach the list. The
// list's own operations place them all at once; one addition per match, in
// arrival order, is what that must equal, kept callable so that tests and
// fuzzers can compare the two. A build with RZXML_REFERENCE_PATHS compiles
// the batch out and places every match one by one, whatever is asked.
#ifndef RZXML_SELECT_SELECT_CALLS_H
#define RZXML_SELECT_SELECT_CALLS_H

#include "rzxml.h"

namespace rzxml {

enum class Placement {
    Batched,            // gather, then place everything in O(n log n)
    OneByOneReference,  // StoreElement per match as it is found
};

bool RunSelect(RZXMLListElement& list, const WideChar* tagPattern, RZXMLElement* root, bool recursive,
               const WideChar* condition, const WideChar* sortKey, Placement placement);

bool RunRefine(RZXMLListElement& list, RZXMLListElement* sourceList, const WideChar* condition, const WideChar* sortKey,
               Placement placement);

}  // namespace rzxml

#endif
