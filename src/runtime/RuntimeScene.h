// RuntimeScene: a scene opened by a program that links the runtime library: the layer tree and
// the World's settings, loaded with the window's checks and messages, then never changed, so any
// number of threads may build from it at once.
#pragma once

#include <string>
#include <vector>

#include "layers/LayerManager.h"
#include "persistence/SceneHost.h"
#include "persistence/WorldSettings.h"
#include "platform/Dialogs.h"

namespace towerloom {

struct LoadFailure;

class RuntimeScene : public SceneHost, private Dialogs {
public:
    // Loads the file at `path`; false with `error` set to the window's text for the failure.
    bool loadFile(const std::string& path, std::string& error);
    // Loads `size` bytes of scene text; the same checks and texts as a file.
    bool loadText(const char* text, std::size_t size, std::string& error);

    const LayerManager& manager() const { return manager_; }
    const std::string& warnings() const { return warnings_; }  // version messages, joined by '\n'
    int startStorey() const;                                   // the character's storey
    int startCellX() const;                                    // and cell
    int startCellY() const;

    // SceneHost
    Serializable& world() override { return settings_; }
    LayerManager& layers() override { return manager_; }
    void setDefaultWorldSettings() override { settings_.applyDefaultScene(); }
    void sceneChanged() override;

private:
    bool finish(int code, const LoadFailure& failure, std::string& error);
    std::string chooseOpenFile() override { return std::string(); }
    std::string chooseSaveFile() override { return std::string(); }
    void showMessage(const std::string& text, const std::string& caption) override { messages_.push_back(text); }

    WorldSettings settings_;
    LayerManager manager_;
    std::vector<std::string> messages_;
    std::string warnings_;
};

}  // namespace towerloom
