// rzxml.hpp's one failure convention: every call that can fail says what
// happened (a status of its own for each cause), where (offset in what the
// call was given) and why (Description()).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "rzxml.hpp"

namespace {

using namespace std::string_literals;
using rzxml::Status;

TEST(HppResult, EachFailureNamesWhatHappenedAndWhere) {
    const rzxml::Library library = rzxml::Library::Linked();
    // The tests count on this folder not existing: nothing here creates it, so reading, writing or
    // opening a shared object inside it has to fail.
    const std::string missingFolder = (std::filesystem::temp_directory_path() / "rzxml-no-such-folder").string();
    // Owns the element that a case below saves. The lambdas capture by reference, so root and
    // library must outlive the loop that calls them.
    rzxml::ElementPtr root = library.Parse(u"<a/>").root;
    // Holds the call itself, not its result, so each one runs in the loop, next to its checks.
    struct Case {
        const char* name;
        std::function<rzxml::Result()> call;
        Status status;
        std::size_t offset;
    };
    // Reduces the parse result to the part every failing call shares, so that all the cases fit
    // one signature.
    const auto parse = [&](std::u16string_view text) { return static_cast<rzxml::Result>(library.Parse(text)); };
    const auto load = [&](std::string_view bytes) { return static_cast<rzxml::Result>(library.Load(bytes)); };
    // Offsets count from 0 in the units of the input: UTF-16 units for Parse, bytes for Load. In
    // the first case the closing tag that does not match begins at 6. In the second it is 7,
    // because the accented letter takes two bytes. The s suffix keeps the NUL inside the string; a
    // plain literal would end at it.
    const std::vector<Case> cases = {
        {"a malformed text, at the unit where the parser stopped", [&] { return parse(u"<a><b></a>"); },
         Status::Malformed, 6},
        {"a malformed load, at the byte", [&] { return load("<\xC3\xA9><b></\xC3\xA9>"); }, Status::Malformed, 7},
        {"a NUL in a text", [&] { return parse(u"<a>\0</a>"s); }, Status::HoldsNul, 3},
        {"invalid UTF-8", [&] { return load("<a>\xFF</a>"); }, Status::BadEncoding, 3},
        {"a file that is not there",
         [&] { return static_cast<rzxml::Result>(library.LoadFile((missingFolder + "/in.xml").c_str())); },
         Status::ReadError, rzxml::kNoOffset},
        {"a file that cannot be written",
         [&] { return rzxml::Element(root.get()).SaveFile(missingFolder + "/out.xml"); }, Status::WriteError,
         rzxml::kNoOffset},
        {"no element to save", [&] { return rzxml::Element().SaveFile(missingFolder + "/out.xml"); },
         Status::InvalidArgument, rzxml::kNoOffset},
        {"a shared object that is not there",
         [&] {
             // Open reports through its second argument, so the lambda hands that back as the
             // outcome.
             rzxml::Result result;
             rzxml::Library::Open((missingFolder + "/librzxml.so").c_str(), &result);
             return result;
         },
         Status::LibraryError, rzxml::kNoOffset},
    };
    for (const Case& c : cases) {
        const rzxml::Result result = c.call();
        EXPECT_FALSE(result) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name << ": " << rzxml::StatusName(result.status);
        EXPECT_EQ(result.offset, c.offset) << c.name;
        EXPECT_STRNE(result.Description(), "") << c.name;
    }
}

TEST(HppResult, SyntaxChecksFollowTheConvention) {
    const rzxml::SyntaxCheck condition = rzxml::CheckCondition(u"attrib.id.value=3");
    EXPECT_FALSE(condition);
    EXPECT_EQ(condition.status, Status::BadCondition);
    // Counting from 0, the = sign is at 15, right after the fourteen letters and the dots before
    // it.
    EXPECT_EQ(condition.offset, 15u);
    EXPECT_STREQ(condition.Description(), condition.reason);
    const rzxml::SyntaxCheck pattern = rzxml::CheckPattern(u"it'em");
    EXPECT_EQ(pattern.status, Status::BadPattern);
    // The quote mark is the third unit, hence 2.
    EXPECT_EQ(pattern.offset, 2u);
    EXPECT_STRNE(pattern.Description(), "");
    EXPECT_EQ(rzxml::CheckCondition(u"attrib.id").status, Status::Ok);
}

TEST(HppResult, SuccessCarriesNoPlaceOrWords) {
    const rzxml::ParseResult parsed = rzxml::Library::Linked().Parse(u"<a/>");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed.status, Status::Ok);
    // Success has a marker of its own, as 0 would be a real place: the start of the input.
    EXPECT_EQ(parsed.offset, rzxml::kNoOffset);
    EXPECT_STREQ(parsed.Description(), "");
}

}  // namespace
