/*
 * Finds the shared library on disk, opens it and checks its interface version before handing it
 * out. The path comes from the environment variable or, without one, from two candidates built on
 * the folder of the running executable. Each failure sets the message and returns nothing; on
 * success the message stays untouched.
 */
#include "load_library.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace rzxml_tool {

namespace {

// The folder that holds the running executable; empty when unknown.
#if defined(_WIN32)
std::string ExecutableFolder() {
    std::vector<wchar_t> path(32768);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A length that fills the buffer means the path was cut off, so it counts as a failure instead
    // of yielding a wrong folder.
    if (length == 0 || length >= path.size()) return {};
    std::string full = rzxml::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(path.data()), length));
    const std::size_t slash = full.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : full.substr(0, slash);
}

bool Exists(const std::string& path) {
    const int fd = rzxml::detail::OpenForReading(path.c_str());
    if (fd >= 0) close(fd);
    return fd >= 0;
}
#else
bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string ExecutableFolder() {
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return {};
    // readlink writes no terminating NUL, so the string is built from the returned length.
    std::string full(path.data(), static_cast<std::size_t>(length));
    const std::size_t slash = full.rfind('/');
    return slash == std::string::npos ? std::string() : full.substr(0, slash);
}
#endif

}  // namespace

std::optional<rzxml::Library> LoadLibrary(std::string* message) {
    std::string path;
    // A non-empty variable wins outright and is not tested for existence; a wrong path shows up as
    // the load error from Open.
    if (const char* named = std::getenv("RZXML_LIBRARY"); named != nullptr && *named != '\0') {
        path = named;
    } else {
        const std::string folder = ExecutableFolder();
        const std::vector<std::string> candidates = {
            folder + "/" RZXML_LIBRARY_FILE,
            folder + "/" RZXML_LIBDIR_FROM_BINDIR "/" RZXML_LIBRARY_FILE,
        };
        for (const std::string& candidate : candidates) {
            // The first file that exists is final: if it fails to open, the second candidate is
            // not tried.
            if (Exists(candidate)) {
                path = candidate;
                break;
            }
        }
        if (path.empty()) {
            *message = "cannot find " RZXML_LIBRARY_FILE " (looked in " + candidates[0] + " and " + candidates[1] +
                       "); set RZXML_LIBRARY to its path";
            return std::nullopt;
        }
    }
    rzxml::Result error;
    rzxml::Library library = rzxml::Library::Open(path.c_str(), &error);
    if (!library.Valid()) {
        *message = "cannot load the library: " + error.description;
        return std::nullopt;
    }
    if (!library.CheckVersion()) {
        *message = path + " does not serve interface version " + rzxml::Utf16ToUtf8(RZXML_INTERFACE_VERSION);
        return std::nullopt;
    }
    return library;
}

}  // namespace rzxml_tool
