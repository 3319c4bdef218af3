// rzxml/parallel_read.hpp: what the split decoders of LoadFile share: a
// file's bytes read at an offset (pread, so threads read one descriptor at
// once), and the chunks they cut the file's body into.
#ifndef RZXML_PARALLEL_READ_HPP
#define RZXML_PARALLEL_READ_HPP

#include <cerrno>
#include <cstddef>

#if defined(__has_include) && !defined(_WIN32)
#if __has_include(<fcntl.h>) && __has_include(<sys/stat.h>) && __has_include(<unistd.h>)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define RZXML_HPP_SPLIT_DECODE 1
#endif
#endif

namespace rzxml {
namespace detail {

#if defined(RZXML_HPP_SPLIT_DECODE)

// Bytes a thread reads at a time: a piece stays in the caches while it is
// checked and decoded.
inline constexpr std::size_t kDecodePieceBytes = std::size_t{1} << 20;

// Reads exactly size bytes at offset; false on an error or a short file.
inline bool ReadAt(int fd, void* out, std::size_t size, std::size_t offset) {
    auto* at = static_cast<unsigned char*>(out);
    while (size > 0) {
        const ssize_t n = pread(fd, at, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::size_t>(n);
    }
    return true;
}

// An open file, closed with this.
struct OpenedFile {
    int fd = -1;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    explicit OpenedFile(const char* path) : fd(open(path, O_RDONLY | O_CLOEXEC)) {}
    ~OpenedFile() {
        if (fd >= 0) close(fd);
    }
};

struct DecodeChunk {
    std::size_t begin = 0, end = 0;  // bytes of the file
    std::size_t units = 0;           // what it decodes to
    std::size_t at = 0;              // where its units go in the text
    bool ok = false;
};

// How many chunks a body is cut into: two a thread, so that a thread slowed
// by others on the machine holds the rest up less.
inline std::size_t ChunkCount(unsigned threads) { return std::size_t{threads < 1 ? 1u : threads} * 2; }

#endif

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_PARALLEL_READ_HPP
