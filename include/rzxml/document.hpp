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
#include "platform.hpp"
#include "unicode.hpp"
#include "result.hpp"
#include "unit_room.hpp"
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

// The UTF-8 body of a document, size bytes after skip bytes (a byte order
// mark), to UTF-16 at out, which has room for size units and may hold the
// body in its upper half (see Utf8ToUtf16Fast). Refuses, in this order, an
// invalid sequence, a NUL and more than maxUnits units; *units is the
// length of the text.
inline bool DecodeUtf8Body(const unsigned char* body, std::size_t size, std::size_t skip, std::size_t maxUnits,
                           char16_t* out, std::size_t* units, Result* error) {
    const std::string_view bytes(reinterpret_cast<const char*>(body), size);
    if (size > maxUnits) {
        // Only here can the text be too long: count it before converting.
        std::size_t count = 0;
        std::size_t offset = 0;
        if (!WalkUtf8(bytes, &offset, [&count](char16_t) { ++count; })) {
            return FailAt(error, Status::BadEncoding, "invalid UTF-8", skip + offset);
        }
        const std::size_t nul = bytes.find('\0');
        if (nul != std::string_view::npos) return FailAt(error, Status::HoldsNul, "a NUL character", skip + nul);
        if (count > maxUnits) return FailTooLarge(error, maxUnits);
    }
    // Looked for first: converting in place overwrites the bytes.
    const std::size_t nul = bytes.find('\0');
    const Utf8Conversion converted = Utf8ToUtf16Fast(body, size, out);
    if (!converted.ok) return FailAt(error, Status::BadEncoding, "invalid UTF-8", skip + converted.errorOffset);
    if (nul != std::string_view::npos) return FailAt(error, Status::HoldsNul, "a NUL character", skip + nul);
    *units = converted.units;
    return true;
}

// UTF-8 after skip bytes (a byte order mark).
inline bool DecodeUtf8Document(std::string_view bytes, std::size_t skip, std::size_t maxUnits, std::u16string* text,
                               Result* error) {
    const std::string_view body = bytes.substr(skip);
    std::u16string decoded(body.size(), u'\0');
    std::size_t units = 0;
    if (!DecodeUtf8Body(reinterpret_cast<const unsigned char*>(body.data()), body.size(), skip, maxUnits, &decoded[0],
                        &units, error)) {
        return false;
    }
    decoded.resize(units);
    *text = std::move(decoded);
    return true;
}

// UTF-16 after its two-byte byte order mark.
inline bool DecodeUtf16Document(std::string_view bytes, bool bigEndian, std::size_t maxUnits, std::u16string* text,
                                Result* error) {
    const std::size_t payload = bytes.size() - 2;
    if (payload % 2 != 0) {
        return FailAt(error, Status::BadEncoding, "truncated UTF-16: the last code unit is cut off", bytes.size() - 1);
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
            return FailAt(error, Status::BadEncoding, "invalid UTF-16: a high surrogate without its low half", at);
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return FailAt(error, Status::BadEncoding, "invalid UTF-16: a low surrogate without its high half", at);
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

namespace detail {
inline bool IsUtf32(std::string_view bytes) {
    return StartsWith(bytes, std::string_view("\xFF\xFE\0\0", 4)) ||
           StartsWith(bytes, std::string_view("\0\0\xFE\xFF", 4));
}

// Where the UTF-8 text of a document's bytes begins (3 after a byte order
// mark, else 0); npos when the bytes are UTF-16 or UTF-32 with a byte order
// mark, or look like UTF-16 without one.
inline std::size_t Utf8BodyStart(std::string_view bytes) {
    if (IsUtf32(bytes) || StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) {
        return std::string_view::npos;
    }
    if (StartsWith(bytes, "\xEF\xBB\xBF")) return 3;
    if (bytes.size() >= 2 && (bytes[0] == 0) != (bytes[1] == 0)) return std::string_view::npos;
    return 0;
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
    const std::size_t utf8 = detail::Utf8BodyStart(bytes);
    if (utf8 != std::string_view::npos) return detail::DecodeUtf8Document(bytes, utf8, maxUnits, text, error);
    if (StartsWith(bytes, "\xFF\xFE") && !detail::IsUtf32(bytes)) {
        return detail::DecodeUtf16Document(bytes, false, maxUnits, text, error);
    }
    if (StartsWith(bytes, "\xFE\xFF")) return detail::DecodeUtf16Document(bytes, true, maxUnits, text, error);
    if (detail::IsUtf32(bytes)) {
        return detail::Fail(error, Status::BadEncoding,
                            "UTF-32 is not supported; convert the document to UTF-8 or UTF-16", 0);
    }
    return detail::Fail(error, Status::BadEncoding,
                        std::string("the document looks like UTF-16") + (bytes[0] == 0 ? "BE" : "LE") +
                            " without a byte order mark; add one (FEFF) or convert it to UTF-8",
                        0);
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
    detail::FileStatus info{};
    if (detail::StatusOf(fd, &info) != 0) return detail::Fail(error, Status::ReadError, std::strerror(errno));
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
    const int fd = detail::OpenForReading(path);
    if (fd < 0) return detail::Fail(error, Status::ReadError, detail::OpenFailure(path));
    const bool ok = ReadDescriptor(fd, bytes, error, maxBytes);
    close(fd);
    return ok;
}
#if defined(_WIN32)
// On Windows by a UTF-16 path too (a wchar_t string converts to it).
inline bool ReadFile(const std::filesystem::path& path, std::string* bytes, Result* error = nullptr,
                     std::size_t maxBytes = MaxBytesFor(kMaxTextUnits)) {
    return ReadFile(detail::PathName(path).c_str(), bytes, error, maxBytes);
}
#endif
namespace detail {
// ReadDocument, keeping the first bytes of the file (up to four) in *head,
// which tell the encoding. The text goes to *text; but when room is given,
// a regular file in UTF-8 is decoded into room instead (for a text that
// is parsed and dropped). *decoded views the text wherever it went, and a
// NUL unit follows it.
inline bool ReadDocumentInto(const char* path, std::u16string* text, UnitRoom* room, std::u16string_view* decoded,
                             Result* error, std::size_t maxUnits, std::string* head) {
    const auto intoText = [&](std::string_view bytes) {
        if (!DecodeDocument(bytes, text, error, maxUnits)) return false;
        *decoded = *text;
        return true;
    };
    const int fd = OpenForReading(path);
    if (fd < 0) return Fail(error, Status::ReadError, OpenFailure(path));
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    FileStatus info{};
    if (StatusOf(fd, &info) != 0) return Fail(error, Status::ReadError, std::strerror(errno));
    const std::size_t maxBytes = MaxBytesFor(maxUnits);
    if (!S_ISREG(info.st_mode)) {
        std::string bytes;
        if (!ReadDescriptor(fd, &bytes, error, maxBytes)) return false;
        head->assign(bytes, 0, 4);
        return intoText(bytes);
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return Fail(
            error, Status::TooLarge,
            "the document is too large: " + std::to_string(info.st_size) + " bytes cannot fit 32-bit positions");
    }
    // The bytes go into the upper half of the text's own room, 16 bytes
    // beyond what its units take (see Utf8ToUtf16Fast): UTF-8 never takes
    // fewer bytes than UTF-16 units, so it is decoded where it lies.
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    std::u16string ownRoom;
    char16_t* units = nullptr;
    if (room != nullptr) {
        if (!room->Allocate(size + 8)) return Fail(error, Status::NoMemory, "out of memory");
        units = room->data();
    } else {
        ownRoom.assign(size + 8, u'\0');
        units = &ownRoom[0];
    }
    char* const bytes = reinterpret_cast<char*>(units) + size + 16;
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, bytes + got, size - got);
        if (n == 0) break;  // the file shrank since fstat
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(error, Status::ReadError, std::strerror(errno));
        }
        got += static_cast<std::size_t>(n);
    }
    const std::string_view view(bytes, got);
    head->assign(view.substr(0, 4));
    const std::size_t skip = Utf8BodyStart(view);
    if (skip == std::string_view::npos) return intoText(view);
    std::size_t length = 0;
    if (!DecodeUtf8Body(reinterpret_cast<const unsigned char*>(bytes) + skip, got - skip, skip, maxUnits, units,
                        &length, error)) {
        return false;
    }
    units[length] = u'\0';
    if (room != nullptr) {
        *decoded = std::u16string_view(units, length);
        return true;
    }
    ownRoom.resize(length);
    *text = std::move(ownRoom);
    *decoded = *text;
    return true;
}
}  // namespace detail

// Reads the file at path and decodes it to *text as DecodeDocument decodes
// bytes. A regular file in UTF-8 is read straight into the text's own room
// and decoded there, so its bytes take no memory of their own; other files
// (pipes, devices) are read as ReadDescriptor reads them. False, with
// *error filled when given, on failure.
inline bool ReadDocument(const char* path, std::u16string* text, Result* error = nullptr,
                         std::size_t maxUnits = kMaxTextUnits) {
    std::string head;
    std::u16string_view decoded;
    return detail::ReadDocumentInto(path, text, nullptr, &decoded, error, maxUnits, &head);
}
#endif

namespace detail {
// Writes pieces to a file opened by OpenForWriting: Write(bytes) as often as
// needed, then Close(); each answers false, with *error filled, once
// something failed, and nothing more is written after that.
class FileWriter {
public:
    FileWriter(const char* path, Result* error) : error_(error), file_(OpenForWriting(path)) {
        if (file_ == nullptr) {
            Fail(error_, Status::WriteError, std::strerror(errno));
        } else {
            // Callers hand over large pieces: each goes to the system in one
            // write, not split at the stream buffer's edge.
            std::setvbuf(file_, nullptr, _IONBF, 0);
        }
    }
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    ~FileWriter() {
        if (file_ != nullptr) std::fclose(file_);
    }
    // Nothing failed so far.
    bool Good() const { return file_ != nullptr; }
    bool Write(std::string_view bytes) {
        if (file_ == nullptr) return false;
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
            const int writeError = errno;
            std::fclose(file_);
            file_ = nullptr;
            return Fail(error_, Status::WriteError, std::strerror(writeError));
        }
        return true;
    }
    bool Close() {
        if (file_ == nullptr) return false;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return closed || Fail(error_, Status::WriteError, std::strerror(errno));
    }

private:
    Result* error_;
    std::FILE* file_;
};

// Gathers UTF-8 for a FileWriter in one buffer and writes it out whenever
// it holds kWriteBytes: bytes as they are, UTF-16 text converted in pieces
// of kUtf8Piece units. The whole document is never held in UTF-8 beside its
// UTF-16 text, and the file gets few large writes (the system takes a write
// of a few pages at a time markedly slower than one of hundreds of
// kilobytes), from a buffer small enough to stay in cache. Flush() writes
// what is left.
class Utf8Output {
public:
    static constexpr std::size_t kWriteBytes = 1 << 18;

    explicit Utf8Output(FileWriter* file) : file_(file), buffer_(kWriteBytes + 3 * kUtf8Piece, '\0') {}

    bool Put(std::string_view bytes) {
        if (used_ + bytes.size() > buffer_.size() && !Flush()) return false;
        if (bytes.size() > buffer_.size()) return file_->Write(bytes);
        std::memcpy(&buffer_[used_], bytes.data(), bytes.size());
        used_ += bytes.size();
        return true;
    }

    bool Put(std::u16string_view text) {
        for (std::size_t i = 0; i < text.size();) {
            // Below kWriteBytes there is room for a piece's 3 bytes a unit.
            if (used_ >= kWriteBytes && !Flush()) return false;
            const std::size_t piece = PieceLength(text.data() + i, text.size() - i, kUtf8Piece);
            used_ += Utf16ToUtf8Fast(text.data() + i, piece, &buffer_[used_]);
            i += piece;
        }
        return true;
    }

    bool Flush() {
        const std::size_t bytes = used_;
        used_ = 0;
        return bytes == 0 || file_->Write(std::string_view(buffer_.data(), bytes));
    }

private:
    FileWriter* file_;
    std::string buffer_;  // room for kWriteBytes and one more converted piece
    std::size_t used_ = 0;
};

// Writes text as UTF-8 through a Utf8Output.
inline bool WriteUtf8(FileWriter* file, std::u16string_view text) {
    Utf8Output out(file);
    return out.Put(text) && out.Flush();
}
}  // namespace detail

// Writes bytes to the file at path, replacing what it held. False, with
// *error filled when given (status WriteError), when the file cannot be
// opened or written.
inline bool WriteFile(const char* path, std::string_view bytes, Result* error = nullptr) {
    detail::FileWriter file(path, error);
    return file.Write(bytes) && file.Close();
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

// The same for the owning handle.
inline std::optional<std::string> ToBytes(const ElementPtr& element, Encoding encoding = Encoding::Utf8) {
    return ToBytes(element.get(), encoding);
}
inline std::optional<std::string> ToUtf8(const ElementPtr& element) { return ToUtf8(element.get()); }

namespace detail {
// Writes text, the whole document, to the file at path in the encoding,
// after prefix (a byte order mark, a declaration).
inline bool SaveText(std::u16string_view text, const char* path, Encoding encoding, std::string_view prefix,
                     Result* error) {
    FileWriter file(path, error);
    if (!file.Good()) return false;
    if (encoding == Encoding::Utf8) {
        Utf8Output out(&file);
        if (!out.Put(prefix) || !out.Put(text) || !out.Flush()) return false;
    } else {
        if (!file.Write(prefix)) return false;
        std::string bytes;
        AppendUtf16LE(text, &bytes);
        if (!file.Write(bytes)) return false;
    }
    return file.Close();
}
}  // namespace detail

}  // namespace rzxml

#endif  // RZXML_DOCUMENT_HPP
