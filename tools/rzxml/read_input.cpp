/*
 * Gets a document's raw bytes and turns them into UTF-16 text. ReadBytes fills a byte buffer from
 * a file or standard input under a byte limit; DecodeText then picks the encoding from the first
 * bytes and hands over to one of two decoders. Both decoders enforce the limit on units, refuse
 * NUL and broken sequences, and count error offsets from the start of the input, byte order mark
 * included. Failures return false with a message that leaves out the file name.
 */
#include "read_input.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utf8cpp/utf8.h>

namespace rzxml_tool {

namespace {

std::string TooLarge(std::size_t maxUnits) {
    return "the document is too large: more than " + std::to_string(maxUnits) +
           " UTF-16 units do not fit 32-bit positions";
}

std::string AtOffset(const std::string& what, std::size_t offset) {
    return what + " at byte offset " + std::to_string(offset);
}

// Closes the descriptor it holds unless that is standard input.
struct Descriptor {
    int fd;
    ~Descriptor() {
        // The test also leaves out the -1 of a failed open, so the early return in ReadBytes
        // closes nothing.
        if (fd > 0) close(fd);
    }
};

bool DecodeUtf8(std::string_view bytes, std::size_t skip, std::size_t maxUnits, std::u16string* text,
                std::string* message) {
    const char* begin = bytes.data() + skip;
    const char* end = bytes.data() + bytes.size();
    // This check has to come first: the unchecked functions further down do not test their input
    // and would run past the end on a cut-off sequence.
    const char* invalid = utf8::find_invalid(begin, end);
    // Measured from the start of bytes, not from begin: after a three-byte mark and one good
    // letter, a bad byte is reported at offset 4.
    if (invalid != end) {
        *message = AtOffset("invalid UTF-8", static_cast<std::size_t>(invalid - bytes.data()));
        return false;
    }
    if (const void* nul = std::memchr(begin, 0, static_cast<std::size_t>(end - begin))) {
        *message = AtOffset("a NUL character", static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
        return false;
    }
    // Count first, so a text that cannot be parsed is never converted.
    std::size_t units = 0;
    for (const char* at = begin; at != end;) {
        // A code point above 0xFFFF takes a surrogate pair, so "a" followed by U+1F600 counts 1 +
        // 2 = 3 units. The limit is tested inside the loop, which ends the count early for an
        // oversized text.
        units += utf8::unchecked::next(at) > 0xFFFF ? 2 : 1;
        if (units > maxUnits) {
            *message = TooLarge(maxUnits);
            return false;
        }
    }
    text->clear();
    text->reserve(units);
    utf8::unchecked::utf8to16(begin, end, std::back_inserter(*text));
    return true;
}

bool DecodeUtf16(std::string_view bytes, bool bigEndian, std::size_t maxUnits, std::u16string* text,
                 std::string* message) {
    // The caller has matched a two-byte mark, so the size is at least 2; a shorter input would
    // make this subtraction wrap around.
    const std::size_t payload = bytes.size() - 2;
    if (payload % 2 != 0) {
        *message = AtOffset("truncated UTF-16: the last code unit is cut off", bytes.size() - 1);
        return false;
    }
    if (payload / 2 > maxUnits) {
        *message = TooLarge(maxUnits);
        return false;
    }
    // Read as unsigned char because a plain char may be signed, and a byte of 0x80 or more would
    // then spread its sign over the upper half of the unit.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    text->clear();
    text->reserve(payload / 2);
    for (std::size_t at = 2; at < bytes.size(); at += 2) {
        // The bytes 20 AC give 0x20 << 8 | 0xAC = 0x20AC when big-endian; little-endian input
        // holds the same unit as AC 20.
        const char16_t unit = bigEndian ? static_cast<char16_t>(data[at] << 8 | data[at + 1])
                                        : static_cast<char16_t>(data[at + 1] << 8 | data[at]);
        text->push_back(unit);
    }
    // Validate the pairs and refuse NUL, reporting the unit's byte offset.
    for (std::size_t i = 0; i < text->size(); ++i) {
        const char16_t unit = (*text)[i];
        // Two bytes of mark, then two per unit: unit 3 starts at byte 8.
        const std::size_t offset = 2 + 2 * i;
        if (unit == 0) {
            *message = AtOffset("a NUL character", offset);
            return false;
        }
        if (utf8::internal::is_lead_surrogate(unit)) {
            if (i + 1 < text->size() && utf8::internal::is_trail_surrogate((*text)[i + 1])) {
                // Steps over the low half as well, so a low surrogate met at the top of the loop
                // is certain to lack its high half.
                ++i;
                continue;
            }
            *message = AtOffset("invalid UTF-16: a high surrogate without its low half", offset);
            return false;
        }
        if (utf8::internal::is_trail_surrogate(unit)) {
            *message = AtOffset("invalid UTF-16: a low surrogate without its high half", offset);
            return false;
        }
    }
    return true;
}

// substr shortens itself to what is there, so input shorter than the prefix simply compares
// unequal.
bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

}  // namespace

// A three-byte UTF-8 sequence yields one unit, while a four-byte one yields two and so costs less
// per unit. For 10 units the limit is 33 bytes.
std::size_t MaxBytesFor(std::size_t maxUnits) { return maxUnits * 3 + 3; }

bool ReadBytes(const std::string& path, std::size_t maxBytes, std::string* bytes, std::string* message) {
    Descriptor in{0};
    if (path != "-") {
        in.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (in.fd < 0) {
            *message = std::strerror(errno);
            return false;
        }
    }
    struct stat info {};
    // Asks about the open descriptor rather than the path, so the answer concerns the very file
    // that is read, and standard input is covered too.
    if (fstat(in.fd, &info) != 0) {
        *message = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        *message = "is a directory";
        return false;
    }
    bytes->clear();
    if (S_ISREG(info.st_mode)) {
        // Saves reading a file that is bound to be refused. The loop below tests the limit again,
        // since a file can grow meanwhile and a pipe has no size to ask for.
        if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
            *message = "the document is too large: " + std::to_string(info.st_size) +
                       " bytes cannot fit 32-bit positions";
            return false;
        }
        bytes->reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(in.fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            // A signal interrupted the call before it delivered data; nothing is lost by reading
            // again.
            if (errno == EINTR) continue;
            *message = std::strerror(errno);
            return false;
        }
        // Tested before appending, so the buffer does not grow past maxBytes.
        if (bytes->size() + static_cast<std::size_t>(got) > maxBytes) {
            *message = "the document is too large: more than " + std::to_string(maxBytes) +
                       " bytes cannot fit 32-bit positions";
            return false;
        }
        bytes->append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

bool DecodeText(std::string_view bytes, std::size_t maxUnits, std::u16string* text, std::string* message) {
    // Must precede the UTF-16 tests, because FF FE 00 00 also begins with the UTF-16LE mark. The
    // explicit length 4 is needed as the literals contain zero bytes.
    if (StartsWith(bytes, std::string_view("\xFF\xFE\0\0", 4)) || StartsWith(bytes, std::string_view("\0\0\xFE\xFF", 4))) {
        *message = "UTF-32 is not supported; convert the document to UTF-8 or UTF-16";
        return false;
    }
    if (StartsWith(bytes, "\xFF\xFE")) return DecodeUtf16(bytes, false, maxUnits, text, message);
    if (StartsWith(bytes, "\xFE\xFF")) return DecodeUtf16(bytes, true, maxUnits, text, message);
    if (StartsWith(bytes, "\xEF\xBB\xBF")) return DecodeUtf8(bytes, 3, maxUnits, text, message);
    // Exactly one zero among the first two bytes suggests an ASCII character in UTF-16: 3C 00 is
    // reported as LE, 00 3C as BE. Two zeros go on to DecodeUtf8, which refuses them as NUL.
    if (bytes.size() >= 2 && (bytes[0] == 0) != (bytes[1] == 0)) {
        *message = std::string("the document looks like UTF-16") + (bytes[0] == 0 ? "BE" : "LE") +
                   " without a byte order mark; add one (FEFF) or convert it to UTF-8";
        return false;
    }
    // Empty input ends up here and succeeds with an empty text.
    return DecodeUtf8(bytes, 0, maxUnits, text, message);
}

}  // namespace rzxml_tool
