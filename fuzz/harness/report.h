// How a harness reports a broken promise: it prints what broke and
// aborts, which libFuzzer records as a crash with its reproducer.
#ifndef RZXML_FUZZ_REPORT_H
#define RZXML_FUZZ_REPORT_H

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace rzxml_fuzz {

[[noreturn]] inline void Fail(const std::string& what, const std::string& context = {}) {
    fprintf(stderr, "\n*** rzxml fuzz check failed: %s\n", what.c_str());
    if (!context.empty()) fprintf(stderr, "%s\n", context.c_str());
    fflush(stderr);
    abort();
}

// Fails with the step's name when fault is not empty.
inline void Require(const std::string& fault, const char* step, const std::string& context = {}) {
    if (!fault.empty()) Fail(std::string(step) + ": " + fault, context);
}

inline void Require(bool holds, const char* what, const std::string& context = {}) {
    if (!holds) Fail(what, context);
}

// A printable form of UTF-16 text for the reports.
inline std::string Printable(const std::u16string& s, size_t limit = 400) {
    std::string out;
    for (size_t i = 0; i < s.size() && i < limit; ++i) {
        char16_t c = s[i];
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[8];
            snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    if (s.size() > limit) out += "...";
    return out;
}

}  // namespace rzxml_fuzz

#endif
