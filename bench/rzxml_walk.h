// rzxml's parse entry and an iterative walk, shared by the sections that
// use rzxml directly.
#ifndef RZXML_BENCH_RZXML_WALK_H
#define RZXML_BENCH_RZXML_WALK_H

#include <string>

#include "libraries.h"
#include "rzxml.h"

namespace bench {

// The whole text into a new root; null when the parser refused it.
RZXMLElement* RzxmlParse(const std::u16string& text);
// Tagged elements and attributes in the tree in document order, without
// recursion.
Counts RzxmlCount(RZXMLElement* root);

}  // namespace bench

#endif
