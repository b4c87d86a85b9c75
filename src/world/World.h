// World: the 3D view of the generated structure. Owns the overview camera, the walking
// character, the cache of the two storeys around the viewer and the two observer lists: the cars
// report to the World, the World tells the camera where the character went. Sets up projection,
// camera and lights each frame, draws the storeys (and the character's marker in the overview),
// advances cars and character every tick and forwards drags to the camera or the character.
//
// Movement returns what happened: the cars' reports are collected while they move and answered
// by the character once all have moved; a move of the character then moves the camera and the
// cache, whose rebuilt storeys bring new cars, whose first update the character answers in turn.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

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
    int forward = 0;    // +1 "w", else -1 "s", else 0
    int strafe = 0;     // +1 "d", else -1 "a", else 0
    int rise = 0;       // 0 while "p" is held; else +1 space, else -1 "c", else 0
    bool snap = false;  // "p" held
};
WalkKeys walkKeysFrom(const HeldKeys& keys);

// What it saves and loads is its WorldSettings base: the cameras, the modes and the window
// sizes of the scene's World element.
class World : public ViewPort, public VehicleObserver, public WorldSettings {
public:
    // No GL call: the cache's GL resources appear with the first refresh. `compiler` null: the
    // program's vertex buffers (GlStoreyCompiler).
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

    // The character moved (a step, or a placement by hand: Character::reportMove): the cache
    // focus of this moment is taken, then the camera follows, then the cache refreshes for that
    // focus (refresh(false)) and the cars it rebuilds are answered.
    void characterMoved();

    // A car's report, kept until all cars have moved (see answerCars).
    void vehicleStopped(Vehicle* car) override;
    void vehicleDeparted(Vehicle* car) override;
    void vehicleMoved(Vehicle* car) override;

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

    VehicleObservers vehicleObservers;      // told by every car: this World
    CharacterObservers characterObservers;  // told by this World of every move of the character: the camera
    LevelCache levelCache;
    std::int64_t runningTime = 0;  // ms, from the last update; the cars are advanced to it

private:
    enum class CarEvent { Stopped, Departed, Moved };
    struct CarReport {
        Vehicle* car;  // alive until the reports are answered: no storey is rebuilt in between
        CarEvent event;
    };

    void setupLights();
    void drawMarker();
    // The focus of this moment, taken before the camera hears of the move (in the overview the
    // camera's look-at point is the focus), then the camera follows.
    CacheFocus takeInMove();
    // The character answers the collected reports in the order the cars gave them. Returns the
    // focus of the moment of its last move, or nothing when it did not move.
    std::optional<CacheFocus> answerCars();
    // The cache's update(force, focus); the cars it rebuilt are answered, then a ride whose car is
    // gone ends. Returns the focus of the character's last move meanwhile, if it moved.
    std::optional<CacheFocus> refreshFor(bool force, const CacheFocus& focus);
    // Refreshes for the focus of each move until the character stays put (at most kFollowRounds).
    void followCharacter(std::optional<CacheFocus> focus);

    const LayerManager* layers_ = nullptr;
    mutable float lastAspect_ = 1.0f;    // aspect of the last view with a usable size
    std::vector<CarReport> carReports_;  // what the cars did since the last answer, in order
};

}  // namespace towerloom
