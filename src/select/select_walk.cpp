#include "select_walk.h"

#include "model/tree_walk.h"

namespace rzxml {

namespace {

class SelectVisitor {
public:
    SelectVisitor(RZXMLListElement& list, const SelectQuery& query) : list_(list), query_(query) {}

    WalkStep Enter(RZXMLElement* element, int32_t depth) {
        if (depth == 0) return WalkStep::Descend;  // the root is never a candidate here
        const WideChar* tagName = element->GetTagName();
        if (tagName == nullptr) {
            if (depth > 1) return WalkStep::SkipSiblings;
            outcome_.end = WalkEnd::NamelessChild;
            return WalkStep::Stop;
        }
        if (PassesCandidateTest(element, tagName, query_)) {
            StoreOutcome stored = StoreElement(list_, element, query_.sortKey, false);
            if (stored == StoreOutcome::NoMemory) {
                outcome_.end = WalkEnd::NoMemory;
                outcome_.stored = false;
                return WalkStep::Stop;
            }
            outcome_.stored = stored == StoreOutcome::Stored;
        }
        return query_.recursive ? WalkStep::Descend : WalkStep::SkipChildren;
    }

    void Leave(RZXMLElement*, int32_t) {}

    SelectOutcome Outcome() const { return outcome_; }

private:
    RZXMLListElement& list_;
    const SelectQuery& query_;
    SelectOutcome outcome_;
};

}  // namespace

bool PassesCandidateTest(RZXMLElement* child, const WideChar* tagName, const SelectQuery& query) {
    if (!MatchPattern(query.tagPattern, tagName, query.tagClass)) return false;
    const ParsedCondition& condition = *query.condition;
    if (condition.namePattern[0] == 0 && condition.valuePattern[0] == 0) return true;
    return TestElement(child, condition);
}

SelectOutcome SelectDescendants(RZXMLListElement& list, RZXMLElement* root, const SelectQuery& query) {
    SelectVisitor visitor(list, query);
    WalkTree(root, visitor);
    return visitor.Outcome();
}

}  // namespace rzxml
