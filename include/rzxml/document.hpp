// rzxml/document.hpp: documents as bytes and files: decoding them to the
// text the library reads (decode.hpp), content after the root, reading
// and writing files.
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
#include "atomic_file.hpp"
#include "decode.hpp"
#include "markup_encoder.hpp"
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

#ifdef RZXML_HPP_POSIX_FILES
// Reads every byte from the open descriptor fd (which stays open). Refuses,
// without reading, a regular file longer than maxBytes, and stops reading a
// stream once it passes maxBytes. False, with *error filled when given
// (status ReadError or TooLarge), on failure.
inline bool ReadDescriptor(int fd, std::string* bytes, Result* error = nullptr,
                           std::size_t maxBytes = MaxBytesFor(kMaxTextUnits)) {
    const auto tooLarge = [&](const std::string& size) {
        return detail::Fail(error, Status::TooLarge, detail::TooManyBytesWords(size));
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
// ReadDocument, telling in *form how the bytes were encoded. The text goes
// to *text; but when room is given, a regular file in UTF-8 or a
// single-byte encoding is decoded into room instead (for a text that is
// parsed and dropped). *decoded views the text wherever it went, and a NUL
// unit follows it.
inline bool ReadDocumentInto(const char* path, std::u16string* text, UnitRoom* room, std::u16string_view* decoded,
                             Result* error, std::size_t maxUnits, DocumentForm* form) {
    const auto intoText = [&](std::string_view bytes) {
        if (!DecodeDocumentAs(bytes, text, error, maxUnits, form)) return false;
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
        return intoText(bytes);
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return Fail(error, Status::TooLarge, TooManyBytesWords(std::to_string(info.st_size)));
    }
    // The bytes go into the upper half of the text's own room, 16 bytes
    // beyond what its units take (see Utf8ToUtf16Fast): UTF-8 never takes
    // fewer bytes than UTF-16 units, so it is decoded where it lies, and a
    // single-byte encoding, a unit written only after its byte is read,
    // front to back, never overtakes the bytes it has yet to read.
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
    // The encoding is told by the first bytes alone, so a large file gets
    // no pass of its own for it.
    if (!SniffEncoding(view.substr(0, kDeclarationBytes), form, error)) return false;
    if (IsUtf16(form->encoding)) return intoText(view);
    const std::size_t skip = form->skip;
    const auto* body = reinterpret_cast<const unsigned char*>(bytes) + skip;
    std::size_t length = got - skip;
    if (form->encoding == Encoding::Utf8) {
        if (!DecodeUtf8Body(body, got - skip, skip, maxUnits, units, &length, error)) return false;
    } else if (!DecodeSingleByteBody(body, got - skip, skip, form->encoding, maxUnits, units, error)) {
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
    detail::DocumentForm form;
    std::u16string_view decoded;
    return detail::ReadDocumentInto(path, text, nullptr, &decoded, error, maxUnits, &form);
}
#endif

namespace detail {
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

// Writes bytes to the file at path, replacing what it held, whole or not
// at all (see FileWriter). False, with *error filled when given (status
// WriteError), when the file cannot be written.
inline bool WriteFile(const char* path, std::string_view bytes, Result* error = nullptr) {
    detail::FileWriter file(path, error);
    return file.Write(bytes) && file.Close();
}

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
        MarkupEncoder encoder(encoding);
        if (!encoder.Append(text, &bytes, error) || !file.Write(bytes)) return false;
    }
    return file.Close();
}
}  // namespace detail

}  // namespace rzxml

#endif  // RZXML_DOCUMENT_HPP
