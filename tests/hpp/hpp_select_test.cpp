// Document's Select and Refine: the pattern and the condition are checked
// first, and what the library would refuse, misread or ignore is reported
// with its offset and reason instead of an empty list or every element;
// otherwise the list holds what the library's Select gives.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rzxml.hpp"

namespace {

using rzxml::Status;

// Runs Select and Refine over one small shop: tea and cup stand directly under the root, pot one
// level down in a group, and tea and pot share the price 3. Each test parses its own Document,
// Options packs the arguments, and Names flattens a result to one string, so that order and
// repetition are compared at once. Refusals are checked by status and place, while the table of
// accepted calls is also run on a list of the library's own. The expected names depend on this
// text, so the two change together.
constexpr char16_t kShop[] =
    u"<shop><item name='tea' price='3'/><item name='cup' price='12'/><group><item name='pot' "
    u"price='3'/></group></shop>";

// A space follows each name, the last one too, so tea and cup give "tea cup " and an empty
// selection gives an empty string.
std::u16string Names(const rzxml::ElementSelection& selection) {
    std::u16string names;
    for (const rzxml::Element item : selection) {
        names += item.attribute(u"name").value_utf16();
        names += u' ';
    }
    return names;
}

// An argument left out stays an empty StringArg, which Select takes as no condition or no sort
// key. Narrow and UTF-16 text both pass through here.
rzxml::SelectOptions Options(bool recursive, rzxml::StringArg condition = {}, rzxml::StringArg sortKey = {}) {
    rzxml::SelectOptions options;
    options.recursive = recursive;
    options.condition = std::move(condition);
    options.sortKey = std::move(sortKey);
    return options;
}

TEST(HppSelect, RefusesWhatTheLibraryWouldMisreadAndSaysWhere) {
    rzxml::Document shop;
    ASSERT_TRUE(shop.Parse(kShop));
    struct Case {
        const char* pattern;
        const char* condition;
        Status status;
        std::optional<std::size_t> offset;  // none: refused whole, without a place
    };
    const std::vector<Case> cases = {
        {"item", "@name='tea'", Status::BadCondition, 0},                    // no condition: the library selects all
        {"item", "attrib.name.value=tea", Status::BadCondition, 17},         // no apostrophe: the library answers false
        {"item", "attrib.name.value='tea' junk", Status::BadCondition, 23},  // the library ignores the rest
        {"item", "value='tea'", Status::BadCondition, 0},
        {"item", "attrib.", Status::BadCondition, 7},
        {"it'em", "", Status::BadPattern, 2},
        {"item", "attrib.name.value='t\xFF'", Status::BadEncoding, 20},  // not UTF-8: StringArg refuses it
    };
    for (const Case& c : cases) {
        // Options turns the narrow condition into a StringArg, so the row with the byte FF is
        // refused by then; the refusal shows in the status Select returns.
        const rzxml::Selection selection = shop.Select(c.pattern, Options(true, c.condition));
        EXPECT_EQ(selection.status, c.status) << c.condition << ": " << selection.Description();
        if (c.offset) {
            EXPECT_EQ(selection.offset, *c.offset) << c.condition;
        }
        EXPECT_STRNE(selection.Description(), "") << c.condition;
        EXPECT_EQ(selection.Count(), 0) << c.condition;
    }
    // A refused argument's place: the byte and the character column.
    const rzxml::Selection accented = shop.Select("item", Options(true, "attrib.n\xC3\xA9.value='\xFF'"));
    // The offset counts bytes from 0, the column characters from 1. Before the byte FF stand 18
    // bytes but 17 characters, since the accented letter takes two bytes, so both come out as 18.
    EXPECT_EQ(accented.status, Status::BadEncoding);
    EXPECT_EQ(accented.offset, 18u);
    EXPECT_EQ(accented.line, 1u);
    EXPECT_EQ(accented.column, 18u);
    // The explicit length 9 keeps the NUL inside the view, at offset 8 and so in column 9. The
    // selection given is itself a refused one, yet the status reported is that of the condition.
    const rzxml::Selection nul = shop.Refine(accented, std::u16string_view(u"attrib.a\0", 9));
    EXPECT_EQ(nul.status, Status::BadEncoding);
    EXPECT_EQ(nul.offset, 8u);
    EXPECT_EQ(nul.column, 9u);
    EXPECT_EQ(shop.Select(rzxml::Element(), u"item").status, Status::InvalidArgument);
    EXPECT_EQ(rzxml::Document().Select(u"item").status, Status::InvalidArgument);
    // A sort key the library reads as an attribute name no element has.
    for (const char* key : {"name desc", "name  DESC", "na me"}) {
        const rzxml::Selection selection = shop.Select("item", Options(true, "", key));
        EXPECT_EQ(selection.status, Status::InvalidArgument) << key;
        // The place is the first space: 4 for "name desc" and for the key with two spaces, 2 for
        // "na me".
        EXPECT_EQ(selection.offset, std::string(key).find(' ')) << key;
    }
    EXPECT_TRUE(shop.Select("item", Options(true, "", "name DESC")));
}

TEST(HppSelect, SelectsAsTheLibraryDoes) {
    rzxml::Document shop;
    ASSERT_TRUE(shop.Parse(kShop));
    struct Case {
        const char16_t* pattern;
        bool recursive;
        const char16_t* condition;
        const char16_t* sortKey;
        const char16_t* names;
    };
    const std::vector<Case> cases = {
        {u"item", false, u"", u"", u"tea cup "},
        {u"item", true, u"", u"", u"tea cup pot "},
        {u"item", true, u"attrib.price.value='3'", u"", u"tea pot "},
        {u"item", true, u"", u"name", u"cup pot tea "},
        {u"item", true, u"", u"name DESC", u"tea pot cup "},
        {u"item", true, u"attrib.name.value='nothing'", u"", u""},  // no match is no failure
    };
    for (const Case& c : cases) {
        const rzxml::ElementSelection selection = shop.Select(c.pattern, Options(c.recursive, c.condition, c.sortKey));
        ASSERT_TRUE(selection) << selection.Description();
        EXPECT_EQ(Names(selection), c.names);
        // The library's own call agrees, element for element.
        rzxml::ListPtr own = shop.library().NewList();
        // The library's call gets null where the table has an empty string, the counterpart of an
        // option left empty.
        own->Select(c.pattern, shop.root().get(), c.recursive, *c.condition ? c.condition : nullptr,
                    *c.sortKey ? c.sortKey : nullptr);
        // The sizes must agree before the loop indexes both lists; the loop then compares
        // pointers, so an equal copy of an element would not pass.
        ASSERT_EQ(own->GetCount(), selection.size());
        for (int32_t i = 0; i < selection.size(); ++i) EXPECT_EQ(selection[i].get(), own->GetElement(i));
    }
    const rzxml::ElementSelection utf8 = shop.Select("item", Options(true, "attrib.price.value='3'", "name DESC"));
    ASSERT_TRUE(utf8);
    EXPECT_EQ(Names(utf8), u"tea pot ");
}

TEST(HppRefine, TakesAttributeConditionsOnlyAndKeepsEachElementOnce) {
    rzxml::Document shop;
    ASSERT_TRUE(shop.Parse(kShop));
    const rzxml::ElementSelection all = shop.Select(u"item", Options(true));
    ASSERT_TRUE(all);
    // Puts a repetition into the list that Select itself did not give. Had Refine kept it, the
    // names below would read "pot tea tea ".
    all.list->AddElement(all.list->GetElement(0), nullptr, false);  // tea twice
    const rzxml::ElementSelection cheap = shop.Refine(all, u"attrib.price.value='3'", u"name");
    ASSERT_TRUE(cheap) << cheap.Description();
    EXPECT_EQ(Names(cheap), u"pot tea ");
    EXPECT_EQ(Names(shop.Refine(all, "attrib.price.value='3'", "name")), u"pot tea ");
    const rzxml::ElementSelection body = shop.Refine(all, u"body.text='x'");
    EXPECT_EQ(body.status, Status::BadCondition);
    // Refine needs a condition: the empty one that Select takes as "all" is refused here.
    EXPECT_EQ(shop.Refine(all, "").status, Status::BadCondition);
    EXPECT_EQ(shop.Refine(rzxml::Selection(), u"attrib.x").status, Status::InvalidArgument);
    EXPECT_EQ(shop.Refine(all, "attrib.name.value='\xFF'").status, Status::BadEncoding);
    // A condition that is well formed but matches nothing still counts as success, as it does for
    // Select.
    EXPECT_TRUE(shop.Refine(all, "attrib.name.value='nothing'"));
}

}  // namespace
