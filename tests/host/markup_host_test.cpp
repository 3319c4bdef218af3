// Reading, writing and outlining reached the way a host reaches them: the
// library is loaded with dlopen, objects come from the exports found with
// dlsym, and everything else goes through virtual operations and members.
#include <gtest/gtest.h>

#include <string>

#include "host/loaded_library.h"
#include "rzxml.h"

namespace {

// The tests feed markup to Parse, look at the objects it built, and write them back into buffers
// sized by GetSerializedLength. Position is shared by reading and writing: after a read it rests
// on the last character taken, not one past it.
class MarkupHost : public rzxml_test::LoadedLibrary {};

TEST_F(MarkupHost, ReadWriteAndOutline) {
    const std::u16string text = u"<?xml version='1.0'?><r a=\"it's\"><b>x &amp; y<![CDATA[<z>]]></b><c/>tail</r>";
    RZXMLElement* root = createElement(nullptr);
    int32_t position = 0;
    ASSERT_TRUE(root->Parse(text.c_str(), &position, -1));
    EXPECT_EQ(position, static_cast<int32_t>(text.size()) - 1);
    EXPECT_EQ(std::u16string(root->GetTagName()), u"r");
    EXPECT_EQ(std::u16string(root->bodyText), u"tail");
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(std::u16string(root->GetChild(0)->bodyText), u"x & y");

    const int32_t length = root->GetSerializedLength();
    // One extra character holds the terminator that ToString adds; the other is a '#' that must
    // survive, which shows that nothing was written past it.
    std::u16string buffer(static_cast<size_t>(length) + 2, u'#');
    EXPECT_EQ(root->ToString(&buffer[0]), length);
    EXPECT_EQ(buffer[static_cast<size_t>(length)], 0);
    EXPECT_EQ(buffer[static_cast<size_t>(length) + 1], u'#');
    buffer.resize(static_cast<size_t>(length));
    // Body text is written before the children, so "tail" moves ahead of b. The CDATA section has
    // become a child named CDATA, and values are written in single quotes, which makes the
    // apostrophe &apos;.
    EXPECT_EQ(buffer, u"<r a='it&apos;s'>tail<b>x &amp; y<CDATA/>&lt;z&gt;</b><c/></r>");

    std::u16string outline(64, u'#');
    // AppendOutline gets an empty string to start from; the remaining '#' contain no terminator
    // that find could mistake for its own.
    outline[0] = 0;
    EXPECT_TRUE(root->AppendOutline(&outline[0]));
    EXPECT_EQ(outline.substr(0, outline.find(u'\0')), u"1r\n2b\n3CDATA\n2c\n");
    deleteElement(root);
}

TEST_F(MarkupHost, FailedReadKeepsWhatItBuilt) {
    RZXMLElement* root = createElement(nullptr);
    int32_t position = 0;
    EXPECT_FALSE(root->Parse(u"<a><b></a>", &position, -1));
    // Index 6 is the '<' of </a>, the end tag that does not match the open b.
    EXPECT_EQ(position, 6);
    ASSERT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(std::u16string(root->GetChild(0)->GetTagName()), u"b");
    deleteElement(root);
}

TEST_F(MarkupHost, TagsAndAttributesReadAndWriteOnTheirOwn) {
    RZXMLTag* tag = createTag();
    int32_t position = 0;
    ASSERT_TRUE(tag->Parse(u"<t x='1' y=\"<\"/>", &position, 16));
    EXPECT_EQ(position, 15);
    EXPECT_EQ(tag->IsEmptyElement(), 1);
    std::u16string written(static_cast<size_t>(tag->GetSerializedLength()), u'#');
    // Position is now the write offset, so it goes back to 0 from the 15 that Parse left.
    position = 0;
    tag->Serialize(&written[0], &position);
    EXPECT_EQ(written, u"<t x='1' y='&lt;'/>");
    deleteTag(tag);

    RZXMLAttribute* attribute = createAttribute();
    position = 0;
    ASSERT_TRUE(attribute->Parse(u"n='v '", &position, 6));
    EXPECT_EQ(position, 5);
    EXPECT_EQ(std::u16string(attribute->GetValue()), u"v");
    // The blank inside the quotes is dropped from the value, yet the length is 6 again, because
    // the written form " n='v'" begins with a blank.
    EXPECT_EQ(attribute->GetSerializedLength(), 6);
    deleteAttribute(attribute);
}

}  // namespace
