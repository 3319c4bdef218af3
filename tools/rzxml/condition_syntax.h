// Checks tag patterns and conditions before they reach Select and Refine.
// The library answers a malformed condition with a bare false, the same
// answer it gives when nothing matched; the tool tells the user which rule
// the text breaks and where. The rules are those the library applies.
#ifndef RZXML_TOOL_CONDITION_SYNTAX_H
#define RZXML_TOOL_CONDITION_SYNTAX_H

#include <cstddef>
#include <string>
#include <string_view>

namespace rzxml_tool {

enum class ConditionKind { Attribute, BodyText, Value, None };

// The kind the library gives the condition by its leading keyword.
ConditionKind ClassifyCondition(std::u16string_view condition);

struct SyntaxProblem {
    bool found = false;
    std::string reason;    // plain words, no trailing full stop
    std::size_t unit = 0;  // index in the text where the problem shows
};

// Problems of a condition for --where (attribute or body-text conditions)
// or, with attributeOnly, for --refine (attribute conditions only). A
// condition that the library would silently ignore (kind Value or None)
// is reported too, since a user who wrote one meant something by it.
SyntaxProblem CheckCondition(std::u16string_view condition, bool attributeOnly);

// Problems of a tag-name pattern (only the apostrophe rule).
SyntaxProblem CheckPattern(std::u16string_view pattern);

}  // namespace rzxml_tool

#endif
