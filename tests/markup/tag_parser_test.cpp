// The start-tag reader's two ways (tag_parser.cpp): a document's reader
// carves a start tag with its name, and each verbatim attribute with its
// two strings, in one piece (ReadNewStartTag, ReadVerbatimAttribute); the
// tag's own Parse reads the general way (ReadStartTagReference), and the
// tests hold the first to the second.
#include <gtest/gtest.h>

#include <string>

#include "support/tree_check.h"
#include "support/wide.h"

using rzxml_test::CheckTree;
using rzxml_test::Narrow;

namespace {

// The tag, its name and its attributes as text, lengths included.
std::string TagPrint(const RZXMLTag* tag) {
    if (tag == nullptr) return "no tag";
    std::string out =
        Narrow(tag->name) + "/" + std::to_string(tag->nameLength) + " e" + std::to_string(tag->emptyElement);
    for (const RZXMLAttribute* a = tag->firstAttribute; a != nullptr; a = a->next) {
        out += " [" + Narrow(a->name) + "/" + std::to_string(a->nameLength) + "=" + Narrow(a->value) + "/" +
               std::to_string(a->valueLength) + "]";
    }
    return out;
}

// A document's reader carves a start tag, its name and each verbatim attribute
// (no reference in the value, nothing to trim) in one piece; the tag's own
// Parse reads every start tag the reference way, block by block. Both must
// read every start tag alike, at every end bound: the same tag, result
// and position wherever the element's reading stops with the tag.
TEST(TagParser, StartTagsReadAsTheTagsOwnParseReadsThem) {
    const std::u16string longValue(40, u'v');
    const std::u16string hugeValue(5000, u'h');  // beyond what a page carves
    const std::u16string tags[] = {
        u"<a/>",
        u"<abcdefghi/>",
        u"<abcdefghijklmnopq x='1'/>",
        u"< a x='1'/>",
        u"<a x='1' y=\"22\" zz='333' www='4444'/>",
        u"<a x=''/>",
        u"<a x=\"\"/>",
        u"<a x='a\"b'/>",
        u"<a x=\"it's\"/>",
        u"<a x='1 '/>",
        u"<a x=' 1'/>",
        u"<a x='1\t'/>",
        u"<a x='1&#x20;'/>",
        u"<a x='&amp;'/>",
        u"<a x='a&lt;b'/>",
        u"<a x='a&b'/>",
        u"<a x='12345678'/>",
        u"<a x='123456789'/>",
        u"<a x='1234567890123456'/>",
        u"<a x='12345678901234567'/>",
        u"<a x='" + longValue + u"'/>",
        u"<a x='" + hugeValue + u"'/>",
        u"<a abcdefghijklmnopqrstuvwxyz='v'/>",
        u"<a b c='1'/>",
        u"<a 1b='x'/>",
        u"<a b = \t 'x'/>",
        u"<a b=x c='y'/>",
        u"<a x='<>'/>",
        u"<a:b c:d='e'/>",
        u"<a x='1'>",
        u"<a\tx='1'\n/>",
        u"<a x='1'",
        u"<a x='1",
        u"<a x=",
        u"<a x",
    };
    for (const std::u16string& text : tags) {
        const int32_t size = static_cast<int32_t>(text.size());
        for (int32_t end = 1; end <= size; ++end) {
            if (end < size - 12 && end > 12) end = size - 12;  // the huge value: its two ends
            RZXMLTag* tag = CreateRZXMLTag();
            int32_t tagPosition = 0;
            const bool tagResult = tag->Parse(text.c_str(), &tagPosition, end);
            RZXMLElement* root = CreateRZXMLElement(nullptr);
            int32_t position = 0;
            const bool result = root->Parse(text.c_str(), &position, end);
            const std::string where =
                Narrow(text.size() > 60 ? text.substr(0, 60) : text) + " end " + std::to_string(end);
            EXPECT_EQ(TagPrint(root->tag), TagPrint(tag)) << where;
            if (!tagResult || tag->emptyElement == 1) {
                EXPECT_EQ(result, tagResult) << where;
                EXPECT_EQ(position, tagPosition) << where;
            }
            EXPECT_EQ(CheckTree(root), "") << where;
            DeleteRZXMLElement(root);
            DeleteRZXMLTag(tag);
        }
    }
}

// Across the pages of a long document: attributes that fill a page up to
// its last bytes, then the next, are read whole either way.
TEST(TagParser, ManyVerbatimAttributesAcrossPages) {
    std::u16string text = u"<r>";
    for (int i = 0; i < 3000; ++i) {
        text += u"<c";
        for (int k = 0; k <= i % 5; ++k) {
            text += u" n" + std::u16string(static_cast<size_t>(i % 7), u'n') + u"='" +
                    std::u16string(static_cast<size_t>((i * 7 + k) % 23), u'v') + (i % 11 == 0 ? u"&amp;" : u"") + u"'";
        }
        text += u"/>";
    }
    text += u"</r>";
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    ASSERT_TRUE(root->Parse(text.c_str(), &position, -1));
    ASSERT_EQ(root->childCount, 3000);
    EXPECT_EQ(CheckTree(root), "");
    int32_t at = 3;
    for (int32_t i = 0; i < root->childCount; ++i) {
        RZXMLTag* tag = CreateRZXMLTag();
        int32_t tagPosition = at;
        ASSERT_TRUE(tag->Parse(text.c_str(), &tagPosition, static_cast<int32_t>(text.size())));
        EXPECT_EQ(TagPrint(root->children[i]->tag), TagPrint(tag)) << i;
        DeleteRZXMLTag(tag);
        at = tagPosition + 1;
    }
    DeleteRZXMLElement(root);
}

}  // namespace
