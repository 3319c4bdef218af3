// UTF-16 helpers for tests: literals, conversion to std::u16string and a
// printable form for failure messages.
#ifndef RZXML_TESTS_WIDE_H
#define RZXML_TESTS_WIDE_H

#include <ostream>
#include <string>

#include "rzxml.h"

namespace rzxml_test {

// The text of a possibly null library string; null reads as "(null)".
inline std::u16string Text(const WideChar* s) { return s == nullptr ? std::u16string(u"(null)") : std::u16string(s); }

// A readable ASCII form of UTF-16 text for messages (others as \uXXXX).
inline std::string Narrow(const std::u16string& s) {
    std::string out;
    static const char hex[] = "0123456789ABCDEF";
    for (char16_t c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xF];
        }
    }
    return out;
}

inline std::string Narrow(const WideChar* s) { return Narrow(Text(s)); }

}  // namespace rzxml_test

#endif
