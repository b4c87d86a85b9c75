/*
 * Drives the 3D view: it sets up the GL camera and lights, advances cars and character, and keeps
 * the cached storeys in step with the viewer. Car reports are queued while the cars move, then
 * answered by the character; each move it makes yields a cache focus, and refreshing for that
 * focus may produce new cars and new reports, so the two repeat for a bounded number of rounds. A
 * refresh leaves the model-view at the identity, so beginFrame has to run after it and before
 * render for the camera to apply.
 */
#include "world/World.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "building/BuiltStorey.h"
#include "world/GlSink.h"

namespace towerloom {

namespace {

// A rebuild makes new cars, and their first update may carry the character on: each round
// follows the last move with a refresh, and the character settles within two in practice.
constexpr int kFollowRounds = 4;

}  // namespace

WalkKeys walkKeysFrom(const HeldKeys& keys) {
    // The cast keeps the table index non-negative where char is signed.
    auto held = [&keys](char key) { return keys[static_cast<unsigned char>(key)] != 0; };
    WalkKeys walk;
    walk.forward = held('w') ? 1 : (held('s') ? -1 : 0);
    walk.strafe = held('d') ? 1 : (held('a') ? -1 : 0);
    walk.snap = held('p');
    if (!walk.snap) walk.rise = held(' ') ? 1 : (held('c') ? -1 : 0);
    return walk;
}

World::World() : World(nullptr) {}

// The cache gets the address of vehicleObservers, which is declared before levelCache and so is
// destroyed after it.
World::World(std::unique_ptr<StoreyCompiler> compiler) : levelCache(std::move(compiler)) {
    vehicleObservers.add(this);
    characterObservers.add(&topDownCamera);
    levelCache.setVehicleObservers(&vehicleObservers);
}

World::~World() = default;

// A 1600 x 900 view gives about 1.78; if either size is zero or negative the last good ratio is
// returned, or 1 before there was one.
float World::aspect() const {
    if (width > 0 && height > 0) lastAspect_ = static_cast<float>(width) / static_cast<float>(height);
    return lastAspect_;
}

CacheFocus World::cacheFocus() const {
    // The storey comes from the character's height in every view mode; only x and y switch to the
    // overview camera's look-at point.
    const Vector3d& f = viewMode == kCharacterView ? character.Position : topDownCamera.Lookat;
    return CacheFocus{focusCoordinate(f.x), focusCoordinate(f.y), storeyPosition(character.Position.z),
                      usedWindowSizeX(), usedWindowSizeY()};
}

// A storey that isn't ready is passed as null, while the lower layout is passed either way. The
// result is made anew for each use, because a refresh can change what is ready.
CollisionWorld World::collisionWorld() const {
    CollisionWorld w;
    w.mapping = &levelCache.mapping();
    w.lowerLayout = &levelCache.lowerGrid();
    w.lower = levelCache.lowerBuilt().ready ? &levelCache.lowerBuilt() : nullptr;
    w.upper = levelCache.upperBuilt().ready ? &levelCache.upperBuilt() : nullptr;
    return w;
}

void World::beginFrame() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfViewDeg, aspect(), kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const Camera* camera = viewMode == kTopDownView     ? static_cast<const Camera*>(&topDownCamera)
                           : viewMode == kCharacterView ? static_cast<const Camera*>(&character)
                                                        : nullptr;
    // In any other view mode the model-view stays at the identity.
    if (camera)
        gluLookAt(camera->Position.x, camera->Position.y, camera->Position.z, camera->Lookat.x, camera->Lookat.y,
                  camera->Lookat.z, 0.0, 0.0, 1.0);

    if (renderMode == kSolidRender) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (renderMode == kWireRender) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);

    setupLights();
}

void World::setupLights() {
    // Positions are given after the camera, so the lights stay fixed in the world.
    const bool firstPerson = viewMode == kCharacterView;
    const GLfloat black[] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat half[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat* sunDiffuse = firstPerson ? half : white;  // the carried lamp lights the first-person view

    glEnable(GL_LIGHTING);
    // A fourth component of 0 makes a directional light: this one shines from below, the next from
    // above.
    const GLfloat sun0[] = {-1.0f, -4.0f, -10.0f, 0.0f};
    const GLfloat sun1[] = {10.0f, 5.0f, 3.0f, 0.0f};
    const GLenum suns[] = {GL_LIGHT0, GL_LIGHT1};
    const GLfloat* sunPositions[] = {sun0, sun1};
    for (int k = 0; k < 2; ++k) {
        glEnable(suns[k]);
        glLightfv(suns[k], GL_POSITION, sunPositions[k]);
        glLightfv(suns[k], GL_AMBIENT, black);
        glLightfv(suns[k], GL_DIFFUSE, sunDiffuse);
        glLightfv(suns[k], GL_SPECULAR, black);
    }

    if (!firstPerson) {
        // GL keeps the lamp enabled between frames, so leaving the first-person view has to switch
        // it off.
        glDisable(GL_LIGHT2);
        return;
    }
    // The lamp carried just above the character's eye; its light falls off with the squared distance.
    const GLfloat here[] = {0.0f, 0.0f, 0.0f, 1.0f};
    glEnable(GL_LIGHT2);
    // GL transforms a light position by the model-view current at the call, so the translation
    // places the origin at the lamp.
    glPushMatrix();
    glTranslatef(character.Position.x, character.Position.y, character.Position.z + 0.1f);
    glLightfv(GL_LIGHT2, GL_POSITION, here);
    glLightfv(GL_LIGHT2, GL_AMBIENT, half);
    glLightfv(GL_LIGHT2, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT2, GL_SPECULAR, white);
    // With GL's default constant term of 1 the factor is 1 / (1 + 0.4 d²), about 0.38 at distance
    // 2.
    glLightf(GL_LIGHT2, GL_QUADRATIC_ATTENUATION, 0.4f);
    glPopMatrix();
}

void World::update(int elapsedMs, std::int64_t timeMs, const HeldKeys& keys) {
    runningTime = timeMs;
    // Cars go first, so the step starts from wherever a ride has carried the character.
    advanceEntities(runningTime);
    if (viewMode == kCharacterView) walk(walkKeysFrom(keys), elapsedMs);
}

void World::advanceEntities(std::int64_t timeMs) {
    carReports_.clear();
    levelCache.updateEntities(timeMs);
    followCharacter(answerCars());
}

void World::walk(const WalkKeys& keys, int elapsedMs) {
    if (character.move(keys.forward, keys.strafe, keys.rise, keys.snap, elapsedMs, collisionWorld()).moved) {
        characterMoved();
    }
}

void World::characterMoved() { followCharacter(refreshFor(false, takeInMove())); }

CacheFocus World::takeInMove() {
    const CacheFocus focus = cacheFocus();
    // Copied, so each observer is told the same position.
    const Vector3d p = character.Position;
    characterObservers.forEach([p](CharacterObserver& o) { o.characterMoved(p); });
    return focus;
}

std::optional<CacheFocus> World::answerCars() {
    std::vector<CarReport> reports;
    // Swapping empties the queue before any answer, so no report is answered twice.
    reports.swap(carReports_);
    std::optional<CacheFocus> focus;
    for (const CarReport& report : reports) {
        const Vehicle& car = *report.car;
        CharacterMove move;
        switch (report.event) {
            case CarEvent::Stopped: move = character.carStopped(car); break;
            case CarEvent::Departed: move = character.carDeparted(car); break;
            case CarEvent::Moved: move = character.carMoved(car); break;
        }
        // Observers hear of each move, but only the last focus is kept: if the first and third of
        // three reports move the character, the third's focus is returned.
        if (move.moved) focus = takeInMove();
    }
    return focus;
}

void World::followCharacter(std::optional<CacheFocus> focus) {
    // Ends early once a refresh moves nobody; a focus still pending after the fourth round is
    // dropped.
    for (int round = 0; round < kFollowRounds && focus.has_value(); ++round) focus = refreshFor(false, *focus);
}

void World::refresh(bool force) {
    normaliseWindowSizes();
    // Only the first refresh is forced; the follow-up rounds pass false.
    followCharacter(refreshFor(force, cacheFocus()));
}

std::optional<CacheFocus> World::refreshFor(bool force, const CacheFocus& focus) {
    levelCache.setLayers(layers_);
    // The mesh builder draws relative to GL's model-view: parts must be recorded under the identity.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
    // Older reports may name cars that the update is about to delete.
    carReports_.clear();
    const bool rebuilt = levelCache.update(force, focus);  // advances the new cars after a rebuild
    glPopMatrix();
    // The reports are answered before the ride check, since an answer can itself move the
    // character.
    const std::optional<CacheFocus> moved = answerCars();
    // A rebuild deletes the storeys' cars; a ride on one of them ends there.
    if (rebuilt) character.forgetVanishedRide(collisionWorld());
    return moved;
}

void World::render() {
    glClearColor(kBackgroundColour[0], kBackgroundColour[1], kBackgroundColour[2], kBackgroundColour[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    // Keeps the camera matrix for the marker, whatever the replayed parts do to the current one.
    glPushMatrix();
    levelCache.draw();
    glPopMatrix();
    if (viewMode == kTopDownView) drawMarker();
}

void World::drawMarker() {
    GlResources& resources = levelCache.resources();
    resources.createMarkerTexture();
    // The marker stands at the height of the node under the character, without a storey offset.
    const float z =
        levelCache.cellHeightAt(std::floor(character.Position.x + 0.5f), std::floor(character.Position.y + 0.5f));
    glBindTexture(GL_TEXTURE_2D, resources.markerTexture);
    GlSink sink;
    character.drawMarker(sink, z);
}

void World::dragPrimary(float dx, float dy) {
    if (viewMode == kTopDownView)
        topDownCamera.pan(dx, dy);
    else if (viewMode == kCharacterView)
        character.look(4.0f * dx, dy);
}

void World::dragSecondary(float dx, float dy) {
    if (viewMode == kTopDownView) topDownCamera.zoom(dy);
}

// Like the other two handlers, this only queues the event, leaving the character still while cars
// are advancing. Null is dropped here because answerCars dereferences each car.
void World::vehicleStopped(Vehicle* car) {
    if (car != nullptr) carReports_.push_back({car, CarEvent::Stopped});
}

void World::vehicleDeparted(Vehicle* car) {
    if (car != nullptr) carReports_.push_back({car, CarEvent::Departed});
}

void World::vehicleMoved(Vehicle* car) {
    if (car != nullptr) carReports_.push_back({car, CarEvent::Moved});
}

}  // namespace towerloom
