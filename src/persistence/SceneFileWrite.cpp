#include "persistence/SceneFileWrite.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace towerloom {
namespace {

bool writeAll(int fd, const std::string& contents) {
    size_t done = 0;
    while (done < contents.size()) {
        const ssize_t wrote = write(fd, contents.data() + done, contents.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// The file a save must replace: symbolic links are followed (a chain of them too, and one
// whose target does not exist yet) so that every link survives and the file at the end of
// the chain gets the new contents. Empty for a loop of links (or a chain too long to follow).
std::string resolveTarget(const std::string& path) {
    constexpr int kMaxLinkHops = 40;  // the kernel's own limit for path resolution
    std::string target = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info;
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
        char link[PATH_MAX];
        const ssize_t length = readlink(target.c_str(), link, sizeof link - 1);
        if (length <= 0) return std::string();
        const std::string next(link, static_cast<size_t>(length));
        if (next.front() == '/') {
            target = next;
        } else {
            const size_t slash = target.rfind('/');
            target = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + next;
        }
    }
    return std::string();
}

}  // namespace

bool replaceFileContents(const std::string& path, const std::string& contents) {
    if (path.empty()) return false;
    const std::string target = resolveTarget(path);
    if (target.empty()) return false;

    static std::atomic<unsigned> serial{0};
    const std::string temporary = target + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;

    bool ok = true;
    struct stat existing;
    if (stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ok = fchmod(fd, existing.st_mode & 07777) == 0;
    }
    ok = ok && writeAll(fd, contents) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

}  // namespace towerloom
