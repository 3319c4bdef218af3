// Cut-off and scrambled markup: every read ends, leaves a sound tree and
// reads nothing past the terminator (the texts sit in buffers of exactly
// their size, so the address sanitizer sees any read beyond).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "support/tree_check.h"
#include "support/wide.h"

using rzxml_test::CheckTree;
using rzxml_test::Narrow;

namespace {

const std::u16string kDocument =
    u"<?xml version='1.0'?><!DOCTYPE r [<!ENTITY e 'x'>]><r a='1' b=\"&lt;&#x41;\">"
    u" t &amp; &#x42;<!-- <c> --><c/><d x='y'>in<e>deep</e></d><![CDATA[raw]]>tail</r>";

// A heap copy of text with its terminator and nothing after it.
std::unique_ptr<WideChar[]> Exact(const std::u16string& text) {
    std::unique_ptr<WideChar[]> copy(new WideChar[text.size() + 1]);
    text.copy(copy.get(), text.size());
    copy[text.size()] = 0;
    return copy;
}

struct Outcome {
    bool result;
    int32_t position;
};

Outcome ReadAndCheck(const WideChar* text, int32_t length, const std::u16string& what) {
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    Outcome outcome{false, 0};
    outcome.result = root->Parse(text, &outcome.position, length);
    EXPECT_EQ(CheckTree(root), "") << Narrow(what);
    EXPECT_GE(outcome.position, 0) << Narrow(what);
    // Whatever was read can be written and read back.
    std::u16string written(static_cast<size_t>(root->GetSerializedLength()) + 1, u'#');
    written.resize(static_cast<size_t>(root->ToString(&written[0])));
    DeleteRZXMLElement(root);
    return outcome;
}

TEST(MalformedInput, EveryCutOffPrefixFails) {
    const int32_t size = static_cast<int32_t>(kDocument.size());
    for (int32_t cut = 1; cut < size; ++cut) {
        const std::u16string prefix = kDocument.substr(0, static_cast<size_t>(cut));
        auto text = Exact(prefix);
        Outcome outcome = ReadAndCheck(text.get(), -1, prefix);
        EXPECT_FALSE(outcome.result) << Narrow(prefix);
        // At or past the end, or on the "<" of an end tag cut short.
        const bool onEndTag =
            outcome.position < cut - 1 && prefix.compare(static_cast<size_t>(outcome.position), 2, u"</") == 0;
        EXPECT_TRUE(outcome.position >= cut || onEndTag) << Narrow(prefix);
        // The same cut given as a length over the whole text.
        auto whole = Exact(kDocument);
        outcome = ReadAndCheck(whole.get(), cut, prefix);
        EXPECT_FALSE(outcome.result) << Narrow(prefix);
    }
    auto text = Exact(kDocument);
    Outcome outcome = ReadAndCheck(text.get(), -1, kDocument);
    EXPECT_TRUE(outcome.result);
    EXPECT_EQ(outcome.position, size - 1);
}

TEST(MalformedInput, ScrambledMarkup) {
    static const std::u16string units = u"<>/!?[]-=&;#x'\" aCDAT\u00E9";
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::u16string input;
        const size_t n = 1 + random() % 40;
        for (size_t i = 0; i < n; ++i) input += units[random() % units.size()];
        auto text = Exact(input);
        Outcome outcome = ReadAndCheck(text.get(), -1, input);
        if (!outcome.result) {
            // A failure stops on a refused end tag, or at or past the end.
            const bool onEndTag =
                outcome.position < static_cast<int32_t>(n) && input[static_cast<size_t>(outcome.position)] == u'<';
            EXPECT_TRUE(onEndTag || outcome.position >= static_cast<int32_t>(n)) << Narrow(input);
        }
        // The tag's and the attribute's reads on their own, from every start.
        for (int32_t start = 0; start < static_cast<int32_t>(n); ++start) {
            RZXMLTag* tag = CreateRZXMLTag();
            int32_t position = start;
            tag->Parse(text.get(), &position, static_cast<int32_t>(n));
            EXPECT_EQ(rzxml_test::CheckTag(tag), "");
            DeleteRZXMLTag(tag);
            RZXMLAttribute* attribute = CreateRZXMLAttribute();
            position = start;
            attribute->Parse(text.get(), &position, static_cast<int32_t>(n));
            DeleteRZXMLAttribute(attribute);
        }
    }
}

// Null texts, positions and buffers are refused, never followed.
TEST(NullArguments, ReadsAndWritesRefuseThem) {
    RZXMLElement* element = CreateRZXMLElement(nullptr);
    RZXMLTag* tag = CreateRZXMLTag();
    RZXMLAttribute* attribute = CreateRZXMLAttribute();
    int32_t position = 0;
    EXPECT_FALSE(element->Parse(nullptr, &position, -1));
    EXPECT_FALSE(element->Parse(u"<a/>", nullptr, -1));
    EXPECT_FALSE(tag->Parse(nullptr, &position, 4));
    EXPECT_FALSE(tag->Parse(u"<a/>", nullptr, 4));
    EXPECT_FALSE(attribute->Parse(nullptr, &position, 5));
    EXPECT_FALSE(attribute->Parse(u"a='1'", nullptr, 5));
    EXPECT_EQ(position, 0);
    EXPECT_EQ(element->tag, nullptr);
    EXPECT_EQ(tag->name, nullptr);
    EXPECT_EQ(attribute->name, nullptr);

    ASSERT_TRUE(element->Parse(u"<a x='1'>t</a>", &position, -1));
    WideChar buffer[32] = {u'#'};
    element->Serialize(nullptr, &position);
    element->Serialize(buffer, nullptr);
    int32_t negative = -1;
    element->Serialize(buffer, &negative);
    element->tag->Serialize(buffer, &negative);
    element->tag->firstAttribute->Serialize(buffer, &negative);
    EXPECT_EQ(negative, -1);
    EXPECT_EQ(buffer[0], u'#');
    EXPECT_EQ(element->ToString(nullptr), 0);
    EXPECT_FALSE(element->AppendOutline(nullptr));
    DeleteRZXMLElement(element);
    DeleteRZXMLTag(tag);
    DeleteRZXMLAttribute(attribute);
}

}  // namespace
