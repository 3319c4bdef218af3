// check --strict as a build of the tool without Expat runs it (the Windows
// build has none), here through the same commands with the unavailable
// check linked in: it reads the document as check does, then refuses to
// judge it with a status of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "commands.h"
#include "support/temp_path.h"

namespace {

struct UncheckedCase {
    const char* name;
    const char* text;
    int exitCode;
    std::string err;  // after the file's path
};

TEST(ToolCheckWithoutExpat, StrictSaysItCannotCheck) {
    const rzxml::Library library = rzxml::Library::Linked();
    const std::string cannot = ": cannot check --strict: this build of the tool has no Expat\n";
    // Neither a pass nor the malformed status, whatever Expat would say;
    // the library's own refusal still comes first, with its status.
    const std::vector<UncheckedCase> cases = {
        {"fine.xml", "<a><b/></a>", rzxml_tool::kStrictUnavailable, cannot},
        {"bare-amp.xml", "<a>fish & chips</a>", rzxml_tool::kStrictUnavailable, cannot},
        {"broken.xml", "<a><b></a>", rzxml_tool::kNothingOrMalformed,
         ":1:7: end tag </a> does not match <b> (opened at 1:4)\n"},
    };
    for (const UncheckedCase& c : cases) {
        const std::string path = rzxml_test::UniqueTempPath(std::string("without-expat-") + c.name);
        std::ofstream(path, std::ios::binary) << c.text;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int exitCode =
            rzxml_tool::RunCheck(library, path, true, rzxml_tool::NotesOutput::Quiet, rzxml_tool::Reading());
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exitCode, c.exitCode) << c.name << err;
        EXPECT_EQ(out, "") << c.name;
        const std::string prefix = c.exitCode == rzxml_tool::kStrictUnavailable ? "rzxml: " : "";
        EXPECT_EQ(err, prefix + path + c.err) << c.name;
        // Without --strict the same commands pass what the library reads.
        const int plain =
            rzxml_tool::RunCheck(library, path, false, rzxml_tool::NotesOutput::Quiet, rzxml_tool::Reading());
        EXPECT_EQ(plain, c.exitCode == rzxml_tool::kStrictUnavailable ? rzxml_tool::kSuccess : c.exitCode) << c.name;
    }
}

}  // namespace
