// The element's, tag's and attribute's Parse: results, final positions and
// the trees they leave, success and failure alike.
#include <gtest/gtest.h>

#include <string>

#include "support/tree_check.h"
#include "support/wide.h"

using rzxml_test::CheckTree;
using rzxml_test::Describe;
using rzxml_test::Narrow;
using rzxml_test::Text;

namespace {

// Stand-ins for positions that depend on the input's size.
constexpr int32_t kLast = -100;  // the input's last unit
constexpr int32_t kEnd = -200;   // the input's size

struct ParseCase {
    std::u16string input;
    bool result;
    int32_t position;
    std::string tree;
    int32_t length = -1;
};

int32_t Resolve(int32_t position, const std::u16string& input) {
    if (position == kLast) return static_cast<int32_t>(input.size()) - 1;
    if (position == kEnd) return static_cast<int32_t>(input.size());
    return position;
}

void RunCases(const ParseCase* begin, const ParseCase* end) {
    for (const ParseCase* c = begin; c != end; ++c) {
        RZXMLElement* root = CreateRZXMLElement(nullptr);
        int32_t position = 0;
        bool result = root->Parse(c->input.c_str(), &position, c->length);
        EXPECT_EQ(result, c->result) << Narrow(c->input);
        EXPECT_EQ(position, Resolve(c->position, c->input)) << Narrow(c->input);
        EXPECT_EQ(Describe(root), c->tree) << Narrow(c->input);
        EXPECT_EQ(CheckTree(root), "") << Narrow(c->input);
        DeleteRZXMLElement(root);
    }
}

TEST(ElementParse, Documents) {
    const ParseCase cases[] = {
        {u"<a x='1' y='2'>hi &amp; bye</a>", true, 30, "a[x=1,y=2]{hi & bye}"},
        {u"<a x='1' y=\"2\">hi &amp; bye</a>", true, 30, "a[x=1,y=2]{hi & bye}"},
        {u"<a/>", true, 3, "a/1"},
        {u"<a>x</a>", true, 7, "a{x}"},
        {u"<a>x</a>tail", true, 7, "a{x}"},
        {u"<?xml version='1.0'?><a/>", true, kLast, "a/1"},
        {u"junk<a/>", true, 7, "a/1"},
        {u"<r><a><b/></a><c/></r>", true, kLast, "r(a(b/1),c/1)"},
        {u"<>x</>", true, kLast, "{x}"},
        {u"< a\t>x</a>", true, kLast, "a{x}"},
        {u"<a / >x</a>", true, kLast, "a{x}"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(ElementParse, BodyTextRuns) {
    const ParseCase cases[] = {
        // Each run keeps its leading and loses its trailing white space.
        {u"<a>  x  <b/>  y  </a>", true, kLast, "a{  x  y}(b/1)"},
        {u"<a>text  <b/>  more  </a>", true, kLast, "a{text  more}(b/1)"},
        {u"<a><b></b>tail</a>", true, kLast, "a{tail}(b)"},
        {u"<a>\n</a>", true, kLast, "a{}"},
        {u"<a>\n<b/>\n</a>", true, kLast, "a{}(b/1)"},
        {u"<a> &#x20;</a>", true, kLast, "a{}"},
        {u"<a>x<!-- <b> -->y</a>", true, kLast, "a{xy}"},
        {u"<a>x<?pi a='1' ?>y</a>", true, kLast, "a{xy}"},
        {u"<a>x<?pi <b> ?>y</a>", true, kLast, "a{x ?>y}"},  // it ends at the first ">"
        {u"<a><!DOCTYPE x [<!ENTITY y 'z'>]>t</a>", true, kLast, "a{t}"},
        {u"<a><!-- > -->t</a>", true, kLast, "a{ -->t}"},  // an unbalanced ">" ends it
        {u"<a>&#65; &#X41; &; &nbsp;</a>", true, kLast, "a{&#65; &#X41; &; &nbsp;}"},
        {u"<a>&lt;&gt;&quot;&apos;&amp;amp;</a>", true, kLast, "a{<>\"'&amp;}"},
        {u"<a>x&#x3c;y&#x0;z</a>", true, kLast, "a{x<yz}"},
        {u"<a>a&#x00000041;</a>", true, kLast, "a{a&#x00000041;}"},
        {u"<a>1 > 0</a>", true, kLast, "a{1 > 0}"},
        // A reference's ";" may lie past the "<" that ends the run.
        {u"<a>x&#x<;y</a>", true, kLast, "a{xy}"},
        {u"<a>x\u00A0</a>", true, kLast, "a{x\\u00A0}"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

// Runs are read several units at a time: every unit that ends a stretch
// (a reference, the stop unit, trailing white space) is put at every
// offset within and across those blocks.
TEST(ElementParse, LongRunsWithEveryOffset) {
    for (int before = 0; before < 20; ++before) {
        for (int after = 0; after < 12; ++after) {
            for (int spaces : {0, 1, 9}) {
                const std::u16string head(static_cast<size_t>(before), u'x');
                const std::u16string tail(static_cast<size_t>(after), u'y');
                const std::u16string blank(static_cast<size_t>(spaces), u' ');
                const std::u16string input = u"<a v='" + head + u"&lt;" + tail + blank + u"'>" + head + u"&amp;" +
                                             tail + blank + u"<b/>" + blank + head + blank + u"</a>";
                const std::string h = Narrow(head);
                const std::string t = Narrow(tail);
                // The second run keeps its leading white space only when text follows it.
                const std::string kept = before > 0 ? Narrow(blank) + h : "";
                const std::string tree = "a[v=" + h + "<" + t + "]{" + h + "&" + t + kept + "}(b/1)";
                RZXMLElement* root = CreateRZXMLElement(nullptr);
                int32_t position = 0;
                EXPECT_TRUE(root->Parse(input.c_str(), &position, -1)) << Narrow(input);
                EXPECT_EQ(position, static_cast<int32_t>(input.size()) - 1) << Narrow(input);
                EXPECT_EQ(Describe(root), tree) << Narrow(input);
                DeleteRZXMLElement(root);
            }
        }
    }
}

TEST(ElementParse, Attributes) {
    const ParseCase cases[] = {
        {u"<a b c='1'></a>", true, kLast, "a[b=1]"},
        {u"<a 1b='x'></a>", true, kLast, "a[b=x]"},
        {u"<a -x='1' _y='2' :z='3'/>", true, kLast, "a/1[x=1,_y=2,:z=3]"},
        {u"<a x=' 1 '/>", true, kLast, "a/1[x= 1]"},
        {u"<a x='&#x41;&lt;'/>", true, kLast, "a/1[x=A<]"},
        {u"<a x='it&apos;s'/>", true, kLast, "a/1[x=it's]"},
        {u"<a x=\"it's\"/>", true, kLast, "a/1[x=it's]"},
        {u"<a x='say \"hi\"'/>", true, kLast, "a/1[x=say \"hi\"]"},
        {u"<a x='<>\n'/>", true, kLast, "a/1[x=<>]"},
        {u"<a x'1'/>", true, kLast, "a/1[x=1]"},
        {u"<a x=''/>", true, kLast, "a/1[x=]"},
        {u"<a x='1'y='2'/>", true, kLast, "a/1[x=1,y=2]"},
        {u"<a x='v&#x20;'/>", true, kLast, "a/1[x=v]"},
        // A reference may swallow the quote that would have closed the value.
        {u"<a x='1&#x';2'/>", true, kLast, "a/1[x=12]"},
        {u"<a \u00E9x='1'/>", true, kLast, "a/1[x=1]"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(ElementParse, CharacterData) {
    const ParseCase cases[] = {
        {u"<a><![CDATA[1<2 &amp;]]></a>", true, kLast, "a(CDATA/1{1<2 &amp;})"},
        {u"<![CDATA[x]]>", true, 12, "CDATA/1{x}"},
        {u"pre<![CDATA[]]>", true, kLast, "CDATA/1{}"},
        {u"<a>x<![CDATA[y]]>z<b/></a>", true, kLast, "a{xz}(CDATA/1{y},b/1)"},
        {u"<a><![CDATA[]]]]></a>", true, kLast, "a(CDATA/1{]]})"},
        {u"<a><![CDATA[abc", false, kEnd, "a(CDATA/1{abc})"},
        {u"<a><![CDATA[ab]]", false, kEnd, "a(CDATA/1{ab]]})"},
        // Sections longer than one growth step of the text.
        {u"<a><![CDATA[" + std::u16string(120, u'z') + u"]]></a>", true, kLast,
         "a(CDATA/1{" + std::string(120, 'z') + "})"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(ElementParse, Failures) {
    const ParseCase cases[] = {
        {u"<a></b>", false, 3, "a"},
        {u"<A></a>", false, 3, "A"},
        {u"<a></a >", false, 3, "a"},
        {u"<a></ a>", false, 3, "a"},
        {u"<a></aa>", false, 3, "a"},
        {u"<a></", false, 3, "a"},
        {u"<a>", false, kEnd, "a"},
        {u"<a>text", false, kEnd, "a{text}"},
        {u"<a><b></a>", false, 6, "a(b)"},
        {u"<a><b><c/>t</b", false, 11, "a(b{t}(c/1))"},
        {u"</a>", false, 0, "~"},
        {u"x</a><a/>", false, 1, "~"},
        // The text ends inside the start tag.
        {u"<a", false, kEnd, "?"},
        {u"<a/", false, kEnd, "a"},
        {u"<a ", false, kEnd, "a"},
        {u"<a x", false, kEnd, "a"},
        {u"<a x=", false, kEnd, "a"},
        {u"<a x='1", false, kEnd, "a"},
        {u"<a x='1/>", false, kEnd, "a"},
        {u"<a x='1'", false, kEnd, "a[x=1]"},
        {u"<a x='1' y", false, kEnd, "a[x=1]"},
        // Skipped constructs that run to the end stop one past it.
        {u"<a><!-- x", false, 10, "a"},
        {u"<a><!-- <b> -", false, 14, "a"},
        {u"<a><!-- <b> ->", false, kEnd, "a"},
        {u"<a><?pi", false, 8, "a"},
        {u"<?xml", false, 6, "~"},
        {u"<a><![CDAT", false, 11, "a"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(ElementParse, EndBoundShorterThanText) {
    const ParseCase cases[] = {
        // The end cuts the end tag: "<a>x<" is all that may be read.
        {u"<a>x</a>", false, 4, "a{x}", 5},
        {u"<a>x</a>", true, 7, "a{x}", 8},
        {u"<a/>", false, 3, "a", 3},
        // A reference that starts before the end is decoded whole.
        {u"<a>x&amp;</a>", false, 9, "a{x&}", 6},
        // The look-ahead after "<" reads past the end, never past the terminator.
        {u"<a><![CDATA[x]]></a>", false, 12, "a(CDATA/1{})", 4},
        {u"<a><?x?></a>", false, 5, "a", 4},
        {u"<a><!x></a>", false, 5, "a", 4},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(ElementParse, RefusedAtOnce) {
    const std::u16string text = u"<a/>";
    struct Case {
        int32_t position, length;
    } cases[] = {{-1, -1},
                 {4, -1},
                 {9, -1},
                 {0, 0},
                 {0, -5},
                 {2, 2},
                 {INT32_MIN, -1},
                 // Lengths so close to the 32-bit limit that positions could overflow.
                 {0, INT32_MAX},
                 {0, INT32_MAX - 15}};
    for (const Case& c : cases) {
        RZXMLElement* root = CreateRZXMLElement(nullptr);
        int32_t position = c.position;
        EXPECT_FALSE(root->Parse(text.c_str(), &position, c.length));
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(Describe(root), "~");
        EXPECT_EQ(root->bodyText, nullptr);
        DeleteRZXMLElement(root);
    }
}

TEST(ElementParse, StartsAtAGivenPosition) {
    const WideChar* text = u"<a/><b>t</b><c/>";
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 4;
    EXPECT_TRUE(root->Parse(text, &position, -1));
    EXPECT_EQ(position, 11);
    EXPECT_EQ(Describe(root), "b{t}");
    // The host's next read starts one unit on.
    RZXMLElement* next = CreateRZXMLElement(nullptr);
    ++position;
    EXPECT_TRUE(next->Parse(text, &position, -1));
    EXPECT_EQ(position, 15);
    EXPECT_EQ(Describe(next), "c/1");
    DeleteRZXMLElement(root);
    DeleteRZXMLElement(next);
}

// Parse on elements that already hold content adds to them.
TEST(ElementParse, AddsToExistingContent) {
    struct Case {
        std::u16string input;
        bool result;
        int32_t position;
        std::string tree;
    };
    // An element that already has a tag: every start tag makes a child and
    // its own text is not stored, while the children's text is.
    const Case tagged[] = {
        {u"<b/>", false, 4, "r{pre}(old,b/1)"},
        {u"text<b>t</b>more</r>", true, kLast, "r{pre}(old,b{t})"},
        {u"</x>", false, 0, "r{pre}(old)"},
        {u"<![CDATA[c]]></r>", true, kLast, "r{pre}(old,CDATA/1{c})"},
    };
    for (const Case& c : tagged) {
        RZXMLElement* root = rzxml_test::MakeElement(u"r");
        root->SetBodyText(u"pre");
        rzxml_test::AddChild(root, u"old");
        int32_t position = 0;
        EXPECT_EQ(root->Parse(c.input.c_str(), &position, -1), c.result) << Narrow(c.input);
        EXPECT_EQ(position, Resolve(c.position, c.input)) << Narrow(c.input);
        EXPECT_EQ(Describe(root), c.tree) << Narrow(c.input);
        EXPECT_EQ(CheckTree(root), "");
        DeleteRZXMLElement(root);
    }
    // Without a tag, the first start tag is the element's own; runs join the
    // existing body text, which is trimmed as a whole.
    RZXMLElement* bare = CreateRZXMLElement(nullptr);
    bare->SetBodyText(u"pre ");
    bare->AppendChildCopy(nullptr);
    int32_t position = 0;
    EXPECT_TRUE(bare->Parse(u"<a> x <b/> </a>", &position, -1));
    EXPECT_EQ(Describe(bare), "a{pre  x}(~,b/1)");
    // A second read into the same element makes children.
    position = 0;
    EXPECT_FALSE(bare->Parse(u"<c/>", &position, -1));
    EXPECT_EQ(Describe(bare), "a{pre  x}(~,b/1,c/1)");
    DeleteRZXMLElement(bare);

    // A deep copy always has a tag, even a nameless one.
    RZXMLElement* copy = CreateRZXMLElement(nullptr);
    RZXMLElement* source = CreateRZXMLElement(nullptr);
    DeleteRZXMLElement(copy);
    copy = CreateRZXMLElement(source);
    position = 0;
    EXPECT_TRUE(copy->Parse(u"<a/></>", &position, -1));
    EXPECT_EQ(Describe(copy), "?(a/1)");
    DeleteRZXMLElement(copy);
    DeleteRZXMLElement(source);
}

TEST(ElementParse, WhiteSpaceRunOnUntrimmedHostText) {
    // Trimming after a run covers the whole text, the host's part included.
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    root->SetBodyText(u"x  ");
    int32_t position = 0;
    EXPECT_TRUE(root->Parse(u"<a> </a>", &position, -1));
    EXPECT_EQ(Describe(root), "a{x}");
    EXPECT_EQ(root->bodyTextLength, 1);
    DeleteRZXMLElement(root);
}

TEST(TagParse, Directly) {
    struct Case {
        std::u16string input;
        int32_t end;
        bool result;
        int32_t position;
        std::u16string name;
        int32_t empty;
        int32_t attributes;
    } cases[] = {
        {u"<a x='1'>", 9, true, 8, u"a", 0, 1},   {u"<a x='1'/>", 10, true, 9, u"a", 1, 1},
        {u"<a x='1'/>", 9, false, 9, u"a", 0, 1},  // the ">" of "/>" lies at the end
        {u"<>", 2, true, 1, u"", 0, 0},           {u"< >", 3, true, 2, u"", 0, 0},
        {u"<abc", 4, false, 4, u"(null)", 0, 0},  // a cut name is not taken
        {u"<abc>", 3, false, 3, u"(null)", 0, 0}, {u"<a =\"'>", 7, true, 6, u"a", 0, 0},
    };
    for (const auto& c : cases) {
        RZXMLTag* tag = CreateRZXMLTag();
        int32_t position = 0;
        EXPECT_EQ(tag->Parse(c.input.c_str(), &position, c.end), c.result) << Narrow(c.input);
        EXPECT_EQ(position, c.position) << Narrow(c.input);
        EXPECT_EQ(Text(tag->name), c.name) << Narrow(c.input);
        EXPECT_EQ(tag->emptyElement, c.empty) << Narrow(c.input);
        EXPECT_EQ(tag->GetAttributeCount(), c.attributes) << Narrow(c.input);
        DeleteRZXMLTag(tag);
    }
}

TEST(TagParse, ReplacesTheNameAndAppendsAttributes) {
    RZXMLTag* tag = CreateRZXMLTag();
    tag->SetName(u"old");
    tag->SetAttribute(u"k", u"v");
    tag->SetEmptyElement(1);
    int32_t position = 0;
    EXPECT_TRUE(tag->Parse(u"<new a='1' b='2'>", &position, 17));
    EXPECT_EQ(Text(tag->name), u"new");
    EXPECT_EQ(tag->nameLength, 3);
    EXPECT_EQ(tag->emptyElement, 1);  // never cleared by reading
    EXPECT_EQ(tag->GetAttributeCount(), 3);
    EXPECT_EQ(Text(tag->GetAttributeName(2)), u"b");
    // A failed read keeps the name it had.
    position = 0;
    EXPECT_FALSE(tag->Parse(u"<cut", &position, 4));
    EXPECT_EQ(Text(tag->name), u"new");
    for (int32_t start : {-1, INT32_MAX}) {
        position = start;
        EXPECT_FALSE(tag->Parse(u"<x>", &position, 3));
        EXPECT_EQ(position, start);
    }
    position = 0;
    EXPECT_FALSE(tag->Parse(u"<x>", &position, INT32_MAX));
    EXPECT_EQ(position, 0);
    DeleteRZXMLTag(tag);
}

TEST(AttributeParse, Directly) {
    struct Case {
        std::u16string input;
        bool result;
        int32_t position;
        std::u16string name, value;
    } cases[] = {
        {u"x='1'", true, 4, u"x", u"1"},
        {u"x = \"1\"", true, 6, u"x", u"1"},
        {u"x'1'", true, 3, u"x", u"1"},
        {u"x=''", true, 3, u"x", u""},
        {u"x='a b  '", true, 8, u"x", u"a b"},
        {u"x", false, 1, u"(null)", u"(null)"},
        {u"='1'", false, 0, u"", u"(null)"},
        {u"x=", false, 2, u"x", u"(null)"},
        {u"x='ab", false, 5, u"x", u"(null)"},
        // What was read up to the last reference before the end stays, untrimmed.
        {u"x='a &amp;b", false, 11, u"x", u"a &"},
        {u"x='a &#x20;b", false, 12, u"x", u"a  "},
        {u"x='a&q", false, 6, u"x", u"a&"},
    };
    for (const auto& c : cases) {
        RZXMLAttribute* a = CreateRZXMLAttribute();
        int32_t position = 0;
        EXPECT_EQ(a->Parse(c.input.c_str(), &position, static_cast<int32_t>(c.input.size())), c.result)
            << Narrow(c.input);
        EXPECT_EQ(position, c.position) << Narrow(c.input);
        EXPECT_EQ(Text(a->name), c.name) << Narrow(c.input);
        EXPECT_EQ(Text(a->value), c.value) << Narrow(c.input);
        EXPECT_EQ(a->valueLength, a->value == nullptr ? 0 : static_cast<int32_t>(c.value.size()));
        DeleteRZXMLAttribute(a);
    }
}

TEST(AttributeParse, AppendsToAnExistingValue) {
    RZXMLAttribute* a = CreateRZXMLAttribute();
    a->SetName(u"old");
    a->SetValue(u"v ");
    int32_t position = 0;
    EXPECT_TRUE(a->Parse(u"n=' w '", &position, 7));
    EXPECT_EQ(Text(a->name), u"n");
    EXPECT_EQ(Text(a->value), u"v  w");
    EXPECT_EQ(a->valueLength, 4);
    position = -3;
    EXPECT_FALSE(a->Parse(u"n='1'", &position, 5));
    EXPECT_EQ(position, -3);
    position = 0;
    EXPECT_FALSE(a->Parse(u"n='1'", &position, INT32_MAX));
    EXPECT_EQ(position, 0);
    EXPECT_EQ(Text(a->value), u"v  w");
    DeleteRZXMLAttribute(a);
}

TEST(ElementParse, ManyAttributesAndChildren) {
    std::u16string text = u"<r";
    std::string tags, children;
    for (int i = 0; i < 2000; ++i) {
        text += u" a" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"='v'";
    }
    text += u">";
    for (int i = 0; i < 2000; ++i) text += u"<c/>";
    text += u"</r>";
    RZXMLElement* root = CreateRZXMLElement(nullptr);
    int32_t position = 0;
    ASSERT_TRUE(root->Parse(text.c_str(), &position, -1));
    EXPECT_EQ(root->tag->GetAttributeCount(), 2000);
    EXPECT_EQ(root->childCount, 2000);
    EXPECT_EQ(CheckTree(root), "");
    DeleteRZXMLElement(root);
}

}  // namespace
