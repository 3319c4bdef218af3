// What selection must give, for the forms of pattern and condition whose
// outcome follows from a few plain rules: which elements a Select walks,
// exact and lone-star tag patterns, "attrib." with an exact name or a
// lone star, "body.text='*'", and strings that are no condition at all.
// For everything else the harness relies on relations between calls.
//
// Independent of the library on purpose: it is the reference the select
// target compares with, so it shares none of the library's code or tables
// (not the syntax table of rzxml/syntax.hpp either) and writes each rule
// out again in its own plain terms. A rule changed in the library must be
// changed here by hand.
#ifndef RZXML_FUZZ_SELECT_ORACLE_H
#define RZXML_FUZZ_SELECT_ORACLE_H

#include <string>
#include <vector>

#include "rzxml.h"

namespace rzxml_fuzz {

enum class ConditionForm { Attribute, BodyText, Value, None };

// The leading-keyword classification of a condition (null is None).
ConditionForm ClassifyConditionText(const WideChar* condition);

// The elements a Select over root walks, in visiting order: the direct
// children up to the first one without a tag name (stoppedEarly is then
// set), and with recursive their descendants, each parent's run of
// children ending at its first child without a tag name. A childless root
// gives itself.
std::vector<RZXMLElement*> SelectCandidates(RZXMLElement* root, bool recursive, bool* stoppedEarly);

// A prediction: known is false when the rules here do not settle it.
struct Prediction {
    bool known = false;
    bool passes = false;
};

// Whether a candidate's tag name matches the tag pattern.
Prediction PredictTagMatch(const WideChar* pattern, const WideChar* tagName);

// Whether the element satisfies the condition (the element test alone,
// as for a childless root or in Refine).
Prediction PredictCondition(const WideChar* condition, RZXMLElement* element);

// Whether a walked child is selected: by tag name alone for conditions of
// the Value and None forms, by tag name and the element test otherwise.
Prediction PredictSelected(const WideChar* pattern, const WideChar* condition, RZXMLElement* child);

// Empty when items are in an order the sort key guarantees, given that
// they were added in arrivalOrder: those that lack the sort attribute keep
// their arrival order; with all of them having it, the list is sorted
// (ordinal comparison, "attr DESC" descending); when every item that lacks
// it arrived after every item that has it, the latter are sorted and the
// former at the end.
std::string CheckSortOrder(const std::vector<RZXMLElement*>& items, const WideChar* sortKey,
                           const std::vector<RZXMLElement*>& arrivalOrder);

}  // namespace rzxml_fuzz

#endif
