// Every member of a subtree as one string, for comparing two copies of a
// tree member for member: names, values, body texts and their length
// members, flags, child counts and array capacities, and whether each
// child's parent link and index hint lead back to the array holding it.
#ifndef RZXML_TESTS_MEMBER_DUMP_H
#define RZXML_TESTS_MEMBER_DUMP_H

#include <string>

#include "rzxml.h"

namespace rzxml_test {

// Element by element in array order, without recursion. The root's own
// parent link is marked when it is set, unless rootMayHaveParent (a copy
// already placed in a tree).
std::string DumpMembers(const RZXMLElement* root, bool rootMayHaveParent = false);

}  // namespace rzxml_test

#endif
