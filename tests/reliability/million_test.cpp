// A million levels of nesting and a million siblings through every
// operation that walks a tree: reading, measuring, writing, outlining,
// copying, recursive selection and destruction, on the default stack and
// on a 256 KiB one.
#include <gtest/gtest.h>

#include <string>

#include "support/tree_audit.h"
#include "support/write_check.h"
#include "rzxml.h"
#include "support/small_stack.h"

namespace {

constexpr int32_t kMillion = 1000000;

// Reserves the full length first, 3000000 units for a million opening tags, so that the string is
// not reallocated while it grows.
std::u16string Repeat(const char16_t* unit, int32_t times) {
    std::u16string out;
    std::u16string piece(unit);
    out.reserve(piece.size() * static_cast<size_t>(times));
    for (int32_t i = 0; i < times; ++i) out += piece;
    return out;
}

struct Shape {
    const char* name;
    std::u16string (*text)();
    int32_t elements;  // in the whole tree
    int32_t selected;  // by a recursive Select of "d" from the root
};

// The text is 7000000 units long: three for each opening tag and four for each closing one. The
// outermost d is the root.
std::u16string Deep() { return Repeat(u"<d>", kMillion) + Repeat(u"</d>", kMillion); }
std::u16string Wide() { return u"<r>" + Repeat(u"<d/>", kMillion) + u"</r>"; }

// Every walk over the tree; the first broken promise goes to fault.
void Exercise(const Shape& shape, std::string* fault) {
    auto fail = [fault](const std::string& what) {
        if (fault->empty()) *fault = what;
    };
    std::u16string text = shape.text();
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    if (!root->Parse(text.c_str(), &position, -1)) fail("Parse failed");
    // Parse leaves the position on the last unit it read, not one past it: 6999999 for Deep and
    // 4000006 for Wide.
    if (position != static_cast<int32_t>(text.size()) - 1) fail("Parse stopped at " + std::to_string(position));

    rzxml_test::Ledger ledger;
    std::string audit = rzxml_test::AuditTree(root, nullptr, ledger);
    if (!audit.empty()) fail("the tree read: " + audit);
    if (rzxml_test::CollectElements(root).size() != static_cast<size_t>(shape.elements)) fail("element count");

    std::u16string written;
    std::string writing = rzxml_test::CheckWriting(root, &written);
    if (!writing.empty()) fail("writing: " + writing);
    // An exact match is possible because both shapes are already in the form the writer produces,
    // without a declaration or white space between the tags.
    if (written != text) fail("the written text differs from the text read");
    std::string outline = rzxml_test::CheckOutline(root);
    if (!outline.empty()) fail("outline: " + outline);

    RZXMLElement* copy = CreateRZXMLElement(root);
    if (copy == nullptr) {
        fail("the copy failed");
    } else {
        std::u16string copied;
        std::string copyWriting = rzxml_test::CheckWriting(copy, &copied);
        if (!copyWriting.empty() || copied != text) fail("the copy writes other text");
    }

    RZXMLListElement* list = CreateRZXMLListElement();
    list->Select(u"d", root, true, nullptr, nullptr);
    // A recursive Select leaves out the element it starts from. In Deep the root is itself a d, so
    // 999999 are found; in Wide the root is an r and all 1000000 count.
    if (list->GetCount() != shape.selected) fail("Select found " + std::to_string(list->GetCount()));
    // The condition passes elements without attributes too, and no element has the sort key k, so
    // the sort meets nothing but missing keys. The list is reused, and the count shows that the
    // second Select replaces the first result.
    list->Select(u"*", root, true, u"attrib.*", u"k DESC");
    if (list->GetCount() != shape.elements - 1)
        fail("Select with a condition found " + std::to_string(list->GetCount()));
    DeleteRZXMLListElement(list);

    // Destruction is part of the exercise: a recursive release would overflow the stack here and
    // end the process instead of setting fault.
    DeleteRZXMLElement(copy);
    DeleteRZXMLElement(root);
}

const Shape kShapes[] = {
    {"MillionLevels", Deep, kMillion, kMillion - 1},
    {"MillionSiblings", Wide, kMillion + 1, kMillion},
};

// GoogleTest finds this overload through the namespace of Shape and prints the name in messages
// instead of the raw bytes of the struct.
void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class Million : public testing::TestWithParam<Shape> {};

TEST_P(Million, OnTheDefaultStack) {
    std::string fault;
    Exercise(GetParam(), &fault);
    EXPECT_EQ(fault, "");
}

TEST_P(Million, OnA256KiBStack) {
    std::string fault;
    // The stack has 262144 bytes for 1000000 levels, about a quarter of a byte each, so even the
    // smallest recursive frame per level cannot fit.
    rzxml_test::RunOnSmallStack([&fault] { Exercise(GetParam(), &fault); });
    EXPECT_EQ(fault, "");
}

INSTANTIATE_TEST_SUITE_P(Trees, Million, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<Shape>& p) { return p.param.name; });

}  // namespace
