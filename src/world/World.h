// World: the 3D view of the generated structure. Owns the overview camera, the walking
// character, the cache of the two storeys around the viewer and the two observer lists through
// which the character and the cars report; sets up projection, camera and lights each frame,
// draws the storeys (and the character's marker in the overview), advances cars and character
// every tick and forwards drags to the camera or the character.
#pragma once

#include <array>
#include <cstdint>

#include "building/StoreyCollision.h"
#include "entities/Camera.h"
#include "entities/Vehicle.h"
#include "layers/ViewPort.h"
#include "persistence/WorldSettings.h"
#include "world/LevelCache.h"

namespace towerloom {

class LayerManager;

constexpr float kFieldOfViewDeg = 60.0f;  // vertical
constexpr float kNearPlane = 0.01f;
constexpr float kFarPlane = 100.0f;
constexpr std::array<float, 4> kBackgroundColour{0.35f, 0.35f, 0.5f, 1.0f};

// The held keys that walk the character, decoded from the held-key table (indexed by character code).
struct WalkKeys {
    int forward = 0;  // +1 "w", else -1 "s", else 0
    int strafe = 0;   // +1 "d", else -1 "a", else 0
    int rise = 0;     // 0 while "p" is held; else +1 space, else -1 "c", else 0
    bool snap = false;  // "p" held
};
WalkKeys walkKeysFrom(const HeldKeys& keys);

// What it saves and loads is its WorldSettings base: the cameras, the modes and the window
// sizes of the scene's World element.
class World : public ViewPort, public CharacterObserver, public WorldSettings {
public:
    // No GL call: the cache's GL objects appear with the first refresh. `compiler` null: real GL lists.
    World();
    explicit World(std::unique_ptr<StoreyCompiler> compiler);
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The layers that fill the storeys (not owned; the application hands its own at construction).
    // Without any the storeys are built empty.
    void setLayers(const LayerManager* layers) { layers_ = layers; }

    // Perspective (60 deg, aspect width/height; a zero height keeps the last aspect), camera,
    // polygon mode and the three lights; leaves the matrix mode at modelview.
    void beginFrame() override;
    // Stores the running time, advances the cars, then in the character view walks from the held keys.
    // Cars may carry the character, and the cache follows it once all cars have moved.
    void update(int elapsedMs, std::int64_t timeMs, const HeldKeys& keys) override;
    // Normalises the window sizes (a save then writes what is generated), sets the identity
    // modelview, then the level cache's update(force) for the current focus and storey.
    void refresh(bool force) override;
    // Background, the cached storeys and, in the overview, the character's marker.
    void render() override;
    void dragPrimary(float dx, float dy) override;    // overview: pan the camera; first person: look(4 dx, dy)
    void dragSecondary(float dx, float dy) override;  // overview only: zoom by dy

    // refresh(false): the cache follows the character. While cars are being advanced the refresh
    // waits until they all are (a rebuild would destroy the car that is reporting), and then uses
    // the focus of the moment of the move.
    void characterMoved(Vector3d position) override;

    // One walking tick from decoded keys (what update does in the character view).
    void walk(const WalkKeys& keys, int elapsedMs);
    // Advances the cars of both storeys to timeMs (what update does first), then any cache
    // refresh a car ride asked for meanwhile.
    void advanceEntities(std::int64_t timeMs);
    // The focus cell and storey position the cache is asked for (from the view mode and
    // cameras), with the window sizes used.
    CacheFocus cacheFocus() const;
    // What the character collides with: the cache's mapping, its lower layout and its ready built storeys.
    CollisionWorld collisionWorld() const;
    // The perspective aspect ratio the next frame uses (width / height, the last valid one).
    float aspect() const;

    VehicleObservers vehicleObservers;      // told by every car: the character
    CharacterObservers characterObservers;  // told by the character: this World, then the camera
    LevelCache levelCache;
    std::int64_t runningTime = 0;  // ms, from the last update; the cars are advanced to it

private:
    void setupLights();
    void drawMarker();
    void refreshFor(bool force, const CacheFocus& focus);
    void runPendingRefresh();

    const LayerManager* layers_ = nullptr;
    mutable float lastAspect_ = 1.0f;  // aspect of the last view with a usable size
    int carsMoving_ = 0;               // > 0 while cars are being advanced (refreshes wait)
    bool refreshPending_ = false;      // a move arrived while cars were moving
    CacheFocus pendingFocus_;          // the focus at that move
};

}  // namespace towerloom
