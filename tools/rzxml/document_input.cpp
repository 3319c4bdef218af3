/*
 * Reads a document from a path or from standard input and turns its bytes into UTF-16 text piece
 * by piece. ReadDocument opens and measures the source, then feeds each chunk to a
 * DocumentDecoder, which appends to the caller's text and keeps the reason when the bytes are
 * refused. The size estimates depend on the encoding the first bytes reveal, so a regular file
 * starts with tiny reads and goes on with large ones. Finish has to follow the last chunk, since a
 * document cut off inside a sequence shows up there.
 */
#include "document_input.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rzxml_tool {

namespace {

// The layer's refusal as the tool prints it: a refusal of the whole
// document by its first bytes (at byte 0) goes without a place.
InputFailure FailureOf(const rzxml::Result& refused, bool encodingKnown) {
    InputFailure failure;
    failure.message = refused.description;
    failure.byteOffset = refused.offset;
    if (refused.line != 0 && (encodingKnown || refused.offset != 0)) {
        failure.where = rzxml::LineColumn{refused.line, refused.column};
    }
    return failure;
}

}  // namespace

std::size_t DocumentDecoder::FewestUnits(std::size_t total) const {
    const std::size_t mark = decoder_.form().skip;
    const rzxml::Encoding encoding = decoder_.form().encoding;
    // Unsigned arithmetic: a total shorter than the mark would wrap to a huge count.
    const std::size_t body = total < mark ? 0 : total - mark;
    if (rzxml::detail::IsUtf16(encoding)) return body / 2;
    if (rzxml::detail::IsSingleByte(encoding)) return body;
    // Rounded up: 10 bytes give (10 + 2) / 3 = 4 units, as three 3-byte sequences and one ASCII
    // byte do. A 4-byte sequence makes two units, so it packs less tightly.
    return (body + 2) / 3;  // three bytes to a unit at best
}

std::size_t DocumentDecoder::MostUnits(std::size_t total) const {
    const std::size_t mark = decoder_.form().skip;
    // Only UTF-8 varies in bytes per unit; its upper bound is all ASCII, one unit per byte.
    if (decoder_.form().encoding != rzxml::Encoding::Utf8) return FewestUnits(total);
    return total < mark ? 0 : total - mark;
}

bool DocumentDecoder::Refused() {
    // Returning false lets Feed and Finish chain this after ||, so the failure is recorded just
    // when the decoder refuses.
    failure_ = FailureOf(decoder_.failure(), decoder_.EncodingKnown());
    return false;
}

bool ReadDocument(const std::string& path, std::u16string* text, InputFailure* failure) {
    const bool standardInput = path == "-";
    // By the path's UTF-16 name and in binary mode on Windows (platform.hpp).
    const int fd = standardInput ? STDIN_FILENO : rzxml::detail::OpenForReading(path.c_str());
    auto fail = [&](std::string message) {
        *failure = InputFailure();
        // The message was built before close runs, so close cannot disturb the errno text in it.
        failure->message = std::move(message);
        if (!standardInput && fd >= 0) close(fd);
        return false;
    };
    if (fd < 0) return fail(rzxml::detail::OpenFailure(path.c_str()));
    rzxml::detail::FileStatus info{};
    if (rzxml::detail::StatusOf(fd, &info) != 0) return fail(std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return fail("is a directory");
    const bool regular = S_ISREG(info.st_mode);
    const auto size = static_cast<unsigned long long>(info.st_size);
    if (regular && size > rzxml::MaxBytesFor(rzxml::kMaxTextUnits))
        return fail(rzxml::detail::TooManyBytesWords(std::to_string(size)));

    DocumentDecoder decoder(text);
    auto refused = [&] {
        // Called for closing the file; it also resets *failure, so the decoder's full failure,
        // place included, must be copied afterwards.
        fail(decoder.failure().message);
        *failure = decoder.failure();
        return false;
    };
    // A regular file is measured against what its encoding needs once its
    // first bytes have told that.
    bool measured = !regular;
    char buffer[1 << 16];
    for (;;) {
        // Four bytes at a time until the encoding is known, so an oversized file is refused before
        // its bulk is read. Pipes have no size to measure and use the whole buffer at once.
        const ssize_t got = read(fd, buffer, measured ? sizeof buffer : 4);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(std::strerror(errno));
        }
        if (!decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(got)))) return refused();
        if (!measured && decoder.EncodingKnown()) {
            measured = true;
            // The size check before the loop could not know the encoding; this one applies the
            // ratio of the actual encoding.
            if (decoder.FewestUnits(size) > rzxml::kMaxTextUnits)
                return fail(rzxml::detail::TooManyBytesWords(std::to_string(size)));
            text->reserve(decoder.MostUnits(size));
        }
    }
    if (!decoder.Finish()) return refused();
    if (!standardInput) close(fd);
    return true;
}

}  // namespace rzxml_tool
