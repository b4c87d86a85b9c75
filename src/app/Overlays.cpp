#include "app/Overlays.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "app/Application.h"
#include "building/BuiltStorey.h"
#include "entities/Vehicle.h"
#include "layers/GeneratorBase.h"
#include "layers/LayerTypes.h"
#include "layers/StoreyWindow.h"
#include "persistence/ViewModes.h"

namespace towerloom {

namespace {

// The car the character rides, among the storeys the cache holds; null when it rides none.
const Vehicle* riddenCar(const World& world) {
    // Identity 0 means no ride. A car on a storey the cache does not hold also gives null, so
    // callers cannot tell the two cases apart from the result alone.
    const std::uint64_t identity = world.character.rideIdentity();
    if (identity == 0) return nullptr;
    for (const BuiltStorey* built : {&world.levelCache.lowerBuilt(), &world.levelCache.upperBuilt()}) {
        for (int k = 0; k < built->entityCount; ++k) {
            // The cast gives null if the entity with this identity is not a Vehicle.
            if (built->entity(k).identity() == identity) return dynamic_cast<const Vehicle*>(&built->entity(k));
        }
    }
    return nullptr;
}

// A car standing at its floor with the character inside it, among the storeys the cache holds.
// A car that comes to rest sets its rider down and takes it on again when it departs, so for
// that moment the character rides nothing, yet it stands in the car and can walk out.
const Vehicle* standingCarAround(const World& world) {
    const Character& character = world.character;
    for (const BuiltStorey* built : {&world.levelCache.lowerBuilt(), &world.levelCache.upperBuilt()}) {
        if (!built->ready) continue;
        for (int k = 0; k < built->entityCount; ++k) {
            const auto* car = dynamic_cast<const Vehicle*>(&built->entity(k));
            if (car != nullptr && car->atRest && car->containsPoint(character.lastReported, character.boardingRadius))
                return car;
        }
    }
    return nullptr;
}

}  // namespace

std::string groupedNumber(std::size_t value) {
    std::string digits = std::to_string(value);
    // Commas go in from the right, so the positions still to come do not shift: 1234567 becomes
    // 1234,567 and then 1,234,567. With three digits or fewer the loop does not run.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

std::string savedMessage(const std::string& path) { return "Saved " + path; }

std::string screenshotMessage(const std::string& path) {
    // An empty path is how the caller reports a failed screenshot.
    return path.empty() ? std::string("Screenshot not written: the screenshots folder cannot be made")
                        : "Screenshot " + path;
}

std::string exportedMessage(std::size_t triangles, int firstStorey, int lastStorey, const std::string& path) {
    const std::string storeys = firstStorey == lastStorey
                                    ? "storey " + std::to_string(firstStorey)
                                    : "storeys " + std::to_string(firstStorey) + "-" + std::to_string(lastStorey);
    return "Exported " + groupedNumber(triangles) + " triangles, " + storeys + ", to " + path;
}

int characterStorey(float eyeZ, bool riding) {
    const float position = storeyPosition(eyeZ);
    // At position 1.95 a rider counts as on storey 2, the nearest, but a walker is still on storey
    // 1.
    const float storey = riding ? std::round(position) : std::floor(position);
    // A character far beyond any storey the cache can build still gets a number, not a bad cast.
    if (!std::isfinite(storey) || std::fabs(storey) > 1.0e9f) return 0;
    return static_cast<int>(storey);
}

HelpView helpViewOf(Application& app) {
    if (app.activeView() != &app.world) return HelpView::InputLayer;
    return app.world.viewMode == kCharacterView ? HelpView::FirstPerson : HelpView::Overview;
}

StatusInfo statusOf(Application& app) {
    StatusInfo info;
    info.view = helpViewOf(app);
    const CacheFocus focus = app.world.cacheFocus();
    info.storey = static_cast<int>(std::floor(focus.storey));
    info.focusX = static_cast<int>(focus.x);
    info.focusY = static_cast<int>(focus.y);
    if (info.view == HelpView::FirstPerson) {
        info.hasCharacter = true;
        info.characterX = app.world.character.Position.x;
        info.characterY = app.world.character.Position.y;
        info.characterZ = app.world.character.Position.z;
        const Character& character = app.world.character;
        info.riding = character.riding();
        info.storey = characterStorey(character.Position.z, info.riding);
        if (const Vehicle* car = riddenCar(app.world)) {
            info.carStopped = car->atRest;
        } else if (standingCarAround(app.world) != nullptr) {
            info.riding = true;
            info.carStopped = true;
        }
    }
    if (app.navOverlay.shown()) {
        const NavOverlayResult* reach = app.navOverlay.result();
        info.reach =
            reachStatus(reach != nullptr, reach != nullptr && reach->startFound, reach ? reach->reachedCells : 0,
                        reach ? reach->islands : 0, app.navOverlay.building());
    }
    info.paused = app.clock.paused;
    info.timeMs = app.clock.timeMs - app.overlays.timeOriginMs;
    info.frameMs = app.lastFrameMs;
    if (const GeneratorBase* layer = app.layers.current) {
        info.layer = std::to_string(layer->id);
        info.layerType = layer->typeInfo().name;
    }
    return info;
}

}  // namespace towerloom
