#include "runtime/RuntimeScene.h"

#include <cmath>

#include "layers/GeneratorBase.h"
#include "layers/StoreyWindow.h"
#include "persistence/SceneDocument.h"
#include "persistence/SceneWorkflows.h"
#include "platform/FileAccess.h"

namespace towerloom {

namespace {

int wholeOr0(float v) { return std::isfinite(v) && std::fabs(v) < 1e9f ? static_cast<int>(v) : 0; }

}  // namespace

bool RuntimeScene::loadFile(const std::string& path, std::string& error) {
    messages_.clear();
    // Layer ids count from 1 in every scene, as in a program that loads one scene: the cells
    // name their layers by id, so the same scene gives the same cells in every process.
    ThreadLayerIds ids;
    SceneWorkflows workflows(*this, *this, std::string());
    const int code = workflows.loadScene(path);
    if (finish(code, workflows.lastLoadFailure(), error)) return true;
    if (!loadFailureNamesPath(code)) error = path + ": " + error;  // as the command line says it
    return false;
}

bool RuntimeScene::loadText(const char* text, std::size_t size, std::string& error) {
    messages_.clear();
    tinyxml2::XMLDocument doc;
    LoadFailure failure;
    switch (parseSceneText(text, size, doc)) {
        case ParseOutcome::Parsed: break;
        case ParseOutcome::TooDeep: failure.code = kLoadTooDeep; break;
        case ParseOutcome::Empty: failure.empty = true; [[fallthrough]];
        case ParseOutcome::CannotOpen:  // not for a text in memory
        case ParseOutcome::Unreadable: failure.code = kLoadMalformed; break;
    }
    ThreadLayerIds ids;
    SceneWorkflows workflows(*this, *this, std::string());
    if (failure.code == kLoadOk) {
        failure.code = workflows.loadSceneDocument(doc);
    }
    return finish(failure.code, failure, error);
}

bool RuntimeScene::finish(int code, const LoadFailure& failure, std::string& error) {
    if (code != kLoadOk) {
        // A too old file has its own text; everything else the "XML Failure" text.
        error = code == kLoadTooOld && !messages_.empty() ? messages_.back() : loadFailureText(failure);
        return false;
    }
    warnings_.clear();
    for (const std::string& m : messages_) warnings_ += (warnings_.empty() ? "" : "\n") + m;
    return true;
}

void RuntimeScene::sceneChanged() {
    manager_.current = manager_.baseCount > 0 ? manager_.baseLayers[manager_.baseCount - 1].get() : nullptr;
    manager_.rebuildParts();
}

int RuntimeScene::startStorey() const { return wholeOr0(std::floor(storeyPosition(settings_.character.Position.z))); }
int RuntimeScene::startCellX() const { return wholeOr0(focusCoordinate(settings_.character.Position.x)); }
int RuntimeScene::startCellY() const { return wholeOr0(focusCoordinate(settings_.character.Position.y)); }

}  // namespace towerloom
