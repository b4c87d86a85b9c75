// The example scenes of the repository's scenes/ folder, and a scene loaded from there through
// the program's own loader into a fake host: what many tests start from.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "persistence/SceneWorkflows.h"
#include "persistence/scene_fake_host.h"
#include "platform/DialogsScripted.h"

namespace towerloom::testing {

inline std::filesystem::path examplesFolder() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "scenes";
}

// The file names of the example scenes, sorted.
inline std::vector<std::string> exampleScenes() {
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(examplesFolder()))
        if (entry.path().extension() == ".xml") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// An example scene loaded as the program loads it; a failed load fails the test.
struct ExampleScene {
    FakeHost host;
    ScriptedDialogs dialogs;
    explicit ExampleScene(const std::string& name) {
        SceneWorkflows workflows(host, dialogs, std::string());
        EXPECT_EQ(workflows.loadScene((examplesFolder() / name).string()), kLoadOk) << name;
    }
    const LayerManager& layers() const { return host.manager; }
    int windowSize() const { return host.fakeWorld.usedWindowSizeX(); }
};

}  // namespace towerloom::testing
