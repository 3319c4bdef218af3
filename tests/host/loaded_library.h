// A test fixture that reaches the library as a host does: dlopen (on
// Windows LoadLibraryW), then the nine exports through dlsym
// (GetProcAddress); nothing of the library is linked in.
#ifndef RZXML_TESTS_HOST_LOADED_LIBRARY_H
#define RZXML_TESTS_HOST_LOADED_LIBRARY_H

#include <gtest/gtest.h>

#include <string>

#include "rzxml.h"
#include "support/shared_library.h"

namespace rzxml_test {

// SetUp opens the library again for each test and fills one typed pointer per export; TearDown
// closes the handle once the test body is done. Derived fixtures create objects through the create
// pointers and have to release them through the delete pointers before the body ends, because the
// code behind the objects' virtual calls belongs to the library.
class LoadedLibrary : public ::testing::Test {
protected:
    using CheckVersionFn = int32_t (*)(const WideChar*);
    using CreateAttributeFn = RZXMLAttribute* (*)();
    using CreateElementFn = RZXMLElement* (*)(const RZXMLElement*);
    using CreateListFn = RZXMLListElement* (*)();
    using CreateTagFn = RZXMLTag* (*)();
    using DeleteFn = void (*)(void*);

    void SetUp() override {
        std::string error;
        library = OpenSharedLibrary(RZXML_LIBRARY_PATH, &error);
        ASSERT_NE(library, nullptr) << error;
        checkVersion = Find<CheckVersionFn>("CheckVersion");
        createAttribute = Find<CreateAttributeFn>("CreateRZXMLAttribute");
        createElement = Find<CreateElementFn>("CreateRZXMLElement");
        createList = Find<CreateListFn>("CreateRZXMLListElement");
        createTag = Find<CreateTagFn>("CreateRZXMLTag");
        deleteAttribute = Find<DeleteFn>("DeleteRZXMLAttribute");
        deleteElement = Find<DeleteFn>("DeleteRZXMLElement");
        deleteList = Find<DeleteFn>("DeleteRZXMLListElement");
        deleteTag = Find<DeleteFn>("DeleteRZXMLTag");
        // Find only records a missing symbol, so the lookups above run to the end and name each
        // absent export. This check then fails SetUp, and gtest skips the test body that would
        // call a null pointer.
        ASSERT_FALSE(HasFailure()) << "an export is missing";
    }

    void TearDown() override {
        // gtest runs TearDown even after a fatal failure in SetUp, so the handle may still be null
        // here.
        if (library != nullptr) CloseSharedLibrary(library);
    }

    // The cast cannot check the signature: Fn must match what the export really takes and returns.
    template <class Fn>
    Fn Find(const char* name) {
        void* symbol = FindSymbol(library, name);
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<Fn>(symbol);
    }

    void* library = nullptr;
    CheckVersionFn checkVersion = nullptr;
    CreateAttributeFn createAttribute = nullptr;
    CreateElementFn createElement = nullptr;
    CreateListFn createList = nullptr;
    CreateTagFn createTag = nullptr;
    DeleteFn deleteAttribute = nullptr;
    DeleteFn deleteElement = nullptr;
    DeleteFn deleteList = nullptr;
    DeleteFn deleteTag = nullptr;
};

}  // namespace rzxml_test

#endif
