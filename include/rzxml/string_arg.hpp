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
    // Where a string that is not ok() goes wrong: the byte (UTF-8) or unit
    // (UTF-16) offset of the first invalid sequence or NUL, and its column
    // in characters from 1; 0 for both when it is ok().
    std::size_t error_offset() const { return errorOffset_; }
    std::size_t error_column() const { return errorColumn_; }
    bool empty() const { return text_.empty(); }
    // The UTF-16 copy, terminated.
    const char16_t* c_str() const { return text_.c_str(); }
    std::u16string_view view() const { return text_; }

private:
    void FromUtf8(std::string_view utf8) {
        std::size_t bad = 0;
        if (!Utf8ToUtf16(utf8, &text_, &bad)) {
            text_.clear();
            ok_ = false;
            errorOffset_ = bad;
            errorColumn_ = 1;
            for (std::size_t i = 0; i < bad && i < utf8.size(); ++i) {
                if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) ++errorColumn_;  // a character starts here
            }
            return;
        }
        const std::size_t nul = utf8.find('\0');
        if (nul == std::string_view::npos) return;
        ok_ = false;
        errorOffset_ = nul;
        errorColumn_ = 1;
        for (std::size_t i = 0; i < nul; ++i) {
            if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) ++errorColumn_;
        }
    }
    void CheckNul() {
        const std::size_t nul = text_.find(u'\0');
        if (nul == std::u16string::npos) return;
        ok_ = false;
        errorOffset_ = nul;
        errorColumn_ = 1;
        for (std::size_t i = 0; i < nul; ++i) {
            if (text_[i] < 0xDC00 || text_[i] > 0xDFFF) ++errorColumn_;  // a low surrogate ends its pair's column
        }
    }
#if defined(__cpp_char8_t)
    static std::string_view Bytes(std::u8string_view utf8) {
        return std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size());
    }
#endif

    std::u16string text_;
    bool ok_ = true;
    std::size_t errorOffset_ = 0;
    std::size_t errorColumn_ = 0;
};

}  // namespace rzxml

#endif  // RZXML_STRING_ARG_HPP
