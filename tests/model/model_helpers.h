// Small builders and views shared by the model suites.
#ifndef RZXML_TESTS_MODEL_HELPERS_H
#define RZXML_TESTS_MODEL_HELPERS_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "rzxml.h"
#include "support/wide.h"

namespace rzxml_model_test {

// A name and value pair; a null name or value stays missing.
struct Pair {
    const char16_t* name;
    const char16_t* value;
};

// A chain holding the pairs in order, built through NewAttribute, SetName
// and SetValue so that no matching rule is involved.
inline RZXMLAttribute* MakeChain(std::initializer_list<Pair> pairs) {
    RZXMLAttribute* head = nullptr;
    for (const Pair& p : pairs) {
        RZXMLAttribute* a = head == nullptr ? (head = CreateRZXMLAttribute()) : head->NewAttribute();
        a->SetName(p.name);
        a->SetValue(p.value);
    }
    return head;
}

// "name=value,..." with missing parts as (null); "" for no chain.
inline std::string DescribeChain(const RZXMLAttribute* head) {
    std::string out;
    for (const RZXMLAttribute* a = head; a != nullptr; a = a->next) {
        if (a != head) out += ",";
        out += rzxml_test::Narrow(a->name) + "=" + rzxml_test::Narrow(a->value);
    }
    return out;
}

inline std::vector<const RZXMLAttribute*> ChainObjects(const RZXMLAttribute* head) {
    std::vector<const RZXMLAttribute*> out;
    for (const RZXMLAttribute* a = head; a != nullptr; a = a->next) out.push_back(a);
    return out;
}

// Owns an object that nothing else owns for the length of a test (any
// delete export releases any kind).
template <class T>
class Owned {
public:
    explicit Owned(T* object) : object_(object) {}
    ~Owned() { DeleteRZXMLElement(object_); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return object_; }
    T* get() const { return object_; }
    // Gives the object up, for a test that releases it itself.
    T* release() {
        T* object = object_;
        object_ = nullptr;
        return object;
    }

private:
    T* object_;
};

// After a removal: the first kept entries of now are the very survivors
// (the objects that were not removed, in order), and each later one is a
// new object in its survivor's place. Each is compared with its own
// survivor, which was alive while its copy was made, so an address that a
// removed object freed cannot pass for a kept one.
template <class T>
void ExpectKeptThenReplaced(const std::vector<T*>& now, const std::vector<T*>& survivors, size_t kept) {
    ASSERT_EQ(now.size(), survivors.size());
    for (size_t i = 0; i < now.size(); ++i) {
        if (i < kept) {
            EXPECT_EQ(now[i], survivors[i]) << "position " << i << " should be the same object";
        } else {
            EXPECT_NE(now[i], survivors[i]) << "position " << i << " should be a copy";
        }
    }
}

// The children of element, in order.
inline std::vector<RZXMLElement*> Children(const RZXMLElement* element) {
    return std::vector<RZXMLElement*>(element->children, element->children + element->childCount);
}

// Every block the subtree owns (elements, arrays, tags, attributes and
// strings), for checking that two trees share no memory. Walks with an
// explicit stack.
inline std::vector<const void*> OwnedBlocks(const RZXMLElement* root) {
    std::vector<const void*> blocks;
    std::vector<const RZXMLElement*> pending{root};
    auto add = [&blocks](const void* p) {
        if (p != nullptr) blocks.push_back(p);
    };
    while (!pending.empty()) {
        const RZXMLElement* e = pending.back();
        pending.pop_back();
        add(e);
        add(e->children);
        add(e->bodyText);
        if (e->tag != nullptr) {
            add(e->tag);
            add(e->tag->name);
            for (const RZXMLAttribute* a = e->tag->firstAttribute; a != nullptr; a = a->next) {
                add(a);
                add(a->name);
                add(a->value);
            }
        }
        for (int32_t i = 0; i < e->childCount; ++i) pending.push_back(e->children[i]);
    }
    return blocks;
}

}  // namespace rzxml_model_test

#endif
