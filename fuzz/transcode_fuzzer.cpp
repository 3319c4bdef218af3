// The C++ layer's fast UTF-8 <-> UTF-16 loops against the references they
// replace, on every block path the processor offers. The input is read
// twice: as UTF-8 bytes (converted out of place and in place, where a file
// is decoded) and as UTF-16 units (encoded to UTF-8, and searched for a
// NUL). Any difference in units, bytes, the offset of an invalid sequence
// or the place of the first NUL aborts. The input is also a document fed to
// the streaming decoder in pieces, which must decode it as DecodeDocument
// does whole.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rzxml.hpp"
#include "rzxml/stream_decode.hpp"

namespace {

using rzxml::detail::SimdLevel;

void Require(bool holds, const char* what, SimdLevel level) {
    if (holds) return;
    std::fprintf(stderr, "transcode fuzzer: %s (level %d)\n", what, static_cast<int>(level));
    std::abort();
}

void CheckUtf8(const std::string& bytes) {
    std::u16string reference;
    std::size_t referenceOffset = 0;
    const bool referenceOk = rzxml::detail::Utf8ToUtf16Reference(bytes, &reference, &referenceOffset);
    for (SimdLevel level : {SimdLevel::Portable, SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Ssse3}) {
        for (bool inPlace : {false, true}) {
            std::u16string room(bytes.size() + (inPlace ? 8 : 0), u'\0');
            const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data());
            if (inPlace) {
                char* upper = reinterpret_cast<char*>(&room[0]) + bytes.size() + 16;
                if (!bytes.empty()) std::memcpy(upper, bytes.data(), bytes.size());
                in = reinterpret_cast<const unsigned char*>(upper);
            }
            const rzxml::detail::Utf8Conversion fast =
                rzxml::detail::Utf8ToUtf16Fast(in, bytes.size(), &room[0], level);
            Require(fast.ok == referenceOk, "UTF-8: validity differs", level);
            if (referenceOk) {
                Require(room.compare(0, fast.units, reference) == 0 && fast.units == reference.size(),
                        "UTF-8: units differ", level);
            } else {
                Require(fast.errorOffset == referenceOffset, "UTF-8: error offset differs", level);
            }
        }
    }
}

void CheckUtf16(const std::uint8_t* data, std::size_t size) {
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    std::string reference;
    rzxml::detail::AppendUtf8Reference(text, &reference);
    for (SimdLevel level : {SimdLevel::Portable, SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Ssse3}) {
        std::string out(3 * text.size() + 1, '\0');
        out.resize(rzxml::detail::Utf16ToUtf8Fast(text.data(), text.size(), &out[0], level));
        Require(out == reference, "UTF-16: bytes differ", level);
    }
    std::string pieces;
    rzxml::AppendUtf8(text, &pieces);
    Require(pieces == reference, "UTF-16: AppendUtf8 differs", SimdLevel::Best);
    // The block search for a NUL unit against the reference.
    Require(rzxml::detail::FindNulUnit(text.data(), text.size()) ==
                rzxml::detail::FindNulUnitReference(text.data(), text.size()),
            "UTF-16: FindNulUnit differs", SimdLevel::Sse2);
}

// Pieces of 1 to 8 bytes, by the document's own bytes, so that a sequence
// is cut wherever the input puts it.
void CheckPieces(const std::string& bytes) {
    std::u16string whole;
    rzxml::Result error;
    const bool ok = rzxml::DecodeDocument(bytes, &whole, &error);
    std::u16string text;
    rzxml::detail::StreamDecoder decoder(&text);
    bool fed = true;
    for (std::size_t at = 0; fed && at < bytes.size();) {
        const std::size_t size = 1 + static_cast<unsigned char>(bytes[at]) % 8;
        fed = decoder.Feed(std::string_view(bytes).substr(at, size));
        at += size;
    }
    if (fed) fed = decoder.Finish();
    Require(fed == ok, "pieces: validity differs", SimdLevel::Best);
    if (ok) {
        Require(text == whole, "pieces: units differ", SimdLevel::Best);
        return;
    }
    const rzxml::Result& refused = decoder.failure();
    Require(refused.description == error.description && refused.offset == error.offset && refused.line == error.line &&
                refused.column == error.column,
            "pieces: refusal differs", SimdLevel::Best);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckUtf8(std::string(reinterpret_cast<const char*>(data), size));
    CheckUtf16(data, size);
    CheckPieces(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
