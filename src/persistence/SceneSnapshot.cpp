/*
 * Reads the scene out as compact XML text with a list of layer ids, and loads such a pair back.
 * The view parts are stripped from a temporary document, not from the scene itself. Ids are
 * matched to layers by position alone, so reading them out and assigning them share one layer
 * walk.
 */
#include "persistence/SceneSnapshot.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <set>

#include <tinyxml2.h>

#include "layers/GeneratorBase.h"
#include "layers/LayerManager.h"
#include "layers/SubGenerator.h"
#include "persistence/SceneDocument.h"
#include "persistence/SceneWorkflows.h"

namespace towerloom {
namespace {

// How the scene is looked at: the World's children and attributes that no step records.
constexpr const char* kViewChildren[] = {"Camera", "Character"};
constexpr const char* kViewAttributes[] = {"VisualMode", "RenderMode"};

// Calls `visit` on every layer in the order of layerIdsOf. Iterative: input chains may be deep.
void forEachLayer(const LayerManager& layers, const std::function<void(GeneratorBase&)>& visit) {
    // The last layer pushed is visited first, so base layers and inputs go in backwards. With base
    // layers A and B, and A fed by C and D, the stack goes from B, A to B, D, C, and the visits
    // are A, C, D, B.
    std::vector<GeneratorBase*> pending;
    for (int k = layers.baseCount - 1; k >= 0; --k) pending.push_back(layers.baseLayers[k].get());
    while (!pending.empty()) {
        GeneratorBase* layer = pending.back();
        pending.pop_back();
        visit(*layer);
        for (int v = layer->variableCount - 1; v >= 0; --v) {
            if (GeneratorBase* input = layer->variables[v].input.get()) pending.push_back(input);
        }
    }
}

}  // namespace

std::vector<int> layerIdsOf(const LayerManager& layers) {
    std::vector<int> ids;
    forEachLayer(layers, [&ids](GeneratorBase& layer) { ids.push_back(layer.id); });
    return ids;
}

bool assignLayerIds(LayerManager& layers, const std::vector<int>& ids) {
    std::vector<GeneratorBase*> found;
    forEachLayer(layers, [&found](GeneratorBase& layer) { found.push_back(&layer); });
    // Both tests come before the first write, so a refused list leaves all ids as they were. The
    // list 4, 7, 4 for three layers shrinks to a set of two and is refused.
    if (found.size() != ids.size() || std::set<int>(ids.begin(), ids.end()).size() != ids.size()) return false;
    for (std::size_t k = 0; k < ids.size(); ++k) found[k]->id = ids[k];
    return true;
}

SceneSnapshot takeSceneSnapshot(SceneHost& host) {
    host.settleViews();
    tinyxml2::XMLDocument doc;
    buildSceneDocument(doc, host.world(), host.layers());
    if (XmlElement* root = doc.FirstChildElement(kSceneRootName)) {
        if (XmlElement* world = root->FirstChildElement(kWorldElementName)) {
            for (const char* name : kViewChildren) {
                while (XmlElement* child = world->FirstChildElement(name)) world->DeleteChild(child);
            }
            for (const char* name : kViewAttributes) world->DeleteAttribute(name);
        }
    }
    tinyxml2::XMLPrinter printer(nullptr, true);  // compact: no indentation, no line breaks
    doc.Print(&printer);
    SceneSnapshot snapshot;
    // CStrSize counts the closing zero byte, which must not become part of the text.
    snapshot.text.assign(printer.CStr(), static_cast<std::size_t>(std::max(printer.CStrSize() - 1, 0)));
    snapshot.layerIds = layerIdsOf(host.layers());
    return snapshot;
}

int restoreSceneSnapshot(SceneWorkflows& workflows, const SceneSnapshot& snapshot) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(snapshot.text.data(), snapshot.text.size()) != tinyxml2::XML_SUCCESS) return kLoadMalformed;
    // The result of assignLayerIds is dropped: ids that do not fit do not fail the restore.
    return workflows.loadSceneDocument(
        doc, [&snapshot](LayerManager& layers) { assignLayerIds(layers, snapshot.layerIds); });
}

}  // namespace towerloom
