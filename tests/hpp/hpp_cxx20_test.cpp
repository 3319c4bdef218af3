// The handles under C++20: char8_t literals and std::u8string as names,
// values, texts, patterns and conditions.
#include <gtest/gtest.h>

#include <string>

#include "rzxml.hpp"

namespace {

// Without char8_t as a type of its own, u8 literals would be plain char arrays and would exercise
// the ordinary string arguments instead, so the build stops here.
static_assert(__cpp_char8_t, "built as C++20");

TEST(HppCxx20, Char8StringsAreUtf8Arguments) {
    rzxml::Document doc;
    const rzxml::Element root = doc.create_root(u8"caf\u00E9");
    ASSERT_TRUE(root);
    EXPECT_EQ(root.name_utf16(), u"caf\u00E9");
    const std::u8string name = u8"pr\u00EFx";
    EXPECT_TRUE(root.append_child(name).set_attribute(std::u8string_view(u8"w"), u8"\u00E9t\u00E9"));
    EXPECT_EQ(root.child(name).attribute(u8"w").value_utf16(), u"\u00E9t\u00E9");
    EXPECT_TRUE(root.child(u8"pr\u00EFx").set_text(u8"\u2603"));
    EXPECT_EQ(root.child(name).text_utf16(), u"\u2603");
    // The explicit length keeps the NUL inside the string, so the refusal concerns the whole
    // three-unit name and not a shorter "a".
    EXPECT_FALSE(root.append_child(std::u8string(u8"a\0b", 3)));

    rzxml::SelectOptions options;
    options.condition = u8"attrib.w.value='\u00E9t\u00E9'";
    EXPECT_EQ(doc.Select(name, options).size(), 1);
    EXPECT_EQ(doc.root().child(u8"pr\u00EFx").attribute(u8"w").as_int(5), 5);
}

TEST(HppCxx20, Char8ArgumentsAreCheckedAsUtf8) {
    // 0xC3 opens a two-byte UTF-8 sequence and the zero ends the string, so the sequence is cut
    // short.
    const char8_t invalid[] = {0xC3, 0};
    EXPECT_FALSE(rzxml::StringArg(invalid).ok());
    EXPECT_FALSE(rzxml::StringArg(std::u8string(invalid)).ok());
    EXPECT_TRUE(rzxml::StringArg(u8"ok").ok());
}

}  // namespace
