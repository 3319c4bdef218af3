// rzxml/platform.hpp: what the C++ layer asks of the operating system,
// POSIX or Windows: opening files by name, and opening a library at run
// time. On Windows paths arrive as UTF-8 and are handed to the system as
// UTF-16 (the narrow functions would read them in the ANSI code page), and
// files open in binary mode, so that line ends arrive as they are.
#ifndef RZXML_PLATFORM_HPP
#define RZXML_PLATFORM_HPP

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "unicode.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#define RZXML_HPP_DLOPEN 1
#elif defined(__has_include)
#if __has_include(<unistd.h>)
#include <unistd.h>
#endif
#if __has_include(<dlfcn.h>)
#include <dlfcn.h>
#define RZXML_HPP_DLOPEN 1
#endif
#endif

namespace rzxml {
namespace detail {

#if defined(_WIN32)
// path as UTF-16, without the separators it may end in (the system finds no
// folder by such a name); false, with errno EINVAL, when it is not UTF-8.
inline bool WidePath(const char* path, std::u16string* wide) {
    if (!Utf8ToUtf16(path, wide)) {
        errno = EINVAL;
        return false;
    }
    while (wide->size() > 1 && (wide->back() == u'\\' || wide->back() == u'/') && (*wide)[wide->size() - 2] != u':') {
        wide->pop_back();
    }
    return true;
}
inline const wchar_t* Native(const std::u16string& wide) { return reinterpret_cast<const wchar_t*>(wide.c_str()); }
#endif

// The name of path as the functions here take it: its bytes on POSIX, its
// UTF-8 form on Windows (whose native form is UTF-16).
inline std::string PathName(const std::filesystem::path& path) {
#if defined(_WIN32)
    const std::wstring& native = path.native();
    return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(native.c_str()), native.size()));
#else
    return path.native();
#endif
}

// What fstat tells of an open file, its size in 64 bits on Windows too
// (there struct stat holds 32).
#if defined(_WIN32)
using FileStatus = struct _stat64;
inline int StatusOf(int fd, FileStatus* status) { return _fstat64(fd, status); }
#else
using FileStatus = struct stat;
inline int StatusOf(int fd, FileStatus* status) { return fstat(fd, status); }
#endif

// A descriptor for reading path, or -1 with errno set.
inline int OpenForReading(const char* path) {
#if defined(_WIN32)
    std::u16string wide;
    return WidePath(path, &wide) ? _wopen(Native(wide), _O_RDONLY | _O_BINARY) : -1;
#else
    return open(path, O_RDONLY | O_CLOEXEC);
#endif
}

// Why OpenForReading failed, from errno. Windows refuses to open a folder as
// a file with "permission denied", which is not the reason.
inline std::string OpenFailure(const char* path) {
    const int failure = errno;
#if defined(_WIN32)
    std::u16string wide;
    struct _stat64 info {};
    if (WidePath(path, &wide) && _wstat64(Native(wide), &info) == 0 && (info.st_mode & _S_IFDIR) != 0) {
        return "is a directory";
    }
#else
    (void)path;
#endif
    return std::strerror(failure);
}

// path opened for writing in binary, or null with errno set.
inline std::FILE* OpenForWriting(const char* path) {
#if defined(_WIN32)
    std::u16string wide;
    return WidePath(path, &wide) ? _wfopen(Native(wide), L"wb") : nullptr;
#else
    return std::fopen(path, "wb");
#endif
}

#ifdef RZXML_HPP_DLOPEN
// A library opened at run time: dlopen, or LoadLibraryW (whose search for a
// name without a folder starts beside the executable, so hosts give it a
// full path). Null, with *reason filled, on failure.
inline void* OpenShared(const char* path, std::string* reason) {
#if defined(_WIN32)
    std::u16string wide;
    if (!Utf8ToUtf16(path, &wide)) {
        *reason = std::string(path) + ": the path is not UTF-8";
        return nullptr;
    }
    HMODULE module = LoadLibraryW(Native(wide));
    if (module == nullptr)
        *reason = std::string(path) + ": cannot load it (error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<void*>(module);
#else
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* said = dlerror();
        *reason = said != nullptr ? said : "cannot open library";
    }
    return handle;
#endif
}

inline void* FindShared(void* handle, const char* name) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
    return dlsym(handle, name);
#endif
}

inline void CloseShared(void* handle) {
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}
#endif

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_PLATFORM_HPP
