// The reference way a call fills a list, one AddElement per match in arrival
// order, against which the list's own Select and Refine are compared; and
// a snapshot of everything a host can read from a list after a call.
#ifndef RZXML_TESTS_SUPPORT_SELECT_REFERENCE_H
#define RZXML_TESTS_SUPPORT_SELECT_REFERENCE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "rzxml.h"

namespace rzxml_test {

struct ListState {
    bool result = false;
    int32_t count = 0;
    int32_t capacity = 0;
    std::vector<RZXMLElement*> items;

    bool operator==(const ListState& other) const {
        return result == other.result && count == other.count && capacity == other.capacity && items == other.items;
    }
};

ListState Snapshot(const RZXMLListElement* list, bool result);

// A readable account of where two states differ; empty when they agree.
std::string Difference(const ListState& expected, const ListState& actual);

// The elements among candidates, in order, that pass an attribute
// condition, as Refine tests them.
std::vector<RZXMLElement*> Passing(const std::vector<RZXMLElement*>& candidates, const WideChar* condition);

// AddElement for each candidate in order, as long as the array need not
// grow beyond capacityLimit (a negative limit: no limit); the first that
// would need it stops the additions, as a failed growth does. The outcome
// of the last addition made; false when stopped.
bool AddEach(RZXMLListElement* list, const std::vector<RZXMLElement*>& candidates, const WideChar* sortKey,
             bool rejectDuplicates, int32_t capacityLimit = -1);

}  // namespace rzxml_test

#endif
