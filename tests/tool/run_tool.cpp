#include "run_tool.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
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
        // In the system's temporary folder (TMPDIR, else /tmp).
        std::string pattern = std::filesystem::temp_directory_path().string() + "/rzxml-tool-test-XXXXXX";
        path = mkdtemp(&pattern[0]);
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

Run RunTool(const std::vector<std::string>& args, const std::string& stdinFile, const std::vector<std::string>& env,
            std::size_t memoryLimitKb) {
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

    Run run;
    const int in = open(stdinFile.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = (in < 0 || out < 0 || err < 0) ? -1 : fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (memoryLimitKb > 0) {
            const rlim_t bytes = static_cast<rlim_t>(memoryLimitKb) * 1024;
            const rlimit limit = {bytes, bytes};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    for (int fd : {in, out, err}) {
        if (fd >= 0) close(fd);
    }
    if (pid < 0) {
        run.err = std::string("cannot start the tool: ") + std::strerror(errno);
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
