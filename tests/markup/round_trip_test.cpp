// Writing and reading back: the text is stable, and trees that the format
// can carry come back equal.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/tree_check.h"
#include "support/wide.h"

using rzxml_test::Describe;
using rzxml_test::Narrow;

namespace {

std::u16string Write(RZXMLElement* element) {
    std::u16string text(static_cast<size_t>(element->GetSerializedLength()) + 1, u'#');
    text.resize(static_cast<size_t>(element->ToString(&text[0])));
    return text;
}

RZXMLElement* Read(const std::u16string& text) {
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    EXPECT_TRUE(root->Parse(text.c_str(), &position, -1)) << Narrow(text);
    EXPECT_EQ(position, static_cast<int32_t>(text.size()) - 1) << Narrow(text);
    return root;
}

// Writes root, reads the text back, and checks that the tree read back
// writes the same text and, when sameTree is set, equals root.
void ExpectRoundTrip(RZXMLElement* root, bool sameTree) {
    const std::u16string first = Write(root);
    RZXMLElement* back = Read(first);
    if (sameTree) {
        EXPECT_EQ(Describe(back), Describe(root)) << Narrow(first);
    }
    EXPECT_TRUE(Write(back) == first) << Narrow(first);
    RZXMLElement* again = Read(Write(back));
    EXPECT_EQ(Describe(again), Describe(back)) << Narrow(first);
    DeleteRZXMLElement(again);
    DeleteRZXMLElement(back);
}

TEST(RoundTrip, Fixtures) {
    const std::u16string fixtures[] = {
        u"<?xml version='1.0'?><!DOCTYPE c [<!ENTITY e 'x'>]>\n"
        u"<catalog lang=\"en\" note='a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;'>\n"
        u"  <book id='1' isbn=\"0-1\"><title>XML &amp; you</title><price>9.99</price></book>\n"
        u"  <!-- a comment with <markup> -->\n"
        u"  <book id='2'><title>\u00C9t\u00E9 &#x20AC; &#x1F600;</title><empty/></book>\n"
        u"</catalog>",
        u"<a>  lead<b x=''/>tail  </a>",
        u"<r><a><b/></a><c/>text &#65; &#X41; &amp;#x41;</r>",
        u"<>nameless</>",
    };
    // Read trees need not come back equal: a body text of white space alone
    // is present but empty, and is written as nothing.
    for (const std::u16string& text : fixtures) {
        RZXMLElement* root = Read(text);
        ExpectRoundTrip(root, false);
        DeleteRZXMLElement(root);
    }
}

TEST(RoundTrip, CharacterDataSettlesAfterOneMoreRound) {
    // A section is written as <CDATA/> and its escaped content, which a later
    // read gathers into the enclosing body text; from then on the text is stable.
    RZXMLElement* root = Read(u"<a>x<![CDATA[1<2]]>y</a>");
    const std::u16string first = Write(root);
    EXPECT_EQ(first, u"<a>xy<CDATA/>1&lt;2</a>");
    RZXMLElement* second = Read(first);
    EXPECT_EQ(Describe(second), "a{xy1<2}(CDATA/1)");
    ExpectRoundTrip(second, true);
    DeleteRZXMLElement(second);
    DeleteRZXMLElement(root);
}

// Random trees within what the format carries: names that begin with a
// letter and hold no delimiter, values and body texts that do not end in
// white space and hold no NUL, no body text that is present but empty, and
// a self-closing flag only on elements without content.
class TreeMaker {
public:
    explicit TreeMaker(uint32_t seed) : random_(seed) {}

    RZXMLElement* Make(int32_t elements) {
        RZXMLElement* root = Element();
        RZXMLElement* pool[64] = {root};
        int32_t pooled = 1;
        for (int32_t i = 1; i < elements; ++i) {
            RZXMLElement* parent = pool[Pick(pooled)];
            if (parent->tag->emptyElement == 1) parent = root;
            RZXMLElement* child = Element();
            parent->AppendChild(child);
            if (pooled < 64) pool[pooled++] = child;
        }
        // The flag only where there is no content.
        for (int32_t i = 0; i < pooled; ++i) {
            RZXMLElement* e = pool[i];
            if (e->childCount == 0 && e->bodyText == nullptr && Pick(2) == 0) e->tag->SetEmptyElement(1);
        }
        return root;
    }

private:
    int32_t Pick(int32_t n) { return static_cast<int32_t>(random_() % static_cast<uint32_t>(n)); }
    size_t Of(const std::u16string& s) { return static_cast<size_t>(Pick(static_cast<int32_t>(s.size()))); }

    std::u16string Name() {
        static const std::u16string first = u"abcXYZ_:";
        static const std::u16string rest = u"abz09-.:_\u00E9\u4E2D";
        std::u16string name(1, first[Of(first)]);
        for (int32_t n = Pick(6); n > 0; --n) name += rest[Of(rest)];
        return name;
    }

    std::u16string Content() {
        static const std::u16string units = u"ab &<>\"';#x\t\n\r\u00A0\u20AC\uFFFF\xD83D\xDE00";
        std::u16string text;
        for (int32_t n = 1 + Pick(12); n > 0; --n) text += units[Of(units)];
        while (!text.empty() &&
               (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\n' || text.back() == u'\r')) {
            text.pop_back();
        }
        return text.empty() ? u"z" : text;
    }

    RZXMLElement* Element() {
        RZXMLElement* e = rzxml_test::MakeElement(Name().c_str());
        for (int32_t n = Pick(4); n > 0; --n) {
            std::u16string value = Pick(5) == 0 ? std::u16string() : Content();
            e->tag->SetAttribute(Name().c_str(), value.c_str());
        }
        if (Pick(2) == 0) e->SetBodyText(Content().c_str());
        return e;
    }

    std::mt19937 random_;
};

TEST(RoundTrip, GeneratedTrees) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        TreeMaker maker(seed);
        RZXMLElement* root = maker.Make(1 + static_cast<int32_t>(seed % 40));
        SCOPED_TRACE("seed " + std::to_string(seed));
        ExpectRoundTrip(root, true);
        DeleteRZXMLElement(root);
    }
}

}  // namespace
