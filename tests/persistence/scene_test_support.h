// Helpers shared by the scene tests: a scratch folder, scene texts with chosen parts, and a
// scene the tests can recognise as "untouched".
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "layers/LayerManager.h"
#include "persistence/scene_fake_host.h"

namespace towerloom {

// A fresh folder under /tmp, removed with everything in it at the end of the test.
struct ScratchDir {
    ScratchDir() {
        char pattern[] = "/tmp/towerloom-scene-XXXXXX";
        if (mkdtemp(pattern) != nullptr) path = pattern;
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
        return file(name);
    }
    std::filesystem::path path;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A scene text: `rootAttributes` go inside the root tag verbatim, `body` is its content.
inline std::string sceneText(const std::string& rootAttributes, const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<VezezArevor " + rootAttributes + ">\n" + body + "</VezezArevor>\n";
}

inline constexpr const char* kCurrentVersion = "MajorVersion=\"1\" MinorVersion=\"88\"";
// A World element that changes every setting of the fake world.
inline constexpr const char* kWorldElement =
    "<World VisualMode=\"1\" RenderMode=\"1\" WindowSizeX=\"9\" WindowSizeY=\"11\"/>\n";
// A LayerManager holding one Boxes layer.
inline constexpr const char* kOneBoxesLayer = "<LayerManager><Generator TypeID=\"3\"/></LayerManager>\n";

// Puts the host into a recognisable state: one JunctionTester layer (current) and World
// settings no file of the tests uses.
inline void setUpRecognisableScene(FakeHost& host) {
    host.manager.addBaseLayer(kTypeJunctionTester);
    host.fakeWorld.viewMode = 1;
    host.fakeWorld.renderMode = 1;
    host.fakeWorld.windowSizeX = 23;
    host.fakeWorld.windowSizeY = 23;
    host.fakeWorld.topDownCamera.Position = {7.0f, 8.0f, 9.0f};
}

// True (with a reason otherwise) while the host is as setUpRecognisableScene left it.
inline ::testing::AssertionResult sceneUntouched(const FakeHost& host, int expectedLayerId) {
    const LayerManager& m = host.manager;
    if (m.baseCount != 1 || m.baseLayers[0]->id != expectedLayerId)
        return ::testing::AssertionFailure() << "base layers changed (count " << m.baseCount << ")";
    if (m.current != m.baseLayers[0].get()) return ::testing::AssertionFailure() << "current changed";
    const WorldSettings& w = host.fakeWorld;
    if (w.viewMode != 1 || w.renderMode != 1 || w.windowSizeX != 23 || w.windowSizeY != 23)
        return ::testing::AssertionFailure() << "World settings changed";
    if (!(w.topDownCamera.Position == Vector3d{7.0f, 8.0f, 9.0f}))
        return ::testing::AssertionFailure() << "camera changed";
    if (host.sceneChangedCalls != 0) return ::testing::AssertionFailure() << "the panel was told of a new scene";
    return ::testing::AssertionSuccess();
}

}  // namespace towerloom
