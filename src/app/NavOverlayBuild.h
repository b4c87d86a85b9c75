// NavOverlayBuild: what the reachability overlay is built from and how, as the window runs it.
// On the GLUT thread: the scene copy a job carries and the start point. On the worker: the
// layers read back from that copy, the navigation mesh of the window (kept while jobs are for
// the same structure), the start placed on it and the reach measured.
#pragma once

#include <memory>

#include "app/NavOverlay.h"

namespace towerloom {

class Application;
class LayerManager;
class NavMesh;
class World;

// The build the program uses. It keeps the last mesh it built, so a job that only moves the
// start costs a reach query, not a mesh.
NavOverlayBuild makeNavOverlayBuild();

// The structure the World shows: the layers as XML and the level cache's window and storeys
// (the storey shown and the one above it, which the cars ride up to).
std::shared_ptr<const NavOverlayScene> navOverlayScene(const World& world, const LayerManager& layers);

// Where reach is measured from: the character's eye in first person; in the overview the
// top-down camera's look-at point, at eye height over the floor of the storey shown.
Vector3d navOverlayStart(const World& world);

// locate, and when the eye stands over no floor (a start in a wall or over a pole), the nearest
// floor found within its cell.
NavSpot locateStart(const NavMesh& mesh, const Vector3d& eye);

// Once per idle tick: keeps the overlay following the World's structure and start, and asks for
// a frame when a result arrived. Costs nothing while the overlay is hidden or nothing changed.
void pollNavOverlay(Application& app);

}  // namespace towerloom
