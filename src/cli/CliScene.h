// CliScene: a scene loaded with no window: the layer tree, the World's settings, and the
// messages the window would have shown in its dialogs, kept as text for the terminal.
#pragma once

#include <string>
#include <vector>

#include "layers/LayerManager.h"
#include "persistence/SceneHost.h"
#include "persistence/WorldSettings.h"
#include "platform/Dialogs.h"

namespace towerloom {

class SubGenerator;

class CliScene : public SceneHost, private Dialogs {
public:
    // Loads `path` through the program's own loader. False with `error` set to the text the
    // window shows for that failure ("XML reading failed: ...", or the "Old XML" text).
    bool load(const std::string& path, std::string& error);

    Serializable& world() override { return world_ != nullptr ? *world_ : settings; }
    // Loads the World element into `world` (not owned; the window's World for a render) instead of `settings`.
    void loadWorldInto(Serializable* world) { world_ = world; }
    LayerManager& layers() override { return manager; }
    void setDefaultWorldSettings() override;
    void sceneChanged() override;

    // The input layer with this id anywhere in the tree, or null.
    SubGenerator* findInputLayer(int id) const;
    // True when a base layer has this id.
    bool isBaseLayer(int id) const;

    WorldSettings settings;
    LayerManager manager;
    std::vector<std::string> warnings;  // version messages of a scene that loaded anyway
    int majorVersion = 0;               // as the file states it (1.81 when it states none)
    int minorVersion = 0;
    bool namesPath = false;  // the last load's error text names the file already

private:
    std::string chooseOpenFile() override { return std::string(); }
    std::string chooseSaveFile() override { return std::string(); }
    void showMessage(const std::string& text, const std::string& caption) override { messages_.push_back(text); }

    std::vector<std::string> messages_;
    Serializable* world_ = nullptr;
};

}  // namespace towerloom
