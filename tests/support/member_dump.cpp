/*
 * Walks a subtree with an explicit stack and appends one bracketed record per element to a single
 * string. Fields are printed as stored and link faults become marks in the text, so two trees
 * compare by comparing their strings.
 */
#include "support/member_dump.h"

#include <utility>
#include <vector>

#include "model/child_array.h"
#include "model/construct.h"
#include "support/wide.h"

namespace rzxml_test {

namespace {

std::string Member(const WideChar* text, int32_t length) {
    // The text is read without the length, which is printed beside it unchanged. A name ab whose
    // length says 5 gives 'ab':5, so a mismatch shows.
    return (text == nullptr ? std::string("null") : "'" + Narrow(text) + "'") + ":" + std::to_string(length);
}

}  // namespace

std::string DumpMembers(const RZXMLElement* root, bool rootMayHaveParent) {
    using rzxml::detail::Construct;
    std::string out;
    std::vector<std::pair<const RZXMLElement*, int32_t>> stack{{root, -1}};
    while (!stack.empty()) {
        const RZXMLElement* e = stack.back().first;
        const int32_t index = stack.back().second;
        stack.pop_back();
        out += "<";
        if (e == nullptr) {
            out += "null>";
            continue;
        }
        // Only the root carries index -1, since it was not reached through an array slot.
        if (index >= 0) {
            const RZXMLElement* holder = e->parent;
            const bool back =
                holder != nullptr && holder->children[index] == e && Construct::IndexInParent(*e) == index;
            out += back ? "" : "!links ";
        } else if (e->parent != nullptr && !rootMayHaveParent) {
            out += "!parent ";
        }
        if (e->tag == nullptr) {
            out += "notag";
        } else {
            out += Member(e->tag->name, e->tag->nameLength) + " flag " + std::to_string(e->tag->emptyElement);
            for (const RZXMLAttribute* a = e->tag->firstAttribute; a != nullptr; a = a->next) {
                out += " " + Member(a->name, a->nameLength) + "=" + Member(a->value, a->valueLength);
            }
        }
        out += " body " + Member(e->bodyText, e->bodyTextLength);
        out += " children " + std::to_string(e->childCount) + "/" + std::to_string(rzxml::ChildCapacity(*e)) + ">";
        if (e->children == nullptr) continue;
        // Pushed last to first, so child 0 is popped first; a zero or negative count pushes
        // nothing.
        for (int32_t i = e->childCount; i-- > 0;) stack.emplace_back(e->children[i], i);
    }
    return out;
}

}  // namespace rzxml_test
