// A SceneHost for tests and the loader fuzzer: a real LayerManager and a stand-in World that
// stores the same element the program's World does (both cameras and the four settings)
// without needing a GL context.
#pragma once

#include "entities/Character.h"
#include "entities/TopDownCamera.h"
#include "layers/LayerManager.h"
#include "persistence/SceneHost.h"

namespace towerloom {

constexpr int kDefaultWindowSize = 14;

struct FakeWorld : Serializable {
    void readXml(const XmlElement& element) override {
        if (const XmlElement* c = findChild(element, "Camera")) camera.readXml(*c);
        if (const XmlElement* c = findChild(element, "Character")) character.readXml(*c);
        readInt(element, "VisualMode", viewMode);
        readInt(element, "RenderMode", renderMode);
        readInt(element, "WindowSizeX", windowSizeX);
        readInt(element, "WindowSizeY", windowSizeY);
    }
    void writeXml(XmlElement& element) const override {
        writeChildElement(element, "Camera", camera);
        writeChildElement(element, "Character", character);
        writeInt(element, "VisualMode", viewMode);
        writeInt(element, "RenderMode", renderMode);
        writeInt(element, "WindowSizeX", windowSizeX);
        writeInt(element, "WindowSizeY", windowSizeY);
    }

    TopDownCamera camera;
    Character character;
    int viewMode = 0;
    int renderMode = 0;
    int windowSizeX = kDefaultWindowSize;
    int windowSizeY = kDefaultWindowSize;
};

class FakeHost : public SceneHost {
public:
    Serializable& world() override { return fakeWorld; }
    LayerManager& layers() override { return manager; }
    void setDefaultWorldSettings() override {
        if (fakeWorld.windowSizeX != kDefaultWindowSize) {
            fakeWorld.windowSizeX = kDefaultWindowSize;
            fakeWorld.windowSizeY = kDefaultWindowSize;
        }
        fakeWorld.camera.reset();
        fakeWorld.character.reset();
        fakeWorld.viewMode = 0;
        ++defaultSettingsCalls;
    }
    // What the panel's list rebuild does to the manager: the last base layer becomes current.
    void sceneChanged() override {
        manager.current = manager.base_count > 0 ? manager.base_layers[manager.base_count - 1].get() : nullptr;
        manager.rebuildParts();
        ++sceneChangedCalls;
    }

    FakeWorld fakeWorld;
    LayerManager manager;
    int defaultSettingsCalls = 0;
    int sceneChangedCalls = 0;
};

}  // namespace towerloom
