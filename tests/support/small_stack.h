// Runs a piece of a test in a thread with a 256 KiB stack, to show that
// the code under test does not recurse over its input.
#ifndef RZXML_TESTS_SMALL_STACK_H
#define RZXML_TESTS_SMALL_STACK_H

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

namespace rzxml_test {

inline void RunOnSmallStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    auto trampoline = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, trampoline, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

}  // namespace rzxml_test

#endif
