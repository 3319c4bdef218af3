// The outline: one line per element, its depth in the whole tree and its
// tag name, depth first. An element without a tag hides its subtree.
#include "document_walk.h"
#include "escape_units.h"
#include "markup_writer.h"
#include "model/wide_units.h"
#include "number_units.h"
#include "rzxml.h"

namespace {

// A depth and its decimal digits, kept in step: a step one level down
// changes the last digit or few, where formatting the number anew for
// every line would divide up to twenty times. Counts modulo 2^64, as the
// depth sum does.
class DecimalDepth {
public:
    explicit DecimalDepth(uint64_t value) { Set(value); }

    const WideChar* Digits() const { return digits_ + first_; }
    int32_t Count() const { return kRoom - first_; }

    void Increment() {
        if (value_ == UINT64_MAX) return Set(0);
        ++value_;
        int32_t i = kRoom - 1;
        while (digits_[i] == u'9') digits_[i--] = u'0';
        if (i < first_) {
            digits_[i] = u'1';
            first_ = i;
        } else {
            ++digits_[i];
        }
    }

private:
    static constexpr int32_t kRoom = 20;  // the digits of UINT64_MAX

    void Set(uint64_t value) {
        value_ = value;
        WideChar text[kRoom];
        const int32_t count = rzxml::FormatDecimal(value, text);
        first_ = kRoom - count;
        for (int32_t i = 0; i < count; ++i) digits_[first_ + i] = text[i];
    }

    uint64_t value_ = 0;
    int32_t first_ = kRoom;
    WideChar digits_[kRoom] = {};
};

struct OutlineVisitor {
    static constexpr bool kPrefetchTags = true;
    uint64_t baseDepth;  // of the walk's first element
    int32_t shown;       // the walk depth that depth holds
    DecimalDepth depth;
    WideChar* out;

    [[gnu::always_inline]] bool Enter(const RZXMLElement* element, int32_t walkDepth) {
        const RZXMLTag* tag = element->tag;
        if (tag == nullptr) return false;
        // Mostly one level below the line before, or level with it.
        if (walkDepth == shown + 1) {
            depth.Increment();
        } else if (walkDepth != shown) {
            depth = DecimalDepth(baseDepth + static_cast<uint64_t>(static_cast<int64_t>(walkDepth)));
        }
        shown = walkDepth;
        out = rzxml::PutUnits(out, depth.Digits(), depth.Count());
        out = rzxml::PutUnits(out, tag->name, rzxml::StoredUnits(tag->name, tag->nameLength));
        *out++ = u'\n';
        return true;
    }
    [[gnu::always_inline]] void Leave(const RZXMLElement*) {}
};

}  // namespace

bool RZXMLElement::AppendOutline(WideChar* output) {
    if (output == nullptr) return false;  // nowhere to append: not a success
    if (tag == nullptr) return true;
    // Depth is counted once, up the parent links, and carried down the walk;
    // the end of the existing text is found once too.
    // Parent links that come round in a circle count each element once.
    const uint64_t depth = 1 + rzxml::CountAncestors(this);
    WideChar* const end = output + rzxml::CountUnits(output);
    OutlineVisitor visitor{depth, 0, DecimalDepth(depth), end};
#if defined(RZXML_REFERENCE_PATHS)
    rzxml::WalkDocumentOrderReference(static_cast<const RZXMLElement*>(this), visitor);
#else
    if (!rzxml::WalkRegularTree(static_cast<const RZXMLElement*>(this), visitor)) {
        // Links that do not agree with the arrays: climb them as they are.
        visitor = OutlineVisitor{depth, 0, DecimalDepth(depth), end};
        rzxml::WalkDocumentOrderReference(static_cast<const RZXMLElement*>(this), visitor);
    }
#endif
    *visitor.out = 0;
    return true;
}
