/*
 * Walks the tree below a root and hands the elements that pass the tag and condition tests to a
 * sink, which either inserts them in the list or appends them to a buffer. One visitor template
 * serves both sinks, so both entry points test the same elements in the same order. The visitor
 * records why it stopped, and Walk reads that only after the traversal has returned.
 */
#include "select_walk.h"

#include "model/tree_walk.h"

namespace rzxml {

namespace {

// Takes each match: stores it in the list at once, or gathers it.
// Take answers false when memory ran out, which stops the walk.
class StoreEachMatch {
public:
    StoreEachMatch(RZXMLListElement& list, const SortKey& key) : list_(list), key_(key) {}
    bool Take(RZXMLElement* element) { return run_.Add(list_, element, key_, false); }
    bool LastStored() const { return run_.lastStored; }

private:
    RZXMLListElement& list_;
    const SortKey& key_;
    StoreRun run_;
};

class GatherEachMatch {
public:
    explicit GatherEachMatch(MatchBuffer& matches) : matches_(matches) {}
    bool Take(RZXMLElement* element) { return matches_.Append(element); }
    bool LastStored() const { return matches_.Size() > 0; }  // Select refuses no match

private:
    MatchBuffer& matches_;
};

template <class Sink>
class SelectVisitor {
public:
    SelectVisitor(Sink& sink, const SelectQuery& query) : sink_(sink), query_(query) {}

    WalkStep Enter(RZXMLElement* element, int32_t depth) {
        if (depth == 0) return WalkStep::Descend;  // the root is never a candidate here
        const WideChar* tagName = element->GetTagName();
        if (tagName == nullptr) {
            if (depth > 1) return WalkStep::SkipSiblings;
            // With children a, nameless, b, a match on a stays taken and b is never visited.
            end_ = WalkEnd::NamelessChild;
            return WalkStep::Stop;
        }
        if (PassesCandidateTest(element, tagName, query_) && !sink_.Take(element)) {
            end_ = WalkEnd::NoMemory;
            return WalkStep::Stop;
        }
        // Skipping the children at depth 1 keeps a non-recursive call to the root's direct
        // children.
        return query_.recursive ? WalkStep::Descend : WalkStep::SkipChildren;
    }

    void Leave(RZXMLElement*, int32_t) {}

    SelectOutcome Outcome() const {
        SelectOutcome outcome;
        outcome.end = end_;
        // A buffer that ran out of memory may still hold earlier matches, so its size alone would
        // wrongly report success.
        outcome.stored = end_ != WalkEnd::NoMemory && sink_.LastStored();
        return outcome;
    }

private:
    Sink& sink_;
    const SelectQuery& query_;
    WalkEnd end_ = WalkEnd::Finished;
};

template <class Sink>
SelectOutcome Walk(Sink& sink, RZXMLElement* root, const SelectQuery& query) {
    SelectVisitor<Sink> visitor(sink, query);
    const bool walked = WalkTree(root, visitor);
    SelectOutcome outcome = visitor.Outcome();
    // Only an end the visitor left unset is renamed; NamelessChild and NoMemory must survive,
    // since SelectInto repeats the walk on NoMemory.
    if (!walked && outcome.end == WalkEnd::Finished) outcome.end = WalkEnd::Unfinished;
    return outcome;
}

}  // namespace

bool PassesCandidateTest(RZXMLElement* child, const WideChar* tagName, const SelectQuery& query) {
    if (!MatchPattern(query.tagPattern, tagName, query.tagClass)) return false;
    const ParsedCondition& condition = *query.condition;
    // Without patterns the tag match alone decides, because TestElement passes no element for such
    // a condition.
    if (condition.namePattern[0] == 0 && condition.valuePattern[0] == 0) return true;
    return TestElement(child, condition);
}

SelectOutcome SelectDescendants(RZXMLListElement& list, RZXMLElement* root, const SelectQuery& query) {
    StoreEachMatch sink(list, query.sortKey);
    return Walk(sink, root, query);
}

SelectOutcome GatherDescendants(MatchBuffer& matches, RZXMLElement* root, const SelectQuery& query) {
    GatherEachMatch sink(matches);
    return Walk(sink, root, query);
}

}  // namespace rzxml
