// The two pattern buffers that one Select or Refine call parses its
// condition into, each with room for the whole condition plus a terminator
// (a pattern is always a part of the condition). Both live in one heap
// block, released when the scratch goes out of scope.
#ifndef RZXML_SELECT_CONDITION_SCRATCH_H
#define RZXML_SELECT_CONDITION_SCRATCH_H

#include <stdint.h>
#include <stdlib.h>

#include "condition.h"
#include "model/wide_units.h"

namespace rzxml {

class ConditionScratch {
public:
    // Kinds that read nothing need no room beyond the terminators kept here.
    ConditionScratch(const WideChar* condition, ConditionKind kind) {
        if (kind != ConditionKind::AttributeCondition && kind != ConditionKind::BodyTextCondition) {
            name_ = &empty_[0];
            value_ = &empty_[1];
            return;
        }
        size_t units = CountUnits(condition) + 1;
        if (units > SIZE_MAX / (2 * sizeof(WideChar))) return;
        block_ = static_cast<WideChar*>(malloc(2 * units * sizeof(WideChar)));
        if (block_ == nullptr) return;
        name_ = block_;
        value_ = block_ + units;
        name_[0] = 0;
        value_[0] = 0;
    }
    ~ConditionScratch() { free(block_); }
    ConditionScratch(const ConditionScratch&) = delete;
    ConditionScratch& operator=(const ConditionScratch&) = delete;

    // False when memory for the buffers ran out.
    bool Ready() const { return name_ != nullptr; }

    // A parsed condition whose patterns point into the buffers.
    ParsedCondition Parsed() {
        ParsedCondition parsed;
        parsed.namePattern = name_;
        parsed.valuePattern = value_;
        return parsed;
    }

private:
    WideChar* block_ = nullptr;
    WideChar* name_ = nullptr;
    WideChar* value_ = nullptr;
    WideChar empty_[2] = {0, 0};
};

}  // namespace rzxml

#endif
