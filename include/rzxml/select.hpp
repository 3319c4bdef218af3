// rzxml/select.hpp: selection a host cannot misread. The list's own Select
// and Refine answer a condition they cannot parse with the false they also
// give for no match, and read a text that is no condition at all (such as
// "@name='tea'") as none, selecting by tag name alone. The Select and
// Refine here (behind Document's) check the pattern, the condition and the
// sort key first (CheckPattern, CheckCondition, and the stricter
// CheckSelectCondition and CheckSortKey below) and say where and why they
// refuse one, into a list they own.
#ifndef RZXML_SELECT_HPP
#define RZXML_SELECT_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "../rzxml.h"
#include "api.hpp"
#include "result.hpp"
#include "syntax.hpp"
#include "syntax_check.hpp"
#include "unicode.hpp"

namespace rzxml {

// What Select and Refine give: the list they filled (empty when
// nothing matched), and how it went, as every Result: BadPattern or
// BadCondition with the offset and the rule; InvalidArgument for a null
// root or source list; BadEncoding from the UTF-8 forms; NoMemory when the
// list could not be made or could not hold every match.
struct Selection : Result {
    ListPtr list;
    int32_t Count() const { return list ? list->GetCount() : 0; }
};

namespace detail {
inline SyntaxCheck RefusedCondition(std::size_t offset, const char* reason) { return Refused(offset, reason); }
}  // namespace detail

// Whether condition means what it says to Select (or Refine): what
// CheckCondition refuses, and beyond it what the library would take in a
// way no host means: text that reads as no condition (Select would then go
// by tag name alone), a value test without its attribute, and text after
// the closing apostrophe, which the library ignores. An empty condition is
// no condition, and fine for Select.
inline SyntaxCheck CheckSelectCondition(std::u16string_view condition, ConditionUse use = ConditionUse::Select) {
    if (condition.empty() && use == ConditionUse::Select) return SyntaxCheck();
    const SyntaxCheck check = CheckCondition(condition, use);
    if (!check.ok) return check;
    switch (check.form) {
        case ConditionForm::None:
            if (condition.substr(0, detail::kAttribKeyword.size()) == detail::kAttribKeyword) {
                return detail::RefusedCondition(condition.size(), "the attribute name is missing");
            }
            return detail::RefusedCondition(
                0, "not a condition; write attrib.NAME, attrib.NAME.value OP 'VALUE' or body.text OP 'VALUE'");
        case ConditionForm::Value:
            return detail::RefusedCondition(0, "a value test needs its attribute: attrib.NAME.value OP 'VALUE'");
        case ConditionForm::Attribute:
        case ConditionForm::BodyText: break;
    }
    if (check.end < condition.size()) {
        return detail::RefusedCondition(check.end,
                                        "the condition ends before this text, which would be ignored; give one "
                                        "condition (Refine adds more)");
    }
    return check;
}

// Whether sortKey (empty: none) is one the library reads as meant: NAME
// (ascending by the attribute NAME) or NAME followed by " DESC". The
// library takes any other key too, as the name of an attribute (so "year
// desc" sorts by an attribute named "year desc", which no element has, and
// leaves document order); this refuses such a key, at the first blank of
// the name, with status InvalidArgument.
inline Result CheckSortKey(std::u16string_view sortKey) {
    Result result;
    const std::u16string_view name = sortKey.substr(0, syntax::SortAttributeLength(sortKey.data(), sortKey.size()));
    if (sortKey.empty()) return result;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (syntax::IsWhiteSpace(name[i])) {
            detail::Fail(&result, Status::InvalidArgument,
                         "malformed sort key: write NAME (ascending) or \"NAME DESC\" (descending), NAME an "
                         "attribute name",
                         i);
            detail::Place(&result, Locate(sortKey, i));
            return result;
        }
    }
    return result;
}

namespace detail {
// False, with the refusal in *selection, when check refused its text.
// The place is the refused unit's line and column in that text.
inline bool Passes(const SyntaxCheck& check, std::u16string_view text, Selection* selection) {
    if (check.ok) return true;
    Fail(selection, check.status, check.reason, check.offset);
    return Place(selection, Locate(text, check.offset));
}

inline bool SortKeyPasses(std::u16string_view sortKey, Selection* selection) {
    Result check = CheckSortKey(sortKey);
    if (check) return true;
    *static_cast<Result*>(selection) = std::move(check);
    return false;
}

// The view as a terminated string, or null when it is empty.
inline const WideChar* OrNull(const std::u16string& text) { return text.empty() ? nullptr : text.c_str(); }

// After the list's own call answered false with every argument checked:
// memory ran out unless nothing matched, which a list without items and
// (for Select) the matches counted again tell apart.
inline bool ListHoldsAllOf(RZXMLListElement* list, std::size_t expected) {
    return static_cast<std::size_t>(list->GetCount()) == expected;
}

// The children of root (with recursive, all its descendants) whose tag name
// matches pattern and that satisfy condition (empty: none), in the order of
// sortKey (empty: document order; "NAME" ascending, "NAME DESC" descending
// by the attribute NAME as strings; ties: see the README). As the list's own
// Select, a childless root is its own one candidate, tested by the
// condition alone.
inline Selection Select(const Api& api, std::u16string_view pattern, RZXMLElement* root, bool recursive = false,
                        std::u16string_view condition = {}, std::u16string_view sortKey = {}) {
    Selection selection;
    if (!Passes(CheckPattern(pattern), pattern, &selection) ||
        !Passes(CheckSelectCondition(condition), condition, &selection) || !SortKeyPasses(sortKey, &selection)) {
        return selection;
    }
    if (root == nullptr) {
        Fail(&selection, Status::InvalidArgument, "there is no element to select from");
        return selection;
    }
    constexpr std::size_t npos = std::u16string_view::npos;
    if (pattern.find(u'\0') != npos || condition.find(u'\0') != npos || sortKey.find(u'\0') != npos) {
        Fail(&selection, Status::HoldsNul, "a pattern, condition or sort key holds a NUL");
        return selection;
    }
    selection.list = ListPtr(api.CreateRZXMLListElement(), Release{api.DeleteRZXMLListElement});
    if (!selection.list) {
        Fail(&selection, Status::NoMemory, "out of memory");
        return selection;
    }
    const std::u16string terminatedPattern(pattern);
    const std::u16string terminatedCondition(condition);
    const std::u16string terminatedKey(sortKey);
    if (!selection.list->Select(terminatedPattern.c_str(), root, recursive, OrNull(terminatedCondition),
                                OrNull(terminatedKey))) {
        // Every argument was checked, so false says that nothing matched,
        // that an addition failed for memory, or that a direct child of
        // root has no tag (the walk stops there). A second pass without a
        // sort key counts what should be there.
        const ListPtr count(api.CreateRZXMLListElement(), Release{api.DeleteRZXMLListElement});
        if (!count) {
            Fail(&selection, Status::NoMemory, "out of memory");
            return selection;
        }
        count->Select(terminatedPattern.c_str(), root, recursive, OrNull(terminatedCondition), nullptr);
        if (!ListHoldsAllOf(selection.list.get(), static_cast<std::size_t>(count->GetCount()))) {
            Fail(&selection, Status::NoMemory, "out of memory: the list does not hold every match");
        }
    }
    return selection;
}

// The elements of source that satisfy condition, an attribute condition, in
// the order of sortKey, without duplicates.
inline Selection Refine(const Api& api, RZXMLListElement* source, std::u16string_view condition,
                        std::u16string_view sortKey = {}) {
    Selection selection;
    if (!Passes(CheckSelectCondition(condition, ConditionUse::Refine), condition, &selection) ||
        !SortKeyPasses(sortKey, &selection)) {
        return selection;
    }
    if (source == nullptr) {
        Fail(&selection, Status::InvalidArgument, "there is no list to refine");
        return selection;
    }
    if (condition.find(u'\0') != std::u16string_view::npos || sortKey.find(u'\0') != std::u16string_view::npos) {
        Fail(&selection, Status::HoldsNul, "a condition or sort key holds a NUL");
        return selection;
    }
    selection.list = ListPtr(api.CreateRZXMLListElement(), Release{api.DeleteRZXMLListElement});
    if (!selection.list) {
        Fail(&selection, Status::NoMemory, "out of memory");
        return selection;
    }
    const std::u16string terminatedCondition(condition);
    const std::u16string terminatedKey(sortKey);
    if (!selection.list->Refine(source, terminatedCondition.c_str(), OrNull(terminatedKey))) {
        // False: nothing matched, the last match was a duplicate of an
        // earlier one (the source held it twice), or memory ran out. The
        // matches counted without adding tell them apart.
        std::size_t distinct = 0;
        const ListPtr seen(api.CreateRZXMLListElement(), Release{api.DeleteRZXMLListElement});
        if (!seen) {
            Fail(&selection, Status::NoMemory, "out of memory");
            return selection;
        }
        seen->Refine(source, terminatedCondition.c_str(), nullptr);
        distinct = static_cast<std::size_t>(seen->GetCount());
        if (!ListHoldsAllOf(selection.list.get(), distinct)) {
            Fail(&selection, Status::NoMemory, "out of memory: the list does not hold every match");
        }
    }
    return selection;
}

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_SELECT_HPP
