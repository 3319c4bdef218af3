// Runs the built rzxml tool as a user would and captures what it does.
#ifndef RZXML_TESTS_TOOL_RUN_TOOL_H
#define RZXML_TESTS_TOOL_RUN_TOOL_H

#include <cstddef>
#include <string>
#include <vector>

namespace rzxml_tool_test {

struct Run {
    int exitCode = -1;  // -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

// Runs the tool with args; stdin reads stdinFile (default /dev/null).
// Variables in env ("NAME=value") are added to the environment; "NAME="
// alone removes NAME. A memoryLimitKb above 0 caps the tool's address
// space (as ulimit -v does).
Run RunTool(const std::vector<std::string>& args, const std::string& stdinFile = "/dev/null",
            const std::vector<std::string>& env = {}, std::size_t memoryLimitKb = 0);

// A fresh temporary folder for the calling test, removed at exit.
std::string TempFolder();

// Writes bytes to a new file in the temporary folder; returns its path.
std::string WriteFile(const std::string& name, const std::string& bytes);

}  // namespace rzxml_tool_test

#endif
