#include "condition.h"

namespace rzxml {

namespace {

bool TestBodyText(const RZXMLElement* element, const ParsedCondition& parsed) {
    if (IsLoneStar(parsed.valuePattern)) return true;
    if (element->bodyText == nullptr) return false;
    return TestValue(parsed.valuePattern, element->bodyText, parsed.op, parsed.valueClass);
}

// Every attribute of the chain is looked at, nameless ones passed over, so
// an attribute without a name never hides the ones after it. The chain is
// walked once, not fetched by index, to keep the test linear.
bool TestAttributes(const RZXMLElement* element, const ParsedCondition& parsed) {
    if (IsLoneStar(parsed.namePattern) && parsed.valuePattern[0] == 0) return true;
    if (element->tag == nullptr) return false;
    for (const RZXMLAttribute* a = element->tag->firstAttribute; a != nullptr; a = a->next) {
        if (a->name != nullptr && TestAttribute(parsed, a->name, a->value)) return true;
    }
    return false;
}

}  // namespace

bool TestElement(RZXMLElement* element, const ParsedCondition& parsed) {
    if (element == nullptr || parsed.namePattern == nullptr || parsed.valuePattern == nullptr) {
        return false;
    }
    switch (parsed.kind) {
        case ConditionKind::BodyTextCondition: return TestBodyText(element, parsed);
        case ConditionKind::AttributeCondition: return TestAttributes(element, parsed);
        case ConditionKind::ValueCondition:
        case ConditionKind::NoCondition: break;
    }
    return false;
}

// Name patterns of every class, Wildcard included, go on to the value test:
// a condition such as attrib.i*.value='x' keeps the attributes whose name
// begins with i and whose value is x.
bool TestAttribute(const ParsedCondition& parsed, const WideChar* attributeName, const WideChar* attributeValue) {
    if (!MatchPattern(parsed.namePattern, attributeName, parsed.nameClass)) return false;
    if (parsed.valuePattern[0] == 0) return true;
    if (attributeValue == nullptr) return false;
    return TestValue(parsed.valuePattern, attributeValue, parsed.op, parsed.valueClass);
}

}  // namespace rzxml
