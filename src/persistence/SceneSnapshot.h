// SceneSnapshot: the scene as an undo step sees it: the document "Save to XML" would write, less
// the parts of the World element that say how the scene is being looked at (the top-down camera,
// the character, the view mode and the render mode), printed without indentation. Those parts
// are no steps: camera moves, walking and mode switches neither make a step nor are taken back
// by one. Without indentation a snapshot of deeply nested inputs stays small (a saved file
// indents every level by four more spaces).
//
// Beside the text a snapshot keeps the ids of the layers, which a scene file does not store: a
// restored layer gets back the id it had at that step, so its name in the panel ("JunctionBoxes
// 28") stays the same however often the step is undone and redone.
//
// A snapshot is restored through the same checks and apply step as "Load from XML"; the World
// reads only the parts present, so the way the scene is looked at stays as it is.
#pragma once

#include <string>
#include <vector>

#include "persistence/SceneHost.h"

namespace towerloom {

class LayerManager;
class SceneWorkflows;

struct SceneSnapshot {
    std::string text;           // declaration, root with the version, World, LayerManager
    std::vector<int> layerIds;  // every layer's id in layer order (see layerIdsOf)
};

// The scene held by `host` as a snapshot.
SceneSnapshot takeSceneSnapshot(SceneHost& host);

// Loads `snapshot` through `workflows` (the panel and the views hear of it as of any load) and
// gives the layers their ids back before anyone sees them. Returns a LoadResult; anything but
// kLoadOk left the scene as it was.
int restoreSceneSnapshot(SceneWorkflows& workflows, const SceneSnapshot& snapshot);

// The ids of every layer: each base layer in list order, followed by the layers below it, each
// input layer after the layer it feeds, in the order of the variables it feeds.
std::vector<int> layerIdsOf(const LayerManager& layers);
// Gives the layers, in that order, the ids `ids`. Does nothing (false) unless there are as many
// ids as layers and no id repeats.
bool assignLayerIds(LayerManager& layers, const std::vector<int>& ids);

}  // namespace towerloom
