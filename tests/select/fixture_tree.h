// Small fixture trees written as text, built through the model's own
// operations (not the parser):
//   node     := name attrs? body? children?
//   name     := letters and digits; "-" for a tag without a name,
//               "!" for no tag at all
//   attrs    := "[" key "=" value (";" key "=" value)* "]"
//   body     := "{" text "}"
//   children := "(" node ("," node)* ")"
// e.g. "r(a[id=1],b(c,d){text},e)".
#ifndef RZXML_TESTS_SELECT_FIXTURE_TREE_H
#define RZXML_TESTS_SELECT_FIXTURE_TREE_H

#include <memory>

#include "rzxml.h"

namespace rzxml_test {

using TreePtr = std::unique_ptr<RZXMLElement, void (*)(void*)>;

// The root of the tree that the text describes.
TreePtr BuildTree(const char* text);

}  // namespace rzxml_test

#endif
