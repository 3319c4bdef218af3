/*
 * Works out from plain string rules which elements a selection walks and keeps, and tests the
 * order of a sorted list. SelectCandidates gives the visiting order, and PredictSelected judges
 * one walked child by joining the tag rule with the condition rule that ClassifyConditionText
 * picks. Either rule may answer "not known", and that answer is carried through unless the other
 * rule already rejects the child. CheckSortOrder stands apart and returns a fault text, empty when
 * it has no objection. Nothing is kept between calls, and the element pointers handed back still
 * belong to the tree.
 */
#include "select_oracle.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace rzxml_fuzz {

namespace {

// Null and "" both become empty here, so a caller that must tell them apart tests for null first.
std::u16string Units(const WideChar* s) { return s == nullptr ? std::u16string() : std::u16string(s); }

bool StartsWith(const std::u16string& s, const char16_t* prefix) {
    // compare cuts the range at the end of s, so a text shorter than the prefix simply fails to
    // match.
    return s.compare(0, std::char_traits<char16_t>::length(prefix), prefix) == 0;
}

bool IsOperatorStart(char16_t c) { return c == u'=' || c == u'<' || c == u'>'; }

bool HasAny(const std::u16string& s, const char16_t* units) { return s.find_first_of(units) != std::u16string::npos; }

}  // namespace

// A keyword with nothing after it is no condition: "attrib." has 7 units and gives None, so an
// Attribute form has at least one unit of name. "value=1" is Value, while "valuex" is None at
// once.
ConditionForm ClassifyConditionText(const WideChar* condition) {
    if (condition == nullptr) return ConditionForm::None;
    std::u16string c = Units(condition);
    if (c.size() > 5 && StartsWith(c, u"value")) {
        return IsOperatorStart(c[5]) ? ConditionForm::Value : ConditionForm::None;
    }
    if (c.size() <= 7) return ConditionForm::None;
    if (c.size() > 9 && StartsWith(c, u"body.text")) {
        return IsOperatorStart(c[9]) ? ConditionForm::BodyText : ConditionForm::None;
    }
    if (StartsWith(c, u"attrib.")) return ConditionForm::Attribute;
    return ConditionForm::None;
}

std::vector<RZXMLElement*> SelectCandidates(RZXMLElement* root, bool recursive, bool* stoppedEarly) {
    *stoppedEarly = false;
    std::vector<RZXMLElement*> out;
    if (root->childCount == 0) {
        out.push_back(root);
        return out;
    }
    for (int32_t i = 0; i < root->childCount; ++i) {
        RZXMLElement* child = root->children[i];
        if (child->GetTagName() == nullptr) {
            *stoppedEarly = true;
            // An unnamed direct child ends the whole walk, and only this case sets stoppedEarly;
            // an unnamed descendant ends just its parent's run.
            return out;
        }
        out.push_back(child);
        if (!recursive) continue;
        // Each entry pairs an element with the index of its next child, giving parents before
        // children without recursion: A(A1, A2), B is visited as A, A1, A2, B.
        std::vector<std::pair<RZXMLElement*, int32_t>> stack{{child, 0}};
        while (!stack.empty()) {
            auto& top = stack.back();
            if (top.second >= top.first->childCount) {
                stack.pop_back();
                continue;
            }
            RZXMLElement* next = top.first->children[top.second++];
            if (next->GetTagName() == nullptr) {
                top.second = top.first->childCount;  // later siblings are not walked
                continue;
            }
            out.push_back(next);
            // May move the stack's storage and leave top dangling, so the parent's index was
            // advanced before this.
            stack.emplace_back(next, 0);
        }
    }
    return out;
}

Prediction PredictTagMatch(const WideChar* pattern, const WideChar* tagName) {
    if (pattern == nullptr || tagName == nullptr) return {true, false};
    std::u16string p = Units(pattern);
    // Must come before the wildcard test below, which would leave a lone star undecided.
    if (p == u"*") return {true, true};
    if (HasAny(p, u"\\*")) return {};
    if (HasAny(p, u"'")) return {true, false};  // an invalid pattern matches nothing
    return {true, p == Units(tagName)};
}

Prediction PredictCondition(const WideChar* condition, RZXMLElement* element) {
    std::u16string c = Units(condition);
    switch (ClassifyConditionText(condition)) {
        case ConditionForm::Value:
        case ConditionForm::None: return {true, false};
        case ConditionForm::BodyText:
            if (StartsWith(c, u"body.text='*'")) return {true, true};
            return {};
        case ConditionForm::Attribute: break;
    }
    std::u16string name = c.substr(7);
    if (name == u"*") return {true, true};
    if (name.empty() || HasAny(name, u".*\\'")) return {};
    // An attribute without a name is passed over; it does not hide the
    // attributes after it.
    for (const RZXMLAttribute* a = element->tag == nullptr ? nullptr : element->tag->firstAttribute; a != nullptr;
         a = a->next) {
        if (a->name != nullptr && Units(a->name) == name) return {true, true};
    }
    return {true, false};
}

// A known rejection from either side settles the result. With pattern "a*" and condition
// "attrib.id", a child without id is rejected, but one with id stays undecided.
Prediction PredictSelected(const WideChar* pattern, const WideChar* condition, RZXMLElement* child) {
    Prediction tag = PredictTagMatch(pattern, child->GetTagName());
    if (tag.known && !tag.passes) return tag;
    ConditionForm form = ClassifyConditionText(condition);
    // Has to return before PredictCondition, which fails these forms and would reject every child.
    if (form == ConditionForm::Value || form == ConditionForm::None) return tag;
    Prediction test = PredictCondition(condition, child);
    if (test.known && !test.passes) return test;
    if (!tag.known || !test.known) return {};
    return {true, true};
}

std::string CheckSortOrder(const std::vector<RZXMLElement*>& items, const WideChar* sortKey,
                           const std::vector<RZXMLElement*>& arrivalOrder) {
    std::u16string key = Units(sortKey);
    if (key.empty()) return {};
    // A key that is only " DESC" is not longer than 5 units and stays an ordinary attribute name.
    bool descending = key.size() > 5 && key.compare(key.size() - 5, 5, u" DESC") == 0;
    if (descending) key.resize(key.size() - 5);

    std::unordered_map<const RZXMLElement*, size_t> arrival;
    for (size_t i = 0; i < arrivalOrder.size(); ++i) arrival.emplace(arrivalOrder[i], i);
    auto valueOf = [&key](RZXMLElement* e) { return e->GetAttributeValueByName(key.c_str()); };

    size_t lastValuedArrival = 0, firstLackingArrival = SIZE_MAX;
    bool anyValued = false, anyLacking = false;
    size_t previousLacking = 0;
    bool seenLacking = false;
    for (RZXMLElement* e : items) {
        auto found = arrival.find(e);
        if (found == arrival.end()) return "an item that was never added";
        if (valueOf(e) == nullptr) {
            anyLacking = true;
            firstLackingArrival = std::min(firstLackingArrival, found->second);
            if (seenLacking && found->second < previousLacking) {
                return "items without the sort attribute are out of their arrival order";
            }
            previousLacking = found->second;
            seenLacking = true;
        } else {
            anyValued = true;
            lastValuedArrival = std::max(lastValuedArrival, found->second);
        }
    }
    // With values at arrivals 0 and 1 and a lacking item at 2, 1 < 2 holds and the order is
    // checked. With the lacking item at 1 and values at 0 and 2, no order is promised.
    bool sortable = !anyLacking || !anyValued || lastValuedArrival < firstLackingArrival;
    if (!sortable) return {};
    const WideChar* previous = nullptr;
    bool inLackingTail = false;
    for (RZXMLElement* e : items) {
        const WideChar* value = valueOf(e);
        if (value == nullptr) {
            inLackingTail = true;
            continue;
        }
        if (inLackingTail) return "an item with the sort attribute after one without it";
        if (previous != nullptr) {
            int c = Units(previous).compare(Units(value));
            // Equal neighbours pass in both directions, so ties may stand in any order.
            if (descending ? c < 0 : c > 0) return "items are not in the order of the sort key";
        }
        previous = value;
    }
    return {};
}

}  // namespace rzxml_fuzz
