// rzxml/string_arg.hpp: rzxml::StringArg, the one parameter type of every
// name, value, text, pattern and condition the handles take. It accepts
// UTF-8 (std::string_view, const char*, std::string), UTF-16
// (std::u16string_view, const char16_t*, std::u16string) and, under C++20,
// char8_t strings, and holds the NUL-terminated UTF-16 copy the library's
// setters want.
#ifndef RZXML_STRING_ARG_HPP
#define RZXML_STRING_ARG_HPP

#include <cstddef>
#include <string>
#include <string_view>

#include "unicode.hpp"

namespace rzxml {

class StringArg {
public:
    // The empty string (ok).
    StringArg() = default;

    // UTF-8. Not ok() when it is not UTF-8 (the copy is then empty); a null
    // pointer reads as the empty string.
    StringArg(std::string_view utf8) { FromUtf8(utf8); }
    StringArg(const char* utf8) { FromUtf8(utf8 == nullptr ? std::string_view() : std::string_view(utf8)); }
    StringArg(const std::string& utf8) { FromUtf8(utf8); }

    // UTF-16, copied as it is; a null pointer reads as the empty string.
    StringArg(std::u16string_view utf16) : text_(utf16) { CheckNul(); }
    StringArg(const char16_t* utf16) : text_(utf16 == nullptr ? std::u16string_view() : std::u16string_view(utf16)) {}
    StringArg(const std::u16string& utf16) : text_(utf16) { CheckNul(); }

#if defined(__cpp_char8_t)
    // UTF-8 in char8_t strings, as the char forms.
    StringArg(std::u8string_view utf8) { FromUtf8(Bytes(utf8)); }
    StringArg(const char8_t* utf8) { FromUtf8(utf8 == nullptr ? std::string_view() : Bytes(std::u8string_view(utf8))); }
    StringArg(const std::u8string& utf8) { FromUtf8(Bytes(utf8)); }
#endif

    // False for invalid UTF-8 and for a string holding a NUL, which the
    // library's strings cannot hold. Every handle refuses such an argument.
    bool ok() const { return ok_; }
    bool empty() const { return text_.empty(); }
    // The UTF-16 copy, terminated.
    const char16_t* c_str() const { return text_.c_str(); }
    std::u16string_view view() const { return text_; }

private:
    void FromUtf8(std::string_view utf8) {
        if (!Utf8ToUtf16(utf8, &text_)) {
            text_.clear();
            ok_ = false;
            return;
        }
        CheckNul();
    }
    void CheckNul() { ok_ = text_.find(u'\0') == std::u16string::npos; }
#if defined(__cpp_char8_t)
    static std::string_view Bytes(std::u8string_view utf8) {
        return std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size());
    }
#endif

    std::u16string text_;
    bool ok_ = true;
};

}  // namespace rzxml

#endif  // RZXML_STRING_ARG_HPP
