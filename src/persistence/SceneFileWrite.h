// SceneFileWrite: replacing a file's contents so that a failed or interrupted write never
// destroys what was there before.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace towerloom {

// One file of a write and what it is to hold.
struct FileContents {
    std::string path;
    std::string contents;
    int descriptor = -1;  // >= 0: written into this open descriptor (standard output) instead of `path`, which names it
};

// How a write ended: `error` is the errno value of the step that failed (0: all written) and
// `path` the file, as given, it failed on.
struct FileWriteResult {
    int error = 0;
    std::string path;
    explicit operator bool() const { return error == 0; }
};

// Writes every file of `files` whole, or none of them:
// - A regular file (or a new one) is written to a temporary file in its folder, flushed to disk
//   and renamed over the target, and then the folder is flushed too, so a write that reported
//   success survives a power cut. Through a symbolic link the file it points to is replaced and
//   the link stays. An existing target keeps its permission bits; a new one gets 0666 less the
//   umask.
// - A target that exists and is not a regular file (a named pipe, a device, /dev/stdout) gets
//   the bytes written into it directly: it is never replaced by a regular file. Bytes that went
//   into a pipe or a device cannot be taken back when a later file of the same call fails.
// - A file with a descriptor is written into that descriptor, like a pipe (it stays open).
// - A folder is refused (EISDIR) before anything is written.
// On any failure every temporary file is removed and every regular target holds what it held
// before (targets already renamed over are swapped back).
FileWriteResult replaceFilesContents(const std::vector<FileContents>& files);

// The system's text for an errno value, lower case as it reads inside a message ("no space
// left on device", "permission denied").
std::string systemErrorText(int error);

// One file, as above; false on any failure.
bool replaceFileContents(const std::string& path, const std::string& contents);

// One file replaced as above, its bytes handed over piece by piece instead of all at once, so a
// file of any size is written in bounded memory. Nothing is at the target until commit: a
// regular file (or a new one) is written to a temporary file in its folder and renamed over the
// target by commit, which flushes the file and the folder first; a pipe or a device is written
// into as the bytes come. A replacement dropped (or failed) before commit removes its temporary
// file and leaves the target as it was. Every call returns 0 or the errno value of the step that
// failed; after a failure the others fail with the same value.
class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement();  // abandons an uncommitted replacement
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    int open(const std::string& path);  // EISDIR for a folder, ELOOP for a loop of links
    int append(const void* data, size_t size);
    int commit();
    void abandon();

private:
    int fail(int error);

    std::string target_;     // after links; the path itself for a pipe or a device
    std::string temporary_;  // empty when written in place
    int fd_ = -1;
    bool existed_ = false;  // a regular file is there already
    unsigned mode_ = 0;
    bool blockDevice_ = false;
    int error_ = 0;
    bool open_ = false;
};

// For tests: the steps of a write a fault can be injected into. The fault fires once, on the
// (skip + 1)-th time the step runs, and makes it fail with `error` as the system call would.
enum class WriteStep { Write, Sync, Rename, SyncFolder };
struct WriteFault {
    WriteStep step;
    int error;
    int skip = 0;
};
void injectWriteFault(std::optional<WriteFault> fault);

}  // namespace towerloom
