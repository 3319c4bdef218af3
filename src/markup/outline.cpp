// The outline: one line per element, its depth in the whole tree and its
// tag name, depth first. An element without a tag hides its subtree.
#include "markup_writer.h"
#include "model/tree_walk.h"
#include "rzxml.h"
#include "wide_string.h"

namespace {

struct OutlineVisitor {
    uint64_t baseDepth;  // the depth of the walk's first element
    WideChar* out;

    rzxml::WalkStep Enter(const RZXMLElement* element, int32_t depth) {
        const RZXMLTag* tag = element->tag;
        if (tag == nullptr) return rzxml::WalkStep::SkipChildren;
        out += rzxml::FormatDecimal(baseDepth + static_cast<uint64_t>(depth), out);
        const int32_t units = rzxml::StoredUnits(tag->name, tag->nameLength);
        for (int32_t i = 0; i < units; ++i) *out++ = tag->name[i];
        *out++ = u'\n';
        return rzxml::WalkStep::Descend;
    }
    void Leave(const RZXMLElement*, int32_t) {}
};

}  // namespace

bool RZXMLElement::AppendOutline(WideChar* output) {
    if (output == nullptr) return false;  // nowhere to append: not a success
    if (tag == nullptr) return true;
    // Depth is counted once, up the parent links, and carried down the walk;
    // the end of the existing text is found once too.
    uint64_t depth = 1;
    for (const RZXMLElement* up = parent; up != nullptr; up = up->parent) ++depth;
    OutlineVisitor visitor{depth, output + rzxml::CountUnits(output)};
    rzxml::WalkTree(static_cast<const RZXMLElement*>(this), visitor);
    *visitor.out = 0;
    return true;
}
