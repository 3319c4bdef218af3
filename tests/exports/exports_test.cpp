// The nine exports: the version check, the factories, and the release
// routine behind the four delete exports.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "rzxml.h"
#include "support/tree_check.h"
#include "support/wide.h"

namespace {

using rzxml_test::Narrow;

const std::u16string kBuiltIn = u"0001001099999999";

struct VersionCase {
    std::u16string version;
    int32_t expected;
};

std::vector<VersionCase> VersionCases() {
    std::vector<VersionCase> cases = {
        {kBuiltIn, 1},
        {u"0000000000000000", 1},
        {u"0001001099999998", 1},
        {u"0001001100000000", 0},
        {u"9999999999999999", 0},
        {u"", 0},
        {u"000100109999999", 0},    // one digit short
        {u"00010010999999999", 0},  // one digit over
        {u"000000000000000", 0},    // short, and numerically smaller
        {u"00000000000000000", 0},  // long, and numerically smaller
        // The first unit that differs decides, whatever follows it.
        {u"000 ZZZZZZZZZZZZ", 1},
        {u"000.zzzzzzzzzzzz", 1},
        {u"000/999999999999", 1},
        {u"000a000000000000", 0},
        {u"000A000000000000", 0},
        {u"000:000000000000", 0},
        {u"000100109999999a", 0},
        {u"000100109999999A", 0},
        {std::u16string(u"00010010\uFFFF0000000"), 0},
    };
    // Every single digit lowered is accepted, every single digit raised refused,
    // and dropping or doubling any one digit changes the length: refused.
    for (size_t i = 0; i < kBuiltIn.size(); ++i) {
        std::u16string changed = kBuiltIn;
        if (kBuiltIn[i] > u'0') {
            changed[i] = static_cast<char16_t>(kBuiltIn[i] - 1);
            cases.push_back({changed, 1});
        }
        changed = kBuiltIn;
        if (kBuiltIn[i] < u'9') {
            changed[i] = static_cast<char16_t>(kBuiltIn[i] + 1);
            cases.push_back({changed, 0});
        }
        changed = kBuiltIn;
        changed.erase(i, 1);
        cases.push_back({changed, 0});
        changed = kBuiltIn;
        changed.insert(i, 1, kBuiltIn[i]);
        cases.push_back({changed, 0});
    }
    return cases;
}

TEST(CheckVersion, AnswersEachCase) {
    for (const VersionCase& c : VersionCases()) {
        EXPECT_EQ(CheckVersion(c.version.c_str()), c.expected) << '"' << Narrow(c.version) << '"';
    }
}

TEST(CheckVersion, UpperAndLowerCaseLettersAnswerAlike) {
    const std::u16string letters = u"abcdefghijklmnopqrstuvwxyz";
    for (size_t i = 0; i < kBuiltIn.size(); ++i) {
        for (char16_t letter : letters) {
            std::u16string lower = kBuiltIn;
            lower[i] = letter;
            std::u16string upper = kBuiltIn;
            upper[i] = static_cast<char16_t>(letter - u'a' + u'A');
            EXPECT_EQ(CheckVersion(lower.c_str()), CheckVersion(upper.c_str())) << Narrow(lower);
            EXPECT_EQ(CheckVersion(lower.c_str()), 0) << Narrow(lower);
        }
    }
}

TEST(CheckVersion, NullIsRefused) { EXPECT_EQ(CheckVersion(nullptr), 0); }

// A long host string is refused after at most 17 units: the check never
// walks to its end. The buffer has no terminator, so reading further is
// caught by AddressSanitizer.
TEST(CheckVersion, ReadsNoFurtherThanOnePastTheVersionLength) {
    WideChar* unterminated = static_cast<WideChar*>(malloc(17 * sizeof(WideChar)));
    ASSERT_NE(unterminated, nullptr);
    for (int i = 0; i < 17; ++i) unterminated[i] = u'0';
    EXPECT_EQ(CheckVersion(unterminated), 0);
    free(unterminated);
}

// The delete exports, each given an object of each kind. A tree, a tag with a
// chain and a chain of three attributes own more than themselves, so a
// destructor of the wrong class would leak (the leak check, in every build)
// or misread memory (AddressSanitizer).
using Release = void (*)(void*);

struct NamedRelease {
    const char* name;
    Release release;
};

const NamedRelease kReleases[] = {
    {"DeleteRZXMLAttribute", DeleteRZXMLAttribute},
    {"DeleteRZXMLElement", DeleteRZXMLElement},
    {"DeleteRZXMLListElement", DeleteRZXMLListElement},
    {"DeleteRZXMLTag", DeleteRZXMLTag},
};

RZXMLAttribute* MakeChainOfThree() {
    RZXMLAttribute* head = CreateRZXMLAttribute();
    head->SetAttribute(u"a", u"1");
    head->SetAttribute(u"b", u"2");
    head->SetAttribute(u"c", u"3");
    return head;
}

RZXMLTag* MakeTagWithChain() {
    RZXMLTag* tag = CreateRZXMLTag();
    tag->SetName(u"t");
    tag->AppendAttribute(MakeChainOfThree());
    return tag;
}

RZXMLElement* MakeSmallTree() {
    RZXMLElement* root = rzxml_test::MakeElement(u"root");
    root->SetBodyText(u"text");
    root->tag->AppendAttribute(MakeChainOfThree());
    rzxml_test::AddChild(root, u"child")->SetBodyText(u"inner");
    root->AppendChildCopy(nullptr);  // a child without a tag
    rzxml_test::AddChild(root->children[0], u"grandchild");
    return root;
}

TEST(DeleteExports, EveryNameReleasesEveryKind) {
    for (const NamedRelease& r : kReleases) {
        SCOPED_TRACE(r.name);
        r.release(MakeChainOfThree());
        r.release(MakeTagWithChain());
        r.release(MakeSmallTree());
        r.release(CreateRZXMLListElement());
        r.release(CreateRZXMLAttribute());
        r.release(CreateRZXMLTag());
        r.release(CreateRZXMLElement(nullptr));
    }
}

TEST(DeleteExports, NullIsIgnored) {
    for (const NamedRelease& r : kReleases) r.release(nullptr);
}

TEST(DeleteExports, AreOneRoutine) {
    for (const NamedRelease& r : kReleases) {
        EXPECT_EQ(reinterpret_cast<void*>(r.release), reinterpret_cast<void*>(kReleases[0].release)) << r.name;
    }
}

// Something that is not one of the library's objects is left alone rather
// than destroyed through a guessed class.
TEST(DeleteExports, LeaveForeignObjectsAlone) {
    struct Foreign {
        const void* notAVtable;
        int payload;
    } foreign = {&foreign, 42};
    DeleteRZXMLElement(&foreign);
    EXPECT_EQ(foreign.payload, 42);
}

TEST(Factories, MakeEmptyObjects) {
    RZXMLAttribute* attribute = CreateRZXMLAttribute();
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(attribute->name, nullptr);
    EXPECT_EQ(attribute->nameLength, 0);
    EXPECT_EQ(attribute->value, nullptr);
    EXPECT_EQ(attribute->valueLength, 0);
    EXPECT_EQ(attribute->next, nullptr);
    DeleteRZXMLAttribute(attribute);

    RZXMLTag* tag = CreateRZXMLTag();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->name, nullptr);
    EXPECT_EQ(tag->nameLength, 0);
    EXPECT_EQ(tag->firstAttribute, nullptr);
    EXPECT_EQ(tag->emptyElement, 0);
    DeleteRZXMLTag(tag);

    RZXMLElement* element = CreateRZXMLElement(nullptr);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->children, nullptr);
    EXPECT_EQ(element->parent, nullptr);
    EXPECT_EQ(element->tag, nullptr);
    EXPECT_EQ(element->bodyText, nullptr);
    EXPECT_EQ(element->bodyTextLength, 0);
    EXPECT_EQ(element->childCount, 0);
    DeleteRZXMLElement(element);

    RZXMLListElement* list = CreateRZXMLListElement();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0);
    DeleteRZXMLListElement(list);
}

}  // namespace
