#include "persistence/SceneFileWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace towerloom {
namespace {

std::mutex faultMutex;
std::optional<WriteFault> pendingFault;

// The error a test asked `step` to fail with this time, or 0 to run the step.
int injectedError(WriteStep step) {
    std::lock_guard<std::mutex> lock(faultMutex);
    if (!pendingFault || pendingFault->step != step) return 0;
    if (pendingFault->skip-- > 0) return 0;
    const int error = pendingFault->error;
    pendingFault.reset();
    return error;
}

// 0, or the errno value of the step that failed.
int writeAll(int fd, std::string_view contents) {
    size_t done = 0;
    while (done < contents.size()) {
        if (const int error = injectedError(WriteStep::Write)) return error;
        const ssize_t wrote = write(fd, contents.data() + done, contents.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (wrote == 0) return EIO;  // a device that takes nothing would loop forever
        done += static_cast<size_t>(wrote);
    }
    return 0;
}

int syncFile(int fd) {
    if (const int error = injectedError(WriteStep::Sync)) return error;
    return fsync(fd) == 0 ? 0 : errno;
}

int renameStep(const std::string& from, const std::string& to, unsigned flags) {
    if (const int error = injectedError(WriteStep::Rename)) return error;
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0 ? 0 : errno;
}

// A rename is only durable once the folder that holds the name is flushed too.
int syncFolder(const std::string& folder) {
    if (const int error = injectedError(WriteStep::SyncFolder)) return error;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    return error == EINVAL ? 0 : error;  // a file system that cannot flush a folder has nothing to flush
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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

// One file of a write on its way to the disk.
struct Placement {
    enum class State {
        Planned,   // nothing written yet
        Written,   // the new contents are in `temporary`
        Swapped,   // the target has the new contents, `temporary` the old ones
        Created,   // the target is new (nothing was there) and has the new contents
        Replaced,  // renamed over an old file that cannot be brought back
    };
    const FileContents* file = nullptr;
    std::string target;  // after links; empty for a target written in place
    std::string temporary;
    bool existed = false;  // the target is a regular file already
    mode_t mode = 0;
    bool inPlace = false;  // a pipe or a device: written into directly
    bool blockDevice = false;
    State state = State::Planned;
};

// True when `text` is a whole decimal number that fits a pid.
bool parsePid(const std::string& text, pid_t& pid) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    pid = static_cast<pid_t>(std::stol(text));
    return pid > 0;
}

// Removes the temporary files a writer of `target` left when it was killed mid-write
// ("<name>.tmp-<pid>-<n>" beside it, whose process is gone), so kills never pile them up. A
// writer still running (or a pid now used by another process) keeps its file.
void removeDeadWritersTemporaries(const std::string& target) {
    const std::string folder = folderOf(target);
    const size_t slash = target.rfind('/');
    const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp-";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> dead;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        pid_t pid = 0;
        if (dash == std::string::npos || !parsePid(rest.substr(0, dash), pid)) continue;
        if (rest.find_first_not_of("0123456789", dash + 1) != std::string::npos || dash + 1 == rest.size()) continue;
        if (pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
        dead.push_back(folder + "/" + name);
    }
    closedir(dir);
    for (const std::string& path : dead) unlink(path.c_str());
}

// "<target>.tmp-<pid>-<n>", n counting every temporary this process makes, after the
// temporaries of dead writers of the same target are gone.
std::string freshTemporaryName(const std::string& target) {
    static std::atomic<unsigned> serial{0};
    removeDeadWritersTemporaries(target);
    return target + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
}

int writeTemporary(Placement& p) {
    p.temporary = freshTemporaryName(p.target);
    const int fd = open(p.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        p.temporary.clear();
        return errno;
    }
    int error = p.existed && fchmod(fd, p.mode & 07777) != 0 ? errno : 0;
    if (error == 0) error = writeAll(fd, p.file->contents);
    if (error == 0) error = syncFile(fd);
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0) p.state = Placement::State::Written;
    return error;
}

// No O_CREAT and no O_TRUNC: the pipe or device itself receives the bytes.
int writeInPlace(const Placement& p) {
    if (p.file->descriptor >= 0) return writeAll(p.file->descriptor, p.file->contents);
    const int fd = open(p.file->path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno;
    int error = writeAll(fd, p.file->contents);
    if (error == 0 && p.blockDevice) error = syncFile(fd);
    if (close(fd) != 0 && error == 0) error = errno;
    return error;
}

// Puts the new contents at the target. An old file is swapped with the temporary in one step,
// so it can be swapped back if a later file of the same write fails.
int place(Placement& p) {
    if (p.existed) {
        const int error = renameStep(p.temporary, p.target, RENAME_EXCHANGE);
        if (error == 0) {
            p.state = Placement::State::Swapped;
            return 0;
        }
        if (error != EINVAL && error != ENOSYS && error != ENOTSUP) return error;
        // A file system that cannot swap: a plain rename still never leaves a partial file.
    }
    const int error = renameStep(p.temporary, p.target, 0);
    if (error == 0) p.state = p.existed ? Placement::State::Replaced : Placement::State::Created;
    return error;
}

// Brings every target back to what it held before and removes every temporary file.
void undo(std::vector<Placement>& placements) {
    for (auto p = placements.rbegin(); p != placements.rend(); ++p) {
        switch (p->state) {
            case Placement::State::Swapped:
                renameat2(AT_FDCWD, p->temporary.c_str(), AT_FDCWD, p->target.c_str(), RENAME_EXCHANGE);
                break;
            case Placement::State::Created: unlink(p->target.c_str()); break;
            default: break;
        }
        if (!p->temporary.empty() && p->state != Placement::State::Created && p->state != Placement::State::Replaced)
            unlink(p->temporary.c_str());
    }
}

}  // namespace

void injectWriteFault(std::optional<WriteFault> fault) {
    std::lock_guard<std::mutex> lock(faultMutex);
    pendingFault = fault;
}

FileWriteResult replaceFilesContents(const std::vector<FileContents>& files) {
    std::vector<Placement> placements(files.size());
    for (size_t k = 0; k < files.size(); ++k) {
        Placement& p = placements[k];
        p.file = &files[k];
        if (p.file->descriptor >= 0) {
            p.inPlace = true;
            continue;
        }
        if (p.file->path.empty()) return {ENOENT, p.file->path};
        // Where the path leads, through every link (/dev/stdout included): a pipe or a device is
        // written into, a folder is refused before anything is written.
        struct stat info;
        if (stat(p.file->path.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) return {EISDIR, p.file->path};
            if (!S_ISREG(info.st_mode)) {
                p.inPlace = true;
                p.blockDevice = S_ISBLK(info.st_mode);
                continue;
            }
        }
        p.target = resolveTarget(p.file->path);
        if (p.target.empty()) return {ELOOP, p.file->path};
        if (stat(p.target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            p.existed = true;
            p.mode = info.st_mode;
        }
    }

    const auto failed = [&placements](int error, const Placement& p) {
        undo(placements);
        return FileWriteResult{error, p.file->path};
    };
    for (Placement& p : placements) {
        if (p.inPlace) continue;
        if (const int error = writeTemporary(p)) return failed(error, p);
    }
    for (Placement& p : placements) {
        if (!p.inPlace) continue;
        if (const int error = writeInPlace(p)) return failed(error, p);
    }
    for (Placement& p : placements) {
        if (p.inPlace) continue;
        if (const int error = place(p)) return failed(error, p);
    }
    for (size_t k = 0; k < placements.size(); ++k) {
        const Placement& p = placements[k];
        if (p.inPlace) continue;
        const std::string folder = folderOf(p.target);
        bool synced = false;
        for (size_t j = 0; j < k && !synced; ++j)
            synced = !placements[j].inPlace && folderOf(placements[j].target) == folder;
        if (synced) continue;
        if (const int error = syncFolder(folder)) return failed(error, p);
    }
    // The old contents swapped out of the targets are no longer needed.
    for (const Placement& p : placements) {
        if (p.state == Placement::State::Swapped) unlink(p.temporary.c_str());
    }
    return {};
}

std::string systemErrorText(int error) {
    std::string cause = std::strerror(error);
    if (!cause.empty()) cause[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(cause[0])));
    return cause;
}

FileReplacement::~FileReplacement() { abandon(); }

int FileReplacement::fail(int error) {
    abandon();
    error_ = error;
    return error;
}

int FileReplacement::open(const std::string& path) {
    abandon();
    error_ = 0;
    if (path.empty()) return fail(ENOENT);
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return fail(EISDIR);
        if (!S_ISREG(info.st_mode)) {
            // No O_CREAT and no O_TRUNC: the pipe or device itself receives the bytes.
            fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (fd_ < 0) return fail(errno);
            target_ = path;
            blockDevice_ = S_ISBLK(info.st_mode);
            open_ = true;
            return 0;
        }
    }
    target_ = resolveTarget(path);
    if (target_.empty()) return fail(ELOOP);
    if (stat(target_.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        existed_ = true;
        mode_ = info.st_mode;
    }
    const std::string temporary = freshTemporaryName(target_);
    fd_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) return fail(errno);
    temporary_ = temporary;
    open_ = true;
    if (existed_ && fchmod(fd_, mode_ & 07777) != 0) return fail(errno);
    return 0;
}

int FileReplacement::append(const void* data, size_t size) {
    if (!open_) return error_ != 0 ? error_ : EBADF;
    if (const int error = writeAll(fd_, std::string_view(static_cast<const char*>(data), size))) return fail(error);
    return 0;
}

int FileReplacement::commit() {
    if (!open_) return error_ != 0 ? error_ : EBADF;
    if (temporary_.empty()) {  // a pipe or a device
        int error = blockDevice_ ? syncFile(fd_) : 0;
        if (close(fd_) != 0 && error == 0) error = errno;
        fd_ = -1;
        open_ = false;
        if (error != 0) error_ = error;
        return error;
    }
    int error = syncFile(fd_);
    if (close(fd_) != 0 && error == 0) error = errno;
    fd_ = -1;
    if (error != 0) return fail(error);
    bool swapped = false;
    if (existed_) {
        error = renameStep(temporary_, target_, RENAME_EXCHANGE);
        swapped = error == 0;
        if (error != 0 && error != EINVAL && error != ENOSYS && error != ENOTSUP) return fail(error);
    }
    if (!swapped) {
        error = renameStep(temporary_, target_, 0);
        if (error != 0) return fail(error);
        temporary_.clear();  // the name is the target's now
    }
    error = syncFolder(folderOf(target_));
    if (error != 0) {
        if (swapped) {
            renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE);
        } else if (!existed_) {
            unlink(target_.c_str());
        }
        return fail(error);
    }
    if (swapped) unlink(temporary_.c_str());  // the old contents
    temporary_.clear();
    open_ = false;
    return 0;
}

void FileReplacement::abandon() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
    open_ = false;
}

bool replaceFileContents(const std::string& path, const std::string& contents) {
    return static_cast<bool>(replaceFilesContents({{path, contents}}));
}

}  // namespace towerloom
