#include <dlfcn.h>
#include <gtest/gtest.h>

#include "rzxml.h"

TEST(Host, LoadsAllNineExports) {
    void* library = dlopen(RZXML_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : {"CheckVersion", "CreateRZXMLAttribute", "CreateRZXMLElement",
                             "CreateRZXMLListElement", "CreateRZXMLTag", "DeleteRZXMLAttribute",
                             "DeleteRZXMLElement", "DeleteRZXMLListElement", "DeleteRZXMLTag"}) {
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    }
    dlclose(library);
}
