// rzxml.hpp's own Select and Refine: the pattern and the condition are
// checked first, and what the library would refuse, misread or ignore is
// reported with its offset and reason instead of an empty list or every
// element; otherwise the list holds what the library's Select gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rzxml.hpp"

namespace {

using rzxml::Status;

// Two items sit directly under the root and the third inside a group, so a search without
// recursion finds two and one with recursion finds three. Tea and pot share price 3, which lets a
// condition keep two of the three, and the names are not in alphabetical order, so a sort by name
// is visible in the result.
constexpr char16_t kShop[] =
    u"<shop><item name='tea' price='3'/><item name='cup' price='12'/><group><item name='pot' "
    u"price='3'/></group></shop>";

// Joins the names in list order with a space after each, the last included, so one comparison
// checks both membership and order: tea then cup gives "tea cup ", and an empty list gives an
// empty string.
std::u16string Names(const rzxml::Selection& selection) {
    std::u16string names;
    for (RZXMLElement* item : rzxml::Items(selection.list)) {
        names += rzxml::View(item->GetAttributeValueByName(u"name"));
        names += u' ';
    }
    return names;
}

TEST(HppSelect, RefusesWhatTheLibraryWouldMisreadAndSaysWhere) {
    const rzxml::Library library = rzxml::Library::Linked();
    const rzxml::ParseResult shop = library.Parse(kShop);
    ASSERT_TRUE(shop);
    struct Case {
        const char* pattern;
        const char* condition;
        Status status;
        // Counted in bytes, since these cases go in as narrow strings, and within whichever text
        // is refused: 2 is the apostrophe in the pattern "it'em", while the other rows point into
        // the condition.
        std::size_t offset;
    };
    // The offset is where the rule breaks, not where the condition starts. In
    // "attrib.name.value=tea" the operator stands at 17 and has no quoted value after it; in
    // "attrib.name.value='tea' junk" the closing apostrophe is at 22, so the leftover begins at
    // 23; "attrib." ends at 7, where a name had to follow.
    const std::vector<Case> cases = {
        {"item", "@name='tea'", Status::BadCondition, 0},                    // no condition: the library selects all
        {"item", "attrib.name.value=tea", Status::BadCondition, 17},         // no apostrophe: the library answers false
        {"item", "attrib.name.value='tea' junk", Status::BadCondition, 23},  // the library ignores the rest
        {"item", "value='tea'", Status::BadCondition, 0},
        {"item", "attrib.", Status::BadCondition, 7},
        {"it'em", "", Status::BadPattern, 2},
        {"item", "attrib.name.value='t\xFF'", Status::BadEncoding, 20},
    };
    for (const Case& c : cases) {
        const rzxml::Selection selection = library.Select(c.pattern, shop.root, true, c.condition);
        EXPECT_EQ(selection.status, c.status) << c.condition << ": " << selection.Description();
        EXPECT_EQ(selection.offset, c.offset) << c.condition;
        EXPECT_STRNE(selection.Description(), "") << c.condition;
        // A refusal must leave nothing selected, or a caller that skips the status would work on
        // elements the condition never chose.
        EXPECT_EQ(selection.Count(), 0) << c.condition;
    }
    EXPECT_EQ(library.Select(u"item", static_cast<RZXMLElement*>(nullptr)).status, Status::InvalidArgument);
    // A sort key the library reads as an attribute name no element has.
    for (const char* key : {"name desc", "name  DESC", "na me"}) {
        // The expected offset is the first space, so two spaces before DESC still give 4, and "na
        // me" gives 2. Lower-case "desc" is refused like any other stray word.
        const rzxml::Selection selection = library.Select("item", shop.root, true, "", key);
        EXPECT_EQ(selection.status, Status::InvalidArgument) << key;
        EXPECT_EQ(selection.offset, std::string(key).find(' ')) << key;
    }
    // One space and upper-case DESC is the accepted form, which shows that the refusals above are
    // not aimed at every key with a space.
    EXPECT_TRUE(library.Select("item", shop.root, true, "", "name DESC"));
}

TEST(HppSelect, SelectsAsTheLibraryDoes) {
    const rzxml::Library library = rzxml::Library::Linked();
    const rzxml::ParseResult shop = library.Parse(kShop);
    ASSERT_TRUE(shop);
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
        const rzxml::Selection selection = library.Select(c.pattern, shop.root, c.recursive, c.condition, c.sortKey);
        // This holds for the row that matches nothing too: success means the query was understood,
        // and an empty list is a valid answer.
        ASSERT_TRUE(selection) << selection.Description();
        EXPECT_EQ(Names(selection), c.names);
        // The library's own call agrees.
        rzxml::ListPtr own = library.NewList();
        // The library's call gets null where the table has an empty string, because null is how it
        // is told that there is no condition or no sort key.
        own->Select(c.pattern, shop.root.get(), c.recursive, *c.condition ? c.condition : nullptr,
                    *c.sortKey ? c.sortKey : nullptr);
        EXPECT_EQ(own->GetCount(), selection.Count());
    }
    // The narrow overload must reach the same result with condition and sort key combined: price 3
    // keeps tea and pot, and the descending sort puts tea first.
    const rzxml::Selection utf8 = library.Select("item", shop.root, true, "attrib.price.value='3'", "name DESC");
    ASSERT_TRUE(utf8);
    EXPECT_EQ(Names(utf8), u"tea pot ");
}

TEST(HppRefine, TakesAttributeConditionsOnlyAndKeepsEachElementOnce) {
    const rzxml::Library library = rzxml::Library::Linked();
    const rzxml::ParseResult shop = library.Parse(kShop);
    ASSERT_TRUE(shop);
    const rzxml::Selection all = library.Select(u"item", shop.root, true);
    ASSERT_TRUE(all);
    // The list now holds tea, cup, pot, tea. Price 3 drops cup, and the sort by name would give
    // "pot tea tea " if the repeated element were kept, so the "pot tea " expected below proves
    // that it is taken once.
    all.list->AddElement(all.list->GetElement(0), nullptr, false);  // tea twice
    const rzxml::Selection cheap = library.Refine(all.list, u"attrib.price.value='3'", u"name");
    ASSERT_TRUE(cheap) << cheap.Description();
    EXPECT_EQ(Names(cheap), u"pot tea ");
    const rzxml::Selection body = library.Refine(all.list, u"body.text='x'");
    EXPECT_EQ(body.status, Status::BadCondition);
    // Select takes an empty condition as no condition, but Refine has nothing to do without one
    // and refuses it.
    EXPECT_EQ(library.Refine(all.list, "").status, Status::BadCondition);
    EXPECT_EQ(library.Refine(static_cast<RZXMLListElement*>(nullptr), u"attrib.x").status, Status::InvalidArgument);
    EXPECT_TRUE(library.Refine(all.list, "attrib.name.value='nothing'"));
}

}  // namespace
