// Random trees built as a host builds them, through the exports and the
// public members: chains as well as bushes, odd member values (missing
// strings with a length, negative lengths, lengths shorter than the
// string, or on request longer), and on request one change that leaves
// links and hints out of step with the arrays. The writer's and the copy's reference tests walk
// them with the library and with the reference and compare.
#ifndef RZXML_TESTS_SUPPORT_RANDOM_TREE_H
#define RZXML_TESTS_SUPPORT_RANDOM_TREE_H

#include <stdint.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "rzxml.h"

namespace rzxml_test {

class RandomTree {
public:
    // longer: length members may also say more than their strings hold,
    // which the copy measures anew but the writer, which writes by them,
    // may not be given.
    explicit RandomTree(uint32_t seed, bool longer = false) : rng_(seed), longer_(longer) {}
    ~RandomTree() {
        // Undo the host-style damage in reverse, so the tree frees soundly.
        for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) (*it)();
        DeleteRZXMLElement(root_);
    }

    // A tree of the given number of elements; damage makes one change that
    // puts links and hints out of step (undone when the tree goes).
    RZXMLElement* Build(int elements, bool damage) {
        root_ = NewElement(nullptr);
        all_.push_back(root_);
        for (int i = 1; i < elements; ++i) {
            // Mostly the last element or a recent one: chains as well as bushes.
            const size_t pick = Below(4) == 0
                                    ? Below(static_cast<int>(all_.size()))
                                    : all_.size() - 1 - Below(std::min<int>(3, static_cast<int>(all_.size())));
            all_.push_back(NewElement(all_[pick]));
        }
        if (damage) Damage();
        return root_;
    }

    const std::vector<RZXMLElement*>& Elements() const { return all_; }
    int Below(int n) { return n <= 1 ? 0 : static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

private:
    std::u16string Text(int longest) {
        static const char16_t kUnits[] = {u'a',  u'b', u'z', u' ',      u'&',      u'<',      u'>',      u'"',
                                          u'\'', u';', u'#', u'\u00E9', u'\u0001', u'\xD834', u'\xDD1E', u'\uFFFF'};
        std::u16string text(static_cast<size_t>(Below(longest + 1)), u'a');
        const bool verbatim = Below(3) == 0;  // long stretches without escaped units
        for (char16_t& unit : text) unit = kUnits[Below(verbatim ? 4 : 16)];
        return text;
    }

    // Lengths a host may have left: missing strings with a length, negative
    // lengths, a length shorter than the string, or with longer, one
    // longer than the string.
    void OddLength(const WideChar* text, int32_t* length) {
        switch (Below(12)) {
            case 0: *length = -1 - Below(5); break;
            case 1:
                if (text == nullptr) *length = 1 + Below(9);
                break;
            case 2:
                if (*length > 0) *length = Below(*length);
                break;
            case 3:
                if (longer_ && text != nullptr) *length += 1 + Below(3);
                break;
            default: break;
        }
    }

    RZXMLElement* NewElement(RZXMLElement* parent) {
        RZXMLElement* e = parent == nullptr ? CreateRZXMLElement(nullptr) : parent->AppendChildCopy(nullptr);
        if (Below(6) != 0) {
            e->tag = CreateRZXMLTag();
            if (Below(8) != 0) e->tag->SetName(Text(6).c_str());
            static const int32_t kFlags[] = {0, 0, 0, 1, 1, 2, -1, INT32_MIN};
            e->tag->SetEmptyElement(kFlags[Below(8)]);
            const int attributes = Below(4);
            for (int i = 0; i < attributes; ++i) {
                RZXMLAttribute* a = e->tag->NewAttribute();
                if (Below(6) != 0) a->SetName(Text(5).c_str());
                if (Below(6) != 0) a->SetValue(Text(Below(4) == 0 ? 40 : 8).c_str());
                OddLength(a->name, &a->nameLength);
                OddLength(a->value, &a->valueLength);
            }
            OddLength(e->tag->name, &e->tag->nameLength);
        }
        if (Below(2) == 0) e->SetBodyText(Text(Below(4) == 0 ? 70 : 10).c_str());
        OddLength(e->bodyText, &e->bodyTextLength);
        return e;
    }

    // One of the changes a host can make through the public members that
    // leaves links and hints out of step, each undone before the tree goes.
    void Damage() {
        RZXMLElement* e = all_[static_cast<size_t>(Below(static_cast<int>(all_.size())))];
        switch (Below(5)) {
            case 0: {  // a parent link to nothing, or past the real parent
                if (e->parent == nullptr) return;
                RZXMLElement* real = e->parent;
                e->parent = Below(2) == 0 ? nullptr : (real->parent != nullptr ? real->parent : nullptr);
                undo_.push_back([e, real] { e->parent = real; });
                return;
            }
            case 1: {  // two children swapped: their hints are stale
                if (e->childCount < 2) return;
                const int i = Below(e->childCount), j = Below(e->childCount);
                std::swap(e->children[i], e->children[j]);
                return;
            }
            case 2: {  // an earlier slot holding a later child as well
                if (e->childCount < 2) return;
                const int j = 1 + Below(e->childCount - 1), i = Below(j);
                RZXMLElement* held = e->children[i];
                e->children[i] = e->children[j];
                undo_.push_back([e, i, held] { e->children[i] = held; });
                return;
            }
            case 3: {  // a null slot
                if (e->childCount < 1) return;
                const int i = Below(e->childCount);
                RZXMLElement* held = e->children[i];
                e->children[i] = nullptr;
                undo_.push_back([e, i, held] { e->children[i] = held; });
                return;
            }
            default: {  // a count below the array's
                if (e->childCount < 1) return;
                const int32_t count = e->childCount;
                e->childCount = Below(count);
                undo_.push_back([e, count] { e->childCount = count; });
                return;
            }
        }
    }

    std::mt19937 rng_;
    bool longer_;
    RZXMLElement* root_ = nullptr;
    std::vector<RZXMLElement*> all_;
    std::vector<std::function<void()>> undo_;
};

}  // namespace rzxml_test

#endif
