// The walk of Select over a root's children and, when asked, all their
// descendants, in document order and without recursion.
#ifndef RZXML_SELECT_SELECT_WALK_H
#define RZXML_SELECT_SELECT_WALK_H

#include "condition.h"
#include "list_store.h"
#include "match_buffer.h"
#include "pattern.h"
#include "rzxml.h"
#include "sort_order.h"

namespace rzxml {

// One Select call's parsed arguments.
struct SelectQuery {
    const WideChar* tagPattern = nullptr;
    PatternClass tagClass = PatternClass::Invalid;
    const ParsedCondition* condition = nullptr;
    SortKey sortKey;
    bool recursive = false;
};

enum class WalkEnd {
    Finished,
    NamelessChild,  // a direct child of the root without a tag name
    NoMemory,       // a match could not be stored or gathered; the walk stopped there
    Unfinished,     // a walk by the arrays (model/array_walk.h) ended before it was done
};

struct SelectOutcome {
    bool stored = false;  // the outcome of the most recent addition
    WalkEnd end = WalkEnd::Finished;
};

// The tag-name test on the child's tag name, then the condition unless it
// has no patterns.
bool PassesCandidateTest(RZXMLElement* child, const WideChar* tagName, const SelectQuery& query);

// Adds the matching children of root (and, with recursive, descendants) to
// list. A child without a tag name below the top level ends only the walk
// of its own siblings.
SelectOutcome SelectDescendants(RZXMLListElement& list, RZXMLElement* root, const SelectQuery& query);

// The same walk, with the matches appended to matches instead, in the
// order the additions would take them; stored tells whether any was.
SelectOutcome GatherDescendants(MatchBuffer& matches, RZXMLElement* root, const SelectQuery& query);

}  // namespace rzxml

#endif
