#include "run_tool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace rzxml_tool_test {

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Folder {
    std::string path;
    Folder() {
        char pattern[] = "/tmp/rzxml-tool-test-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

}  // namespace

std::string TempFolder() {
    static Folder folder;
    return folder.path;
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = TempFolder() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

Run RunTool(const std::vector<std::string>& args, const std::string& stdinFile, const std::vector<std::string>& env) {
    static int serial = 0;
    const std::string base = TempFolder() + "/run" + std::to_string(++serial);
    const std::string outPath = base + ".out";
    const std::string errPath = base + ".err";

    std::vector<std::string> argvStrings = {RZXML_TOOL_PATH};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& change : env) {
            const std::string name = change.substr(0, change.find('=') + 1);
            if (entry.compare(0, name.size(), name) == 0) replaced = true;
        }
        if (!replaced) envStrings.push_back(entry);
    }
    for (const std::string& change : env) {
        if (change.back() != '=') envStrings.push_back(change);
    }
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdinFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Run run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.err = std::string("spawn failed: ") + std::strerror(spawned);
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}

}  // namespace rzxml_tool_test
