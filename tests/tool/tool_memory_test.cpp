// Running out of memory is reported as such, whether the tool's own reading
// of the file or the library's parse runs out, never as a fault of the file.
#include <gtest/gtest.h>

#include <string>

#include "run_tool.h"

using rzxml_tool_test::RunTool;
using rzxml_tool_test::WriteFile;

namespace {

// A document of count empty children: four bytes each, while each costs the
// library's tree a few hundred bytes.
std::string ManyChildren(std::size_t count) {
    std::string text = "<a>";
    text.reserve(count * 4 + 8);
    for (std::size_t i = 0; i < count; ++i) text += "<b/>";
    return text + "</a>\n";
}

// Why the tool's address space cannot be capped in this build; empty
// where it can.
std::string WhyNoAddressSpaceCap() {
#if defined(__SANITIZE_ADDRESS__)
    return "its shadow memory needs more address space than any cap leaves";
#elif defined(_WIN32)
    return "a process's address space is capped with setrlimit, on Linux only";
#elif defined(RZXML_TOOL_EMULATOR)
    return "under the emulator the cap would fall on the emulator, which reserves the guest's address space "
           "at once, not on the tool's own allocations";
#else
    return "";
#endif
}

TEST(ToolMemory, TheToolsOwnBuffersRunningOut) {
    if (!WhyNoAddressSpaceCap().empty()) GTEST_SKIP() << WhyNoAddressSpaceCap();
    // 32 MB of text under a 24 MB cap: reading the file cannot succeed.
    const std::string path = WriteFile("memory-large.xml", ManyChildren(8'000'000));
    for (const char* command : {"check", "outline"}) {
        const auto run = RunTool({command, path}, "/dev/null", {}, 24 * 1024);
        EXPECT_EQ(run.exitCode, 2) << command;
        EXPECT_EQ(run.out, "") << command;
        EXPECT_EQ(run.err, "rzxml: out of memory\n") << command;
    }
}

TEST(ToolMemory, TheLibrarysParseRunningOut) {
    if (!WhyNoAddressSpaceCap().empty()) GTEST_SKIP() << WhyNoAddressSpaceCap();
    // 12 MB of text is read and decoded well under 120 MB, while its tree
    // needs some 350 MB: the parse stops with false, as for a malformed text.
    const std::string path = WriteFile("memory-tree.xml", ManyChildren(3'000'000));
    const auto run = RunTool({"check", path}, "/dev/null", {}, 120 * 1024);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "rzxml: " + path + ": out of memory\n");
    // Without the cap the same file is fine.
    const auto unlimited = RunTool({"check", path});
    EXPECT_EQ(unlimited.exitCode, 0);
    EXPECT_EQ(unlimited.err, "");
}

}  // namespace
