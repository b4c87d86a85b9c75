// DataDirectory: the folders the program keeps its files in. A portable program (the build
// folder, a copy in a folder of its own) keeps everything beside itself; an installed one
// (`<prefix>/bin/towerloom` beside `<prefix>/share/towerloom/scenes`, or any program whose folder
// it may not write) keeps the user's files in `$XDG_DATA_HOME/towerloom` and reads the example
// scenes from `<prefix>/share/towerloom/scenes`.
#pragma once

#include <string>

namespace towerloom {

// Everything the decision looks at; probeDataDirectoryInputs() fills it from the running process.
struct DataDirectoryInputs {
    std::string executableDirectory;  // ends with '/'; empty when unknown (then: the working directory)
    bool executableDirectoryWritable = false;
    bool installedScenesBeside = false;  // `<executableDirectory>../share/towerloom/scenes` is a folder
    std::string xdgDataHome;             // $XDG_DATA_HOME; ignored unless absolute, as the XDG rules say
    std::string home;                    // the user's home folder; empty when unknown
};

struct DataFolders {
    std::string data;      // default.xml and screenshots/; ends with '/', or empty for the working directory
    std::string scenes;    // the example scenes; ends with '/'
    bool perUser = false;  // `data` is the per-user folder, which may not exist yet
};

// The folders for `in`: beside the program when it is portable (its folder writable and no
// installed scenes beside it), else the per-user data folder and `<prefix>/share/towerloom/scenes`.
DataFolders chooseDataFolders(const DataDirectoryInputs& in);

// The inputs of this process: /proc/self/exe, access(2) and stat(2) on its folder, the environment
// (HOME, else the password database).
DataDirectoryInputs probeDataDirectoryInputs();

// chooseDataFolders(probeDataDirectoryInputs()), decided once per process; the per-user folder is
// made here, so callers can write into `data` straight away.
const DataFolders& programDataFolders();

// Makes `path` and its missing parents (mode 0777 less the umask); true when it is a folder now.
bool makeFolders(const std::string& path);

}  // namespace towerloom
