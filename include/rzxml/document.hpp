// rzxml/document.hpp: documents as bytes and files: decoding UTF-8 and
// UTF-16 to the text the library reads, line and column of a position,
// content after the root, reading and writing files.
#ifndef RZXML_DOCUMENT_HPP
#define RZXML_DOCUMENT_HPP

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "../rzxml.h"
#include "api.hpp"
#include "unicode.hpp"
#include "result.hpp"
#include "writing.hpp"

#if defined(__has_include)
#if __has_include(<fcntl.h>) && __has_include(<sys/stat.h>) && __has_include(<unistd.h>)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define RZXML_HPP_POSIX_FILES 1
#endif
#endif

namespace rzxml {

// A place in a text for people: line and column from 1.
struct LineColumn {
    std::size_t line = 1;
    std::size_t column = 1;  // in characters: a surrogate pair is one
};

// Line and column of the unit at index (a position the parser reported);
// an index at or past the end gives the place just after the last character.
// Lines end at each line feed.
inline LineColumn Locate(std::u16string_view text, std::size_t index) {
    LineColumn at;
    if (index > text.size()) index = text.size();
    for (std::size_t i = 0; i < index; ++i) {
        const char16_t c = text[i];
        if (c == u'\n') {
            ++at.line;
            at.column = 1;
        } else if (!(c >= 0xDC00 && c <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF)) {
            ++at.column;
        }
    }
    return at;
}

// The index of the first unit after the root element (rootEnd is the
// position a successful parse left, on the root's last unit) that is not
// white space, a comment or a processing instruction; npos when there is
// none. The parser stops at the root's end, so such content is never read.
inline std::size_t FindContentAfterRoot(std::u16string_view text, std::size_t rootEnd) {
    constexpr std::size_t npos = std::u16string_view::npos;
    std::size_t i = rootEnd + 1;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            ++i;
        } else if (text.substr(i, 4) == u"<!--") {
            const std::size_t end = text.find(u"-->", i + 4);
            if (end == npos) return i;
            i = end + 3;
        } else if (text.substr(i, 2) == u"<?") {
            const std::size_t end = text.find(u"?>", i + 2);
            if (end == npos) return i;
            i = end + 2;
        } else {
            return i;
        }
    }
    return npos;
}

// The most bytes that can decode to maxUnits units: three UTF-8 bytes per
// unit at worst, plus a byte order mark.
constexpr std::size_t MaxBytesFor(std::size_t maxUnits) { return maxUnits * 3 + 3; }

namespace detail {
inline bool FailTooLarge(Result* error, std::size_t maxUnits) {
    return Fail(error, Status::TooLarge,
                "the document is too large: more than " + std::to_string(maxUnits) +
                    " UTF-16 units do not fit 32-bit positions");
}

// UTF-8 after skip bytes (a byte order mark). Validates and counts first,
// so a text that cannot be parsed is never converted.
inline bool DecodeUtf8Document(std::string_view bytes, std::size_t skip, std::size_t maxUnits, std::u16string* text,
                               Result* error) {
    const std::string_view body = bytes.substr(skip);
    std::size_t units = 0;
    std::size_t offset = 0;
    if (!WalkUtf8(body, &offset, [&units](char16_t) { ++units; })) {
        return FailAt(error, Status::BadEncoding, "invalid UTF-8", skip + offset);
    }
    const std::size_t nul = body.find('\0');
    if (nul != std::string_view::npos) return FailAt(error, Status::HoldsNul, "a NUL character", skip + nul);
    if (units > maxUnits) return FailTooLarge(error, maxUnits);
    text->clear();
    text->reserve(units);
    WalkUtf8(body, &offset, [text](char16_t unit) { text->push_back(unit); });
    return true;
}

// UTF-16 after its two-byte byte order mark.
inline bool DecodeUtf16Document(std::string_view bytes, bool bigEndian, std::size_t maxUnits, std::u16string* text,
                                Result* error) {
    const std::size_t payload = bytes.size() - 2;
    if (payload % 2 != 0) {
        return FailAt(error, Status::BadEncoding, "truncated UTF-16: the last code unit is cut off",
                      bytes.size() - 1);
    }
    if (payload / 2 > maxUnits) return FailTooLarge(error, maxUnits);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    auto unitAt = [&](std::size_t at) {
        return bigEndian ? static_cast<char16_t>(data[at] << 8 | data[at + 1])
                         : static_cast<char16_t>(data[at + 1] << 8 | data[at]);
    };
    // Validate the pairs and refuse NUL before converting, reporting the
    // unit's byte offset.
    for (std::size_t at = 2; at < bytes.size(); at += 2) {
        const char16_t unit = unitAt(at);
        if (unit == 0) return FailAt(error, Status::HoldsNul, "a NUL character", at);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (at + 2 < bytes.size() && unitAt(at + 2) >= 0xDC00 && unitAt(at + 2) <= 0xDFFF) {
                at += 2;
                continue;
            }
            return FailAt(error, Status::BadEncoding, "invalid UTF-16: a high surrogate without its low half",
                          at);
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return FailAt(error, Status::BadEncoding, "invalid UTF-16: a low surrogate without its high half",
                          at);
        }
    }
    text->clear();
    text->reserve(payload / 2);
    for (std::size_t at = 2; at < bytes.size(); at += 2) text->push_back(unitAt(at));
    return true;
}

inline bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}
}  // namespace detail

namespace detail {
// Turns a failure's offset from a unit of text, decoded from bytes, into the
// byte where that unit's encoding begins. Only the bytes' byte order mark
// is read, so the first three bytes are enough.
inline void UnitOffsetToBytes(std::string_view bytes, std::u16string_view text, Result* result) {
    if (result->offset == kNoOffset) return;
    const std::size_t units = result->offset < text.size() ? result->offset : text.size();
    if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) {
        result->offset = 2 + 2 * units;
        return;
    }
    std::size_t at = StartsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = text[i];
        at += unit < 0x80 ? 1 : unit < 0x800 ? 2 : (unit >= 0xD800 && unit <= 0xDFFF) ? 2 : 3;
    }
    result->offset = at;
}
}  // namespace detail

// Decodes a document's bytes to the UTF-16 text the library reads: UTF-8
// with or without a byte order mark, or UTF-16LE or UTF-16BE with one.
// Refuses UTF-32, UTF-16 without a byte order mark, invalid sequences and
// NUL characters (with the byte offset), and texts of more than maxUnits
// units. False, with *error filled when given, on failure.
inline bool DecodeDocument(std::string_view bytes, std::u16string* text, Result* error = nullptr,
                           std::size_t maxUnits = kMaxTextUnits) {
    using detail::StartsWith;
    if (StartsWith(bytes, std::string_view("\xFF\xFE\0\0", 4)) || StartsWith(bytes, std::string_view("\0\0\xFE\xFF", 4))) {
        return detail::Fail(error, Status::BadEncoding,
                            "UTF-32 is not supported; convert the document to UTF-8 or UTF-16", 0);
    }
    if (StartsWith(bytes, "\xFF\xFE")) return detail::DecodeUtf16Document(bytes, false, maxUnits, text, error);
    if (StartsWith(bytes, "\xFE\xFF")) return detail::DecodeUtf16Document(bytes, true, maxUnits, text, error);
    if (StartsWith(bytes, "\xEF\xBB\xBF")) return detail::DecodeUtf8Document(bytes, 3, maxUnits, text, error);
    if (bytes.size() >= 2 && (bytes[0] == 0) != (bytes[1] == 0)) {
        return detail::Fail(error, Status::BadEncoding,
                            std::string("the document looks like UTF-16") + (bytes[0] == 0 ? "BE" : "LE") +
                                " without a byte order mark; add one (FEFF) or convert it to UTF-8",
                            0);
    }
    return detail::DecodeUtf8Document(bytes, 0, maxUnits, text, error);
}

#ifdef RZXML_HPP_POSIX_FILES
// Reads every byte from the open descriptor fd (which stays open). Refuses,
// without reading, a regular file longer than maxBytes, and stops reading a
// stream once it passes maxBytes. False, with *error filled when given
// (status ReadError or TooLarge), on failure.
inline bool ReadDescriptor(int fd, std::string* bytes, Result* error = nullptr,
                           std::size_t maxBytes = MaxBytesFor(kMaxTextUnits)) {
    const auto tooLarge = [&](const std::string& size) {
        return detail::Fail(error, Status::TooLarge,
                            "the document is too large: " + size + " bytes cannot fit 32-bit positions");
    };
    struct stat info {};
    if (fstat(fd, &info) != 0) return detail::Fail(error, Status::ReadError, std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return detail::Fail(error, Status::ReadError, "is a directory");
    bytes->clear();
    if (S_ISREG(info.st_mode)) {
        if (static_cast<unsigned long long>(info.st_size) > maxBytes) return tooLarge(std::to_string(info.st_size));
        bytes->reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return detail::Fail(error, Status::ReadError, std::strerror(errno));
        }
        if (bytes->size() + static_cast<std::size_t>(got) > maxBytes) {
            return tooLarge("more than " + std::to_string(maxBytes));
        }
        bytes->append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

// Reads every byte of the file at path, as ReadDescriptor.
inline bool ReadFile(const char* path, std::string* bytes, Result* error = nullptr,
                     std::size_t maxBytes = MaxBytesFor(kMaxTextUnits)) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return detail::Fail(error, Status::ReadError, std::strerror(errno));
    const bool ok = ReadDescriptor(fd, bytes, error, maxBytes);
    close(fd);
    return ok;
}
#endif

// Writes bytes to the file at path, replacing what it held. False, with
// *error filled when given (status WriteError), when the file cannot be
// opened or written.
inline bool WriteFile(const char* path, std::string_view bytes, Result* error = nullptr) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return detail::Fail(error, Status::WriteError, std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        return detail::Fail(error, Status::WriteError, std::strerror(written ? errno : writeError));
    }
    return true;
}

// The element's markup in the encoding, a UTF-16LE one after its byte
// order mark. Empty optional for a null element or a text too long to
// write (as ToText).
inline std::optional<std::string> ToBytes(RZXMLElement* element, Encoding encoding = Encoding::Utf8) {
    std::optional<std::u16string> text = ToText(element);
    if (!text) return std::nullopt;
    std::string bytes;
    if (encoding == Encoding::Utf16LE) bytes.append(kUtf16LEMark);
    AppendEncoded(*text, encoding, &bytes);
    return bytes;
}

// The element's markup as UTF-8.
inline std::optional<std::string> ToUtf8(RZXMLElement* element) { return ToBytes(element, Encoding::Utf8); }

// Writes the element's markup to the file at path. False, with *error
// filled when given, for a null element, a text too long to write, or a
// file that cannot be written.
inline bool SaveFile(RZXMLElement* element, const char* path, Result* error = nullptr,
                     Encoding encoding = Encoding::Utf8) {
    if (element == nullptr) return detail::Fail(error, Status::InvalidArgument, "there is no element to write");
    std::optional<std::string> bytes = ToBytes(element, encoding);
    if (!bytes) return detail::Fail(error, Status::TooLarge, "the text is too large to write");
    return WriteFile(path, *bytes, error);
}

}  // namespace rzxml

#endif  // RZXML_DOCUMENT_HPP
