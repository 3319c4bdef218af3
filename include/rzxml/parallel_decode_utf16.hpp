// rzxml/parallel_decode_utf16.hpp: a UTF-16 file (either byte order)
// decoded on several threads. Each unit of the file is a unit of the text,
// so every chunk's place is known before a byte is read: the threads read
// their pieces straight into the text, turn them to the machine's byte
// order where the file's is the other, and check them. Chunks are cut at
// code unit boundaries, never between the halves of a pair. Anything the
// one decoder would refuse (a NUL, a surrogate without its other half, a
// last unit cut off) gives up, and that decoder then reports it.
#ifndef RZXML_PARALLEL_DECODE_UTF16_HPP
#define RZXML_PARALLEL_DECODE_UTF16_HPP

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "declaration.hpp"
#include "encoding.hpp"
#include "parallel_options.hpp"
#include "parallel_read.hpp"
#include "parallel_tasks.hpp"
#include "unit_room.hpp"
#include "utf16_units.hpp"

namespace rzxml {
namespace detail {

#if defined(RZXML_HPP_SPLIT_DECODE)

// The unit of the file at byte offset at, in the file's byte order.
inline bool UnitAt(int fd, std::size_t at, bool bigEndian, char16_t* unit) {
    unsigned char bytes[2] = {};
    if (!ReadAt(fd, bytes, 2, at)) return false;
    *unit =
        bigEndian ? static_cast<char16_t>(bytes[0] << 8 | bytes[1]) : static_cast<char16_t>(bytes[1] << 8 | bytes[0]);
    return true;
}

// Decodes the open file fd of size bytes, UTF-16 of the form after its
// skip bytes, into a room of its own; false, with nothing to report, when
// it is shorter than the threshold or anything fails.
inline bool DecodeUtf16Split(int fd, std::size_t size, const DocumentForm& form, UnitRoom* room,
                             std::u16string_view* decoded, std::size_t maxUnits, const ParallelOptions& options) {
    const std::size_t skip = form.skip;
    const std::size_t payload = size - skip;
    const std::size_t total = payload / 2;
    if (payload % 2 != 0 || total > maxUnits || total < options.threshold) return false;
    const bool bigEndian = form.encoding == Encoding::Utf16BE;
    const bool swap = bigEndian != MachineIsBigEndian();
    const std::size_t count = ChunkCount(options.threads);
    std::vector<DecodeChunk> chunks(count);
    chunks[0].begin = skip;
    for (std::size_t c = 1; c < count; ++c) {
        std::size_t cut = skip + total / count * c * 2;
        char16_t before = 0;
        if (cut > skip && !UnitAt(fd, cut - 2, bigEndian, &before)) return false;
        if (cut > skip && IsHighSurrogate(before)) cut += 2;  // its low half stays with it
        chunks[c].begin = cut < chunks[c - 1].begin ? chunks[c - 1].begin : cut;
        chunks[c - 1].end = chunks[c].begin;
    }
    chunks[count - 1].end = size;
    if (!room->Allocate(total + 8)) return false;
    char16_t* const text = room->data();

    auto decodeChunk = [&](std::size_t c) {
        DecodeChunk& chunk = chunks[c];
        const std::size_t last = (chunk.end - skip) / 2;
        std::size_t checked = (chunk.begin - skip) / 2;
        for (std::size_t at = chunk.begin; at < chunk.end;) {
            const std::size_t n = chunk.end - at < kDecodePieceBytes ? chunk.end - at : kDecodePieceBytes;
            char16_t* const units = text + (at - skip) / 2;
            if (!ReadAt(fd, units, n, at)) return;
            if (swap) SwapUnitBytes(units, n / 2);
            at += n;
            if (!CheckUtf16Units(text, &checked, (at - skip) / 2)) return;
        }
        chunk.ok = checked == last;
    };
    RunPieces(options, count, decodeChunk);
    for (const DecodeChunk& chunk : chunks) {
        if (!chunk.ok) return false;
    }
    text[total] = u'\0';
    *decoded = std::u16string_view(text, total);
    return true;
}

#endif

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_PARALLEL_DECODE_UTF16_HPP
