/*
 * Holds the reliability tests' sample document in two forms: kEveryConstruct is markup for the
 * parser, and BuildDocument assembles a tree of similar content through calls on the model alone.
 * The caller of BuildDocument owns the returned root, and deleting the root releases the elements
 * below it.
 */
#include "fixture_document.h"

#include "support/tree_check.h"

namespace rzxml_reliability {

const char16_t kEveryConstruct[] =
    u"<?xml version='1.0'?>\n"
    u"<!DOCTYPE r [<!ENTITY e 'x'> <!-- inside -->]>\n"
    u"<r a='1' b=\"it&apos;s\" c='&#x41;&lt;&#x20AC;'>lead &amp; text<!-- <b> -->"
    u"<x/><y k='v' q=\"&quot;\">inner<![CDATA[raw <data> &amp;]]>tail<w><v k='2'/></w></y>"
    u"<z k='&gt;'/>end &#x1F600; &#65;</r>";

RZXMLElement* BuildDocument() {
    RZXMLElement* root = rzxml_test::MakeElement(u"r");
    root->tag->SetAttribute(u"a", u"1");
    root->tag->SetAttribute(u"b", u"it's");
    root->tag->SetAttribute(u"c", u"A<\u20AC");
    root->SetBodyText(u"lead & text");
    rzxml_test::AddChild(root, u"x")->tag->SetEmptyElement(1);
    RZXMLElement* y = rzxml_test::AddChild(root, u"y");
    y->tag->SetAttribute(u"k", u"v");
    y->SetBodyText(u"innertail");
    RZXMLElement* cdata = rzxml_test::AddChild(y, u"CDATA");
    cdata->tag->SetEmptyElement(1);
    // References are not decoded inside CDATA, so the ampersand stays spelled out here, while the
    // root's body text holds a bare one.
    cdata->SetBodyText(u"raw <data> &amp;");
    rzxml_test::AddChild(rzxml_test::AddChild(y, u"w"), u"v")->tag->SetAttribute(u"k", u"2");
    rzxml_test::AddChild(root, u"z")->tag->SetAttribute(u"k", u">");
    RZXMLElement* loose = CreateRZXMLElement(nullptr);
    loose->SetBodyText(u"untagged");
    root->AppendChild(loose);
    return root;
}

}  // namespace rzxml_reliability
