// WorldSettings: the scene's World element, held in one place: the top-down camera, the
// character, the view and render modes and the two 3D window sizes; how they are read and
// written, what they start as and what the default scene sets. The window program's World is
// built on it; the command line and the tests use it on its own, with no display.
#pragma once

#include "entities/Character.h"
#include "entities/TopDownCamera.h"
#include "persistence/ViewModes.h"
#include "serial/Serializable.h"

namespace towerloom {

constexpr int kStartWindowSize = 8;     // both 3D window sizes before any scene sets them
constexpr int kDefaultWindowSize = 14;  // both 3D window sizes of the default scene
// The sizes a window is generated with are kMinWindowSize .. kMaxWindowSize (layers/StoreyWindow.h).

struct WorldSettings : Serializable {
    WorldSettings() = default;

    // Child Camera into the top-down camera and child Character into the character, each if
    // present; then VisualMode, RenderMode, WindowSizeX and WindowSizeY, each if it scans.
    void readXml(const XmlElement& element) override;
    // Children Camera and Character, then attributes VisualMode, RenderMode, WindowSizeX,
    // WindowSizeY (the window sizes as they are: the 3D view normalises them on every refresh).
    void writeXml(XmlElement& element) const override;

    // The default scene's World: both window sizes kDefaultWindowSize unless the first already
    // is (the second is then left alone), both cameras at their start, the top-down view. The
    // render mode stays.
    void applyDefaultScene();

    // The sizes the storeys are generated with: the saved ones normalised (4, 8, ..., 28).
    int usedWindowSizeX() const;
    int usedWindowSizeY() const;
    // Both sizes become the used ones, as the 3D view does on every refresh, so a save after it
    // writes what was generated.
    void normaliseWindowSizes();

    TopDownCamera topDownCamera;
    Character character;
    int viewMode = kTopDownView;         // saved as VisualMode; other values select no camera
    int renderMode = kSolidRender;       // saved as RenderMode; other values keep the polygon mode
    int windowSizeX = kStartWindowSize;  // cells along x, as saved (any value; see usedWindowSizeX)
    int windowSizeY = kStartWindowSize;  // cells along y
};

}  // namespace towerloom
