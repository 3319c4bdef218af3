#include <gtest/gtest.h>

#include "support/wide.h"
#include "rzxml.h"

using rzxml_test::Text;

TEST(Attribute, SmokeSetAttribute) {
    RZXMLAttribute* a = CreateRZXMLAttribute();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->SetAttribute(u"id", u"1"));
    EXPECT_EQ(Text(a->GetName()), u"id");
    DeleteRZXMLAttribute(a);
}
