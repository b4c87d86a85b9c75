// A SceneHost for tests and the loader fuzzer: a real LayerManager and the World element the
// program's World saves (WorldSettings), without the 3D view behind it.
#pragma once

#include "layers/LayerManager.h"
#include "persistence/SceneHost.h"
#include "persistence/WorldSettings.h"

namespace towerloom {

class FakeHost : public SceneHost {
public:
    Serializable& world() override { return fakeWorld; }
    LayerManager& layers() override { return manager; }
    void setDefaultWorldSettings() override {
        fakeWorld.applyDefaultScene();
        ++defaultSettingsCalls;
    }
    // What the panel's list rebuild does to the manager: the last base layer becomes current.
    void sceneChanged() override {
        manager.current = manager.baseCount > 0 ? manager.baseLayers[manager.baseCount - 1].get() : nullptr;
        manager.rebuildParts();
        ++sceneChangedCalls;
    }

    WorldSettings fakeWorld;
    LayerManager manager;
    int defaultSettingsCalls = 0;
    int sceneChangedCalls = 0;
};

}  // namespace towerloom
