// Opening the library the way a host does, on either platform: dlopen and
// dlsym, or LoadLibraryW (given a full path, since it looks beside the
// executable first) and GetProcAddress.
#ifndef RZXML_TESTS_SHARED_LIBRARY_H
#define RZXML_TESTS_SHARED_LIBRARY_H

#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace rzxml_test {

// The opened library, or null with *error saying why.
inline void* OpenSharedLibrary(const char* path, std::string* error) {
#if defined(_WIN32)
    std::wstring wide;
    for (const char* c = path; *c != 0; ++c) wide += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    HMODULE module = LoadLibraryW(wide.c_str());
    if (module == nullptr) *error = std::string(path) + ": LoadLibraryW error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
#else
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) *error = dlerror();
    return library;
#endif
}

inline void* FindSymbol(void* library, const char* name) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
#else
    return dlsym(library, name);
#endif
}

inline void CloseSharedLibrary(void* library) {
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(library));
#else
    dlclose(library);
#endif
}

}  // namespace rzxml_test

#endif
