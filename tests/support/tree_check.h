// Builders and invariant checks for trees in tests.
#ifndef RZXML_TESTS_TREE_CHECK_H
#define RZXML_TESTS_TREE_CHECK_H

#include <string>

#include "rzxml.h"

namespace rzxml_test {

// A new element with a tag named name (null name: a tag without a name).
RZXMLElement* MakeElement(const char16_t* name);
// Appends a new child with a tag named name and returns it.
RZXMLElement* AddChild(RZXMLElement* parent, const char16_t* name);
// A chain of depth elements, each the only child of the one before, named d.
RZXMLElement* MakeDeepChain(int32_t depth);

// Empty when the subtree is sound: every child's parent link points at its
// holder, the array and childCount agree, every length member matches its
// string. Otherwise a description of the first fault. Walks without recursion.
std::string CheckTree(const RZXMLElement* root);

// Empty when the tag's and its chain's lengths match their strings.
std::string CheckTag(const RZXMLTag* tag);

// The subtree as nested text, e.g. "a[x=1](b,c)" with body texts in braces,
// for comparing trees in assertions. Walks without recursion.
std::string Describe(const RZXMLElement* root);

}  // namespace rzxml_test

#endif
