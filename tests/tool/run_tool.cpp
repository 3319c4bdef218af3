/*
 * Starts the tool as a child process with its standard streams on files, waits for it to end, and
 * returns its exit code with the text it wrote. The Windows and POSIX versions of RunTool take the
 * same path: build the command, copy the parent's environment with the requested changes, open the
 * files, start, wait, read the captures back and delete them. Captures and test documents share
 * one temporary folder, made on first use and kept in a static until the test process exits. A
 * plain static counter numbers the capture files, so runs are meant to be made from one thread at
 * a time.
 */
#include "run_tool.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#if defined(_WIN32)
#include <direct.h>
#include <windows.h>

#include "rzxml.hpp"
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX defines this variable but leaves its declaration to the program.
extern char** environ;
#endif

namespace rzxml_tool_test {

namespace {

// Binary mode keeps line endings as the tool wrote them. A file that cannot be opened reads as an
// empty string, because the stream iterator is then at its end at once.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Owns a folder on disk: the constructor creates it and the destructor removes it with all its
// contents.
struct Folder {
    std::string path;
#if defined(_WIN32)
    Folder() {
        std::string pattern = std::filesystem::temp_directory_path().generic_string() + "rzxml-tool-test-XXXXXX";
        // _mktemp only fills in the X's of the pattern in place; the folder itself is made by the
        // next call.
        path = _mktemp(&pattern[0]);
        _mkdir(path.c_str());
    }
    ~Folder() {
        // The overload with an error code is used so that a file still in use cannot make the
        // destructor throw.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
#else
    Folder() {
        // In the system's temporary folder (TMPDIR, else /tmp).
        std::string pattern = std::filesystem::temp_directory_path().string() + "/rzxml-tool-test-XXXXXX";
        // mkdtemp replaces the X's in place and creates the folder in the same step, so pattern
        // must be a writable buffer.
        path = mkdtemp(&pattern[0]);
    }
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
#endif
};

}  // namespace

std::string TempFolder() {
    static Folder folder;
    return folder.path;
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = TempFolder() + "/" + name;
    // By its UTF-8 name on Windows too.
    std::ofstream(std::filesystem::u8path(path), std::ios::binary) << bytes;
    // The temporary stream was destroyed at the end of the statement above, so the bytes are
    // flushed and the file closed before a tool run opens it. Writing the same name again replaces
    // the earlier content.
    return path;
}

#if defined(_WIN32)
namespace {

std::wstring Wide(const std::string& utf8) {
    const std::u16string units = rzxml::Utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

// One argument of a command line as the C runtime splits it again.
std::wstring Quoted(const std::wstring& argument) {
    // An empty argument has to be quoted, or it would vanish between two spaces of the command
    // line.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only in front of a quote. One backslash before a quote becomes
        // three (2 * 1 + 1), two for the backslash and one to escape the quote; one before a
        // letter stays one.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Trailing backslashes are doubled because the closing quote follows them, and an odd number
    // would escape it.
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

HANDLE OpenInheritable(const std::wstring& path, bool write) {
    // The TRUE makes the handle inheritable; without it the child could not use it as a standard
    // stream.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// CreateProcessW with the standard handles on files. Windows has no cap on
// a process's address space that wine enforces: memoryLimitKb is not used,
// and the tests that need it are Linux-only.
Run RunTool(const std::vector<std::string>& args, const std::string& stdinFile, const std::vector<std::string>& env,
            std::size_t) {
    static int serial = 0;
    const std::string base = TempFolder() + "/run" + std::to_string(++serial);
    const std::string outPath = base + ".out";
    const std::string errPath = base + ".err";

    // The program comes first in the command line because CreateProcessW is given no separate
    // application name.
    std::wstring commandLine = Quoted(Wide(RZXML_TOOL_PATH));
    for (const std::string& argument : args) commandLine += L" " + Quoted(Wide(argument));

    std::wstring block;
    if (wchar_t* strings = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = strings; *entry != 0; entry += std::wcslen(entry) + 1) {
            const std::wstring variable = entry;
            bool replaced = false;
            for (const std::string& change : env) {
                // The "=" is kept in the name, so a change to PATH= does not also match PATHEXT=.
                const std::wstring name = Wide(change.substr(0, change.find('=') + 1));
                if (variable.compare(0, name.size(), name) == 0) replaced = true;
            }
            if (!replaced) block += variable + L'\0';
        }
        FreeEnvironmentStringsW(strings);
    }
    for (const std::string& change : env) {
        if (change.back() != '=') block += Wide(change) + L'\0';
    }
    // Each entry ends in a NUL, and this extra one ends the whole block.
    block += L'\0';

    Run run;
    HANDLE in = OpenInheritable(stdinFile == "/dev/null" ? L"NUL" : Wide(stdinFile), false);
    HANDLE out = OpenInheritable(Wide(outPath), true);
    HANDLE err = OpenInheritable(Wide(errPath), true);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process = {};
    const bool started = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                         CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                        &block[0], nullptr, &startup, &process);
    // Read before the handles are closed, since CloseHandle may set the last error itself.
    const DWORD startError = started ? 0 : GetLastError();
    for (HANDLE handle : {in, out, err}) {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    if (!started) {
        // With what the process wrote before it died, if it got that far
        // (wine's loader says there why it could not start it).
        run.err = "cannot start the tool: error " + std::to_string(startError) + "\n" + ReadAll(errPath);
        std::remove(outPath.c_str());
        std::remove(errPath.c_str());
        return run;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) run.exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}
#else
Run RunTool(const std::vector<std::string>& args, const std::string& stdinFile, const std::vector<std::string>& env,
            std::size_t memoryLimitKb) {
    static int serial = 0;
    const std::string base = TempFolder() + "/run" + std::to_string(++serial);
    const std::string outPath = base + ".out";
    const std::string errPath = base + ".err";

    // A cross build's tool runs under the emulator the tests run under, its
    // command's words joined by '|'.
    std::vector<std::string> argvStrings;
#if defined(RZXML_TOOL_EMULATOR)
    const std::string emulator = RZXML_TOOL_EMULATOR;
    // For "a|b", the first round takes "a" and moves start to 2; the second finds no bar, takes
    // "b" up to the size 3, and moves start to 4, which ends the loop.
    for (std::size_t start = 0; start <= emulator.size();) {
        const std::size_t bar = std::min(emulator.find('|', start), emulator.size());
        argvStrings.push_back(emulator.substr(start, bar - start));
        start = bar + 1;
    }
#endif
    argvStrings.push_back(RZXML_TOOL_PATH);
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken only once argvStrings is complete: a later push_back could move the
    // strings and leave them dangling.
    for (std::string& a : argvStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& change : env) {
            // Each change must hold a "=": npos + 1 is 0, which would give an empty name that
            // matches every variable.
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
    // When a file did not open, no process is started and -1 leads to the error return below.
    const pid_t pid = (in < 0 || out < 0 || err < 0) ? -1 : fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Set in the child after the fork, so the test process keeps its own limit. A value of
        // 65536 becomes 67108864 bytes.
        if (memoryLimitKb > 0) {
            const rlim_t bytes = static_cast<rlim_t>(memoryLimitKb) * 1024;
            const rlimit limit = {bytes, bytes};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        }
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails; the test then sees exit code 127. _exit runs no static
        // destructors, so the child does not delete the temporary folder its parent still uses.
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
    // A tool ended by a signal has no exit status, so exitCode keeps its initial -1.
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}
#endif

}  // namespace rzxml_tool_test
