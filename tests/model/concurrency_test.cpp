// Separate trees may be used from separate threads at once: the model keeps
// no shared state. Run under ThreadSanitizer this shows any race; under the
// other builds it shows that results do not mix.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "rzxml.h"
#include "support/tree_check.h"

namespace {

using rzxml_test::AddChild;
using rzxml_test::CheckTree;
using rzxml_test::Describe;
using rzxml_test::MakeElement;

// Builds, copies, edits and releases a tree of its own; returns its shape.
std::string Work(int seed) {
    std::string name = "t" + std::to_string(seed);
    std::u16string wide(name.begin(), name.end());
    RZXMLElement* root = MakeElement(wide.c_str());
    for (int i = 0; i < 200; ++i) {
        RZXMLElement* child = AddChild(root, i % 2 == 0 ? u"even" : u"odd");
        child->tag->SetAttribute(u"k", wide.c_str());
        child->SetBodyText(wide.c_str());
        DeleteRZXMLElement(CreateRZXMLElement(root));  // also runs the release routine's probes
    }
    root->RemoveChildren(u"odd");
    root->RemoveChild(0);
    root->InsertChildCopy(0, root->children[0]);
    std::string shape = CheckTree(root) + Describe(root);
    DeleteRZXMLElement(root);
    return shape;
}

TEST(Concurrency, SeparateTreesOnSeparateThreads) {
    const int threads = 8;
    std::vector<std::string> expected(threads);
    for (int i = 0; i < threads; ++i) expected[i] = Work(i);
    std::vector<std::string> seen(threads);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) workers.emplace_back([i, &seen] { seen[i] = Work(i); });
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(seen, expected);
}

}  // namespace
