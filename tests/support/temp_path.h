// A file name in the test folder that no other test process uses: the
// C++17 and C++20 builds of one test run at once under ctest -j, and a
// fixed name lets one remove or rewrite the other's file mid-test.
#ifndef RZXML_TESTS_SUPPORT_TEMP_PATH_H
#define RZXML_TESTS_SUPPORT_TEMP_PATH_H

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace rzxml_test {

inline std::string UniqueTempPath(const std::string& name) {
    std::random_device random;
    return testing::TempDir() + std::to_string(random()) + "-" + std::to_string(random()) + "-" + name;
}

}  // namespace rzxml_test

#endif
