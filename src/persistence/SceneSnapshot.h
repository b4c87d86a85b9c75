// SceneSnapshot: the scene as an undo step sees it: the document "Save to XML" would write, less
// the parts of the World element that say how the scene is being looked at (the top-down camera,
// the character, the view mode and the render mode), printed without indentation. Those parts
// are no steps: camera moves, walking and mode switches neither make a step nor are taken back
// by one. Without indentation a snapshot of deeply nested inputs stays small (a saved file
// indents every level by four more spaces).
//
// A snapshot is restored through the same checks and apply step as "Load from XML"; the World
// reads only the parts present, so the way the scene is looked at stays as it is.
#pragma once

#include <string>

#include "persistence/SceneHost.h"

namespace towerloom {

class SceneWorkflows;

// The scene held by `host` as snapshot text (declaration, root with the version, World, LayerManager).
std::string takeSceneSnapshot(SceneHost& host);

// Loads `snapshot` through `workflows` (the panel and the views hear of it as of any load).
// Returns a LoadResult; anything but kLoadOk left the scene as it was.
int restoreSceneSnapshot(SceneWorkflows& workflows, const std::string& snapshot);

}  // namespace towerloom
