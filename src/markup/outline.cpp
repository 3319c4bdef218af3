// The outline: one line per element, its depth in the whole tree and its
// tag name, depth first. An element without a tag hides its subtree.
#include "document_walk.h"
#include "escape_units.h"
#include "markup_writer.h"
#include "rzxml.h"
#include "wide_string.h"

namespace {

// A depth and its decimal digits, kept in step: a step down or up changes
// the last digit or few, where formatting the number anew for every line
// would divide twenty times. Counts modulo 2^64, as the depth sum does.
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

    void Decrement() {
        if (value_ == 0) return Set(UINT64_MAX);
        --value_;
        int32_t i = kRoom - 1;
        while (digits_[i] == u'0') digits_[i--] = u'9';
        --digits_[i];
        if (i == first_ && digits_[i] == u'0' && first_ < kRoom - 1) ++first_;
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
    DecimalDepth depth;  // of the element entered next
    WideChar* out;

    bool Enter(const RZXMLElement* element) {
        const RZXMLTag* tag = element->tag;
        if (tag == nullptr) return false;
        out = rzxml::PutUnits(out, depth.Digits(), depth.Count());
        out = rzxml::PutUnits(out, tag->name, rzxml::StoredUnits(tag->name, tag->nameLength));
        *out++ = u'\n';
        depth.Increment();
        return true;
    }
    void Leave(const RZXMLElement*) { depth.Decrement(); }
};

}  // namespace

bool RZXMLElement::AppendOutline(WideChar* output) {
    if (output == nullptr) return false;  // nowhere to append: not a success
    if (tag == nullptr) return true;
    // Depth is counted once, up the parent links, and carried down the walk;
    // the end of the existing text is found once too.
    uint64_t depth = 1;
    for (const RZXMLElement* up = parent; up != nullptr; up = up->parent) ++depth;
    OutlineVisitor visitor{DecimalDepth(depth), output + rzxml::CountUnits(output)};
    rzxml::WalkDocumentOrder(static_cast<const RZXMLElement*>(this), visitor);
    *visitor.out = 0;
    return true;
}
