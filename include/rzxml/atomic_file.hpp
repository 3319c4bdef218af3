// rzxml/atomic_file.hpp: writing a file so that it is replaced whole or not
// at all. The bytes go to a new file beside the target, which is flushed to
// the disk and then renamed over the target: a save that fails for any
// reason (a text too long, a full disk, a folder the process may not write)
// leaves the old file byte for byte as it was and no temporary behind.
#ifndef RZXML_ATOMIC_FILE_HPP
#define RZXML_ATOMIC_FILE_HPP

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform.hpp"
#include "result.hpp"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rzxml {
namespace detail {

// Where the name in path starts: after the last separator, 0 for a bare
// name.
inline std::size_t NameStart(const std::string& path) {
#if defined(_WIN32)
    const std::size_t slash = path.find_last_of("/\\:");
#else
    const std::size_t slash = path.rfind('/');
#endif
    return slash == std::string::npos ? 0 : slash + 1;
}

#if !defined(_WIN32)
// The permission bits a file created now gets: 0666 less the umask, which
// Linux shows in /proc/self/status (asking umask() itself means setting it,
// which other threads would see). Elsewhere 0644, the usual outcome.
inline mode_t NewFileMode() {
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            unsigned int value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return static_cast<mode_t>(0666 & ~mask);
}
#endif

// Writes pieces to the file at path: Write(bytes) as often as needed, then
// Close(), which puts the file in place. Each answers false, with *error
// filled, once something failed, and nothing more is written after that.
//
// A regular file (or a new one) is written as a temporary in the same
// folder, ".<name>.XXXXXX", and renamed over path only once all of it is
// on the disk; until then, and whenever anything fails, the old file stays
// as it was, and the temporary is removed. The new file keeps the old one's
// permission bits. A path that names something other than a regular file
// (a device such as /dev/null, a pipe) is written in place: renaming over
// it would replace the device. A symbolic link is followed: the file it
// names is replaced, the link stays.
class FileWriter {
public:
    FileWriter(const char* path, Result* error) : error_(error) { Open(path); }
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    ~FileWriter() { Abandon(); }

    // Nothing failed so far.
    bool Good() const { return fd_ >= 0; }

    bool Write(std::string_view bytes) {
        if (fd_ < 0) return false;
        while (!bytes.empty()) {
            // Windows takes an unsigned int's worth at a time.
            const std::size_t chunk = bytes.size() < (std::size_t(1) << 30) ? bytes.size() : std::size_t(1) << 30;
#if defined(_WIN32)
            const int wrote = _write(fd_, bytes.data(), static_cast<unsigned int>(chunk));
#else
            const ssize_t wrote = ::write(fd_, bytes.data(), chunk);
#endif
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return Failed(wrote == 0 ? ENOSPC : errno);
            bytes.remove_prefix(static_cast<std::size_t>(wrote));
        }
        return true;
    }

    // Puts what was written in place: on the disk, then renamed over the
    // target (the rename is what makes the new text visible, all at once).
    bool Close() {
        if (fd_ < 0) return false;
        if (temporary_.empty()) {  // written in place
            const int fd = fd_;
            fd_ = -1;
            return CloseDescriptor(fd) == 0 || Fail(error_, Status::WriteError, std::strerror(errno));
        }
#if defined(_WIN32)
        if (_commit(fd_) != 0) return Failed(errno);
#else
        if (::fsync(fd_) != 0) return Failed(errno);
        if (::fchmod(fd_, mode_) != 0) return Failed(errno);
        // The old file's owner, where the process may give it (root may):
        // elsewhere the new file is the process's, as a new file would be.
        if (hadOwner_) (void)!::fchown(fd_, owner_, group_);
#endif
        const int fd = fd_;
        fd_ = -1;
        if (CloseDescriptor(fd) != 0) return Failed(errno);
        if (!Replace()) return Failed(errno);
        temporary_.clear();
        return true;
    }

private:
    static int CloseDescriptor(int fd) {
#if defined(_WIN32)
        return _close(fd);
#else
        return ::close(fd);
#endif
    }

    void Open(const char* path) {
        std::string target = path;
#if defined(_WIN32)
        std::u16string wide;
        struct _stat64 info {};
        if (!WidePath(path, &wide)) return (void)Failed(errno);
        if (_wstat64(Native(wide), &info) == 0 && (info.st_mode & _S_IFREG) == 0) return OpenInPlace(path);
        target_ = target;
        const std::size_t nameStart = NameStart(target);
        // A name no one else picks: the process, the moment, and an attempt
        // counted here (the layer keeps no state between calls).
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            temporary_ = target.substr(0, nameStart) + "." + target.substr(nameStart) + "." +
                         std::to_string(GetCurrentProcessId()) + "-" + std::to_string(now.QuadPart) + "-" +
                         std::to_string(attempt);
            std::u16string wideTemporary;
            if (!WidePath(temporary_.c_str(), &wideTemporary)) break;
            fd_ = _wopen(Native(wideTemporary), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
            if (fd_ >= 0 || errno != EEXIST) break;
        }
        if (fd_ < 0) {
            temporary_.clear();
            Fail(error_, Status::WriteError, std::strerror(errno));
        }
#else
        struct stat info {};
        if (::stat(path, &info) == 0) {
            if (!S_ISREG(info.st_mode)) return OpenInPlace(path);
            mode_ = info.st_mode & 07777;
            hadOwner_ = true;
            owner_ = info.st_uid;
            group_ = info.st_gid;
            // Replace what a link names, not the link.
            if (char* real = ::realpath(path, nullptr)) {
                target = real;
                std::free(real);
            }
        } else {
            mode_ = NewFileMode();
        }
        target_ = target;
        const std::size_t nameStart = NameStart(target);
        temporary_ = target.substr(0, nameStart) + "." + target.substr(nameStart) + ".XXXXXX";
        fd_ = ::mkstemp(&temporary_[0]);
        if (fd_ < 0) {
            temporary_.clear();
            Fail(error_, Status::WriteError, std::strerror(errno));
        }
#endif
    }

    // Something other than a regular file: written as it is, truncated first.
    void OpenInPlace(const char* path) {
#if defined(_WIN32)
        std::u16string wide;
        fd_ = WidePath(path, &wide) ? _wopen(Native(wide), _O_WRONLY | _O_TRUNC | _O_BINARY) : -1;
#else
        fd_ = ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
#endif
        if (fd_ < 0) Fail(error_, Status::WriteError, std::strerror(errno));
    }

    bool Replace() {
#if defined(_WIN32)
        std::u16string from, to;
        if (!WidePath(temporary_.c_str(), &from) || !WidePath(target_.c_str(), &to)) return false;
        if (MoveFileExW(Native(from), Native(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        errno = EACCES;
        return false;
#else
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
        // The rename itself reaches the disk with the folder; a folder that
        // cannot be synced changes nothing about the file that is in place.
        const std::size_t nameStart = NameStart(target_);
        const std::string folder = nameStart == 0 ? std::string(".") : target_.substr(0, nameStart);
        const int dir = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC);
        if (dir >= 0) {
            (void)::fsync(dir);
            ::close(dir);
        }
        return true;
#endif
    }

    // Reports why, and leaves nothing behind.
    bool Failed(int why) {
        Abandon();
        return Fail(error_, Status::WriteError, std::strerror(why));
    }

    // Closes the file and removes the temporary, if either is still there.
    void Abandon() {
        if (fd_ >= 0) CloseDescriptor(fd_);
        fd_ = -1;
        if (temporary_.empty()) return;
#if defined(_WIN32)
        std::u16string wide;
        if (WidePath(temporary_.c_str(), &wide)) _wunlink(Native(wide));
#else
        ::unlink(temporary_.c_str());
#endif
        temporary_.clear();
    }

    Result* error_;
    int fd_ = -1;
    std::string target_;     // what Close renames the temporary to
    std::string temporary_;  // empty when writing in place, or once nothing is left to remove
#if !defined(_WIN32)
    mode_t mode_ = 0;  // the old file's permission bits, or a new file's
    bool hadOwner_ = false;
    uid_t owner_ = 0;
    gid_t group_ = 0;
#endif
};

}  // namespace detail
}  // namespace rzxml

#endif  // RZXML_ATOMIC_FILE_HPP
