// PanelHost: what the control panel needs from the rest of the program. The application adapts
// itself to it; tests give the panel a fake host with a real LayerManager.
#pragma once

#include <string>

namespace towerloom {

class LayerManager;

class PanelHost {
public:
    virtual ~PanelHost() = default;

    virtual LayerManager& layers() = 0;  // the one layer tree the panel edits; lives as long as the host

    virtual int windowSize() const = 0;        // the World's first 3D window size value, cells
    virtual void setWindowSize(int size) = 0;  // sets both window size values (the level cache picks it up)
    virtual int viewMode() const = 0;          // World: 0 top-down camera, 1 character
    virtual void setViewMode(int mode) = 0;
    virtual int renderMode() const = 0;  // World: 0 solid, 1 wireframe
    virtual void setRenderMode(int mode) = 0;

    // Asks for refresh(true) of the view that is active when the event being handled ends (the
    // World while a base layer is current, else the 2D viewer). The panel never refreshes a view
    // itself: the requests of one event become one refresh.
    virtual void requestViewRefresh() = 0;

    // Scene workflows; a load or reset that changes the layers calls the panel's
    // refreshBaseLayerList() back itself.
    virtual void loadScene() = 0;        // open-file dialog, then load with the version messages
    virtual void saveScene() = 0;        // save-file dialog, then save
    virtual void resetToDefaults() = 0;  // default.xml beside the executable, else the built-in scene

    // "Export to glTF": a save dialog, then the storeys the 3D view shows written as a .glb.
    virtual void exportScene() {}
    // Undo history; a host without one has nothing to undo or redo and an unnamed scene.
    virtual bool canUndo() const { return false; }
    virtual bool canRedo() const { return false; }
    virtual void undo() {}  // one step back, restored as loaded (the panel is told as of a load)
    virtual void redo() {}
    // The scene's file name, or "unsaved scene", with " *" while there are unsaved changes.
    virtual std::string sceneTitle() const { return std::string(); }

    // Shows or hides the help overlay over the view (never saved, not an undo step).
    virtual void toggleHelp() {}
    // One line on the message line over the view (what a typed value came to); never saved.
    virtual void showMessage(const std::string& text) { (void)text; }

    // Whether the 3D view, the reachability overlay and "Export to glTF" show the anchored world
    // around the focus (as a bake or a game gets it) instead of the window's own layout; never
    // saved, off at start, not an undo step.
    virtual bool anchoredWorld() const { return false; }
    virtual void setAnchoredWorld(bool) {}
};

}  // namespace towerloom
