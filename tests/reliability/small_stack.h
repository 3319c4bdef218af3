// Runs a piece of work in a thread whose stack is only 256 KiB, so that
// any recursion over the depth of a tree overflows it.
#ifndef RZXML_TESTS_RELIABILITY_SMALL_STACK_H
#define RZXML_TESTS_RELIABILITY_SMALL_STACK_H

#include <pthread.h>

#include <functional>

namespace rzxml_reliability {

constexpr size_t kSmallStack = 256 * 1024;

// False when the thread could not be started.
inline bool RunOnSmallStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    bool started = pthread_attr_setstacksize(&attributes, kSmallStack) == 0;
    pthread_t thread;
    auto trampoline = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    started = started && pthread_create(&thread, &attributes, trampoline,
                                         const_cast<std::function<void()>*>(&work)) == 0;
    pthread_attr_destroy(&attributes);
    if (started) pthread_join(thread, nullptr);
    return started;
}

}  // namespace rzxml_reliability

#endif
