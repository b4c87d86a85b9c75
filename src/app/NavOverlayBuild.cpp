/*
 * Turns the World's current layers into a reachability result for the overlay, split between two
 * threads. On the GLUT thread, pollNavOverlay hands the overlay the cache's rebuild count, the
 * start point and a callback that serialises the layers to XML. On the worker, OverlayBuilder
 * parses that XML into its own LayerManager, builds a mesh, places the start on it and measures
 * the reach. The rebuild count ties the halves together: while it stays the same, the builder
 * reuses its mesh and only the reach is computed again.
 */
#include "app/NavOverlayBuild.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <tinyxml2.h>

#include "app/Application.h"
#include "layers/GeneratorBase.h"
#include "layers/LayerManager.h"
#include "layers/StoreyWindow.h"
#include "navigation/NavSpace.h"
#include "persistence/SceneDocument.h"
#include "world/World.h"

namespace towerloom {

namespace {

// Runs on the worker only: the mesh it keeps is never shared with another thread.
class OverlayBuilder {
public:
    NavOverlayResult build(const NavOverlayJob& job) {
        NavOverlayResult result;
        if (!job.scene) {
            result.error = "nothing to build";
            return result;
        }
        // The null test covers the first job, whose structure could equal the initial 0, and a
        // failed build, which leaves no mesh, so the next job tries again even for the same
        // structure.
        if (!mesh_ || structure_ != job.structure) {
            mesh_.reset();
            error_.clear();
            buildMesh(*job.scene);
            structure_ = job.structure;
        }
        if (!mesh_) {
            result.error = error_;
            return result;
        }
        const NavSpot spot = locateStart(*mesh_, job.start);
        result.startFound = spot.found;
        result.error = spot.error;
        // Runs even when no start was found, so the result still carries the floor polygons along
        // with the error.
        const NavReach reach = reachFrom(*mesh_, spot);
        result.reachedCells = static_cast<int>(reach.cells.size());
        result.islands = static_cast<int>(reach.islands.size());
        result.polygons = floorPolygons(*mesh_, reach);
        return result;
    }

private:
    void buildMesh(const NavOverlayScene& scene) {
        // Layers made here take ids of this thread's own: the GLUT thread's counter is left alone.
        ThreadLayerIds ids;
        // Declared after ids, so the layers are destroyed while ids still exists.
        LayerManager layers;
        tinyxml2::XMLDocument doc;
        if (doc.Parse(scene.layersXml.data(), scene.layersXml.size()) != tinyxml2::XML_SUCCESS ||
            doc.FirstChildElement() == nullptr) {
            error_ = "the scene copy could not be read";
            return;
        }
        layers.readXml(*doc.FirstChildElement());
        layers.rebuildParts();
        NavBuildResult built = buildWindowNavMesh(layers, scene.request);
        error_ = built.error;
        mesh_ = std::move(built.mesh);
    }

    std::unique_ptr<NavMesh> mesh_;
    std::uint64_t structure_ = 0;
    std::string error_;
};

}  // namespace

NavOverlayBuild makeNavOverlayBuild() {
    // std::function needs a copyable callable; through the shared pointer, copies of it use one
    // builder and one kept mesh.
    auto builder = std::make_shared<OverlayBuilder>();
    return [builder](const NavOverlayJob& job) { return builder->build(job); };
}

std::shared_ptr<const NavOverlayScene> navOverlayScene(const World& world, const LayerManager& layers) {
    auto scene = std::make_shared<NavOverlayScene>();
    tinyxml2::XMLDocument doc;
    XmlElement* root = doc.NewElement(kLayerManagerElementName);
    doc.InsertEndChild(root);
    layers.writeXml(*root);
    tinyxml2::XMLPrinter printer(nullptr, true);
    doc.Print(&printer);
    // CStrSize counts the terminating zero, which is left out here.
    scene->layersXml.assign(printer.CStr(), static_cast<std::size_t>(std::max(printer.CStrSize() - 1, 0)));
    // The window the cache built: its centre is a focus that lands on the very same window.
    const GridMapping& shown = world.levelCache.mapping();
    const float storey = std::floor(shown.storey);
    NavBuildRequest& request = scene->request;
    request.windowSize = shown.cellsX > 0 ? shown.cellsX : world.usedWindowSizeX();
    // With minX 10 and 5 cells the focus is 12.5, the middle of the window.
    request.focusX = shown.minX + 0.5f * static_cast<float>(shown.cellsX);
    request.focusY = shown.minY + 0.5f * static_cast<float>(shown.cellsY);
    // Converting a NaN or an out-of-range float to int is undefined, so such a storey becomes 0;
    // 3.4 gives storeys 3 and 4.
    request.firstStorey = std::isfinite(storey) && std::fabs(storey) < 1.0e6f ? static_cast<int>(storey) : 0;
    request.lastStorey = request.firstStorey + 1;
    request.anchored = world.levelCache.anchored();
    return scene;
}

Vector3d navOverlayStart(const World& world) {
    if (world.viewMode == kCharacterView) return world.character.Position;
    const float storey = std::floor(world.levelCache.mapping().storey);
    return {world.topDownCamera.Lookat.x, world.topDownCamera.Lookat.y, kStoreyRise * storey + kNavEyeHeight};
}

NavSpot locateStart(const NavMesh& mesh, const Vector3d& eye) {
    NavSpot spot = locate(mesh, eye);
    // One NaN or infinite coordinate makes the sum non-finite, so a single test covers all three.
    if (spot.found || !std::isfinite(eye.x + eye.y + eye.z)) return spot;
    // Rings of eight points, nearest first, staying within half a cell of the eye.
    for (const float radius : {0.2f, 0.35f, 0.5f}) {
        for (int k = 0; k < 8; ++k) {
            const float angle = static_cast<float>(k) * 0.785398163f;
            const Vector3d near{eye.x + radius * std::cos(angle), eye.y + radius * std::sin(angle), eye.z};
            const NavSpot found = locate(mesh, near);
            if (found.found) return found;
        }
    }
    // The failed result for the eye itself, so its error describes the real start and not a ring
    // point.
    return spot;
}

void pollNavOverlay(Application& app) {
    NavOverlay& overlay = app.navOverlay;
    if (!overlay.shown()) return;
    World& world = app.world;
    const bool arrived = overlay.update(world.levelCache.rebuilds(), navOverlayStart(world),
                                        [&app] { return navOverlayScene(app.world, app.layers); });
    if (arrived) app.requestRedraw();
}

}  // namespace towerloom
