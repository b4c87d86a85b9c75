// SceneHost: what the scene workflows need from the application. They see the World only as a
// stored object plus the few settings the default scene sets, and tell the panel and the
// active view about a new scene through sceneChanged.
#pragma once

#include "serial/Serializable.h"

namespace towerloom {

class LayerManager;

class SceneHost {
public:
    virtual ~SceneHost() = default;
    virtual Serializable& world() = 0;   // the World; reads and writes its element
    virtual LayerManager& layers() = 0;  // the one LayerManager
    // Default scene settings of the World (WorldSettings::applyDefaultScene): when its first 3D
    // window size is not 14, both become 14; both cameras go back to their start placement; the
    // view mode becomes 0 (top-down). The render mode stays.
    virtual void setDefaultWorldSettings() = 0;
    // A new scene is in place (after a successful load and after the built-in scene is made):
    // rebuild the panel's base-layer list (which makes the last base layer current) and refresh
    // the active view with force.
    virtual void sceneChanged() = 0;
    // Before the scene is read out (an undo snapshot, a save): runs the view refreshes asked for so
    // far, because a refresh may still change what is stored (the level cache normalises the
    // World's window size), and a snapshot must see the scene as the views use it. Default: nothing.
    virtual void settleViews() {}
};

}  // namespace towerloom
