// rzxml/parallel_decode.hpp: a long file decoded on several threads into
// the text that LoadFile parses: DecodeFileSplit, for UTF-8 here and UTF-16
// (parallel_decode_utf16.hpp). A UTF-8 body is cut into chunks at character
// boundaries (never before a continuation byte); each thread reads its
// chunks in pieces through a buffer of its own, first to count the units
// they decode to, then, with every chunk's place in the text known, to
// decode them there. Anything the one decoder would refuse (an invalid
// sequence, a NUL) or that does not add up (a file that changed between
// the passes) gives up, and the caller decodes the file the one way,
// which reports the fault at its byte offset, line and column.
#ifndef RZXML_PARALLEL_DECODE_HPP
#define RZXML_PARALLEL_DECODE_HPP

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "declaration.hpp"
#include "parallel_decode_utf16.hpp"
#include "parallel_options.hpp"
#include "parallel_read.hpp"
#include "parallel_tasks.hpp"
#include "platform.hpp"
#include "result.hpp"
#include "transcode.hpp"
#include "unit_room.hpp"

namespace rzxml {
namespace detail {

#if defined(RZXML_HPP_SPLIT_DECODE)

inline bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The units strict UTF-8 decodes to: one for each byte that begins a
// character, and one more for each that begins a character beyond U+FFFF.
// Exact for valid UTF-8, which the second pass makes sure of.
inline std::size_t CountUtf16Units(const unsigned char* bytes, std::size_t size) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < size; ++i) {
        units += static_cast<std::size_t>(!IsContinuationByte(bytes[i])) + static_cast<std::size_t>(bytes[i] >= 0xF0);
    }
    return units;
}

// The first character boundary at or after offset (at most three bytes on,
// where a sequence could not be valid anyway), before end.
inline bool BoundaryFrom(int fd, std::size_t offset, std::size_t end, std::size_t* boundary) {
    unsigned char bytes[4] = {};
    const std::size_t n = end - offset < 4 ? end - offset : 4;
    if (!ReadAt(fd, bytes, n, offset)) return false;
    std::size_t i = 0;
    while (i < n && i < 3 && IsContinuationByte(bytes[i])) ++i;
    *boundary = offset + i;
    return true;
}

// Decodes the open file fd of size bytes, UTF-8 of the form after its
// skip bytes, into a room of its own; false, with nothing to report, when
// it is shorter than the threshold or anything fails.
inline bool DecodeUtf8Split(int fd, std::size_t size, const DocumentForm& form, UnitRoom* room,
                            std::u16string_view* decoded, std::size_t maxUnits, const ParallelOptions& options) {
    if (size < options.threshold || size > maxUnits) return false;
    const std::size_t body = size - form.skip;
    const std::size_t count = ChunkCount(options.threads);
    std::vector<DecodeChunk> chunks(count);
    chunks[0].begin = form.skip;
    for (std::size_t c = 1; c < count; ++c) {
        std::size_t boundary = 0;
        if (!BoundaryFrom(fd, form.skip + body / count * c, size, &boundary)) return false;
        chunks[c].begin = std::max(boundary, chunks[c - 1].begin);
        chunks[c - 1].end = chunks[c].begin;
    }
    chunks[count - 1].end = size;

    // One buffer of a piece and its units per chunk being worked on.
    // From malloc, not nothrow new: on a reading thread a C++ runtime that
    // builds nothrow new on the throwing one may fail inside its unwinding
    // when the address space runs out (see split_chunks.hpp's MarkList).
    const auto withBuffers = [](auto&& work) {
        struct Buffers {
            void* bytes = std::malloc(kDecodePieceBytes);
            void* units = std::malloc((kDecodePieceBytes + 32) * sizeof(char16_t));
            ~Buffers() {
                std::free(bytes);
                std::free(units);
            }
        } buffers;
        return buffers.bytes != nullptr && buffers.units != nullptr &&
               work(static_cast<unsigned char*>(buffers.bytes), static_cast<char16_t*>(buffers.units));
    };
    auto countChunk = [&](std::size_t c) {
        DecodeChunk& chunk = chunks[c];
        chunk.ok = withBuffers([&](unsigned char* bytes, char16_t*) {
            for (std::size_t at = chunk.begin; at < chunk.end;) {
                const std::size_t n = std::min(kDecodePieceBytes, chunk.end - at);
                if (!ReadAt(fd, bytes, n, at)) return false;
                chunk.units += CountUtf16Units(bytes, n);
                at += n;
            }
            return true;
        });
    };
    RunPieces(options, count, countChunk);
    std::size_t total = 0;
    for (DecodeChunk& chunk : chunks) {
        if (!chunk.ok) return false;
        chunk.at = total;
        total += chunk.units;
    }
    if (total > maxUnits || !room->Allocate(total + 8)) return false;
    char16_t* const text = room->data();

    // A piece is decoded up to its last character boundary; the bytes after
    // it begin the next piece.
    constexpr std::size_t kStoresPast = 32;
    auto decodeChunk = [&](std::size_t c) {
        DecodeChunk& chunk = chunks[c];
        chunk.ok = withBuffers([&](unsigned char* bytes, char16_t* units) {
            std::size_t written = 0;
            for (std::size_t at = chunk.begin; at < chunk.end;) {
                std::size_t n = std::min(kDecodePieceBytes, chunk.end - at);
                if (!ReadAt(fd, bytes, n, at)) return false;
                if (at + n < chunk.end) {
                    std::size_t cut = n;
                    while (cut > 0 && n - cut < 4 && IsContinuationByte(bytes[cut - 1])) --cut;
                    if (cut > 0 && bytes[cut - 1] >= 0xC0) --cut;  // a lead whose sequence runs on
                    if (cut == 0) return false;
                    n = cut;
                }
                if (std::memchr(bytes, 0, n) != nullptr) return false;
                // The decoder's stores reach kStoresPast units beyond what it
                // keeps: straight into the text while they stay in this
                // chunk's own units, through the buffer near its end, where
                // they would reach the next chunk's.
                char16_t* const place = text + chunk.at + written;
                const bool direct = chunk.units - written >= n + kStoresPast;
                const Utf8Conversion converted = Utf8ToUtf16Fast(bytes, n, direct ? place : units);
                if (!converted.ok || written + converted.units > chunk.units) return false;
                if (!direct) std::memcpy(place, units, converted.units * sizeof(char16_t));
                written += converted.units;
                at += n;
            }
            return written == chunk.units;
        });
    };
    RunPieces(options, count, decodeChunk);
    for (const DecodeChunk& chunk : chunks) {
        if (!chunk.ok) return false;
    }
    text[total] = u'\0';
    *decoded = std::u16string_view(text, total);
    return true;
}

// Decodes the file at path, a regular file in UTF-8 or UTF-16 by its
// first bytes, of at least options.threshold units, on the threads of
// options into a room of its own, telling its form; false, with nothing
// to report, when it is not such a file or anything fails.
inline bool DecodeFileSplit(const char* path, UnitRoom* room, std::u16string_view* decoded, DocumentForm* form,
                            std::size_t maxUnits, const ParallelOptions& options) {
    const OpenedFile file(path);
    struct stat info {};
    if (file.fd < 0 || fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    unsigned char head[kDeclarationBytes];
    const std::size_t headBytes = std::min(size, sizeof head);
    Result ignored;
    if (size < options.threshold || !ReadAt(file.fd, head, headBytes, 0) ||
        !SniffEncoding(std::string_view(reinterpret_cast<const char*>(head), headBytes), form, &ignored)) {
        return false;
    }
    if (form->encoding == Encoding::Utf8)
        return DecodeUtf8Split(file.fd, size, *form, room, decoded, maxUnits, options);
    if (IsUtf16(form->encoding)) return DecodeUtf16Split(file.fd, size, *form, room, decoded, maxUnits, options);
    return false;
}

#endif

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_PARALLEL_DECODE_HPP
