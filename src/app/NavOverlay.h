// NavOverlay: the state of the F4 reachability overlay, without GL: whether it is shown, the
// newest build asked for and the result on screen.
//
// A navigation mesh of a storey window takes a few hundred milliseconds to build, far more than
// a frame, so it is built off the frame thread: the overlay's own worker thread builds from a
// copy of what it needs (the layers as scene XML, the window and the storeys, the start point)
// and never reads the application. The GLUT thread posts jobs and, once per idle tick, swaps a
// finished result in (one atomic load when there is none), so a window at rest stays at rest.
// A job posted while another waits replaces it: the waiting one is never built. A job being
// built is finished (Recast cannot be interrupted) and its result shown until the newer one
// arrives, since it is closer to the structure on screen than the one before it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "entities/Vector3d.h"
#include "navigation/NavBuild.h"
#include "navigation/NavQuery.h"

namespace towerloom {

// The structure a build is for, copied on the GLUT thread.
struct NavOverlayScene {
    std::string layersXml;    // the LayerManager element as a scene file holds it
    NavBuildRequest request;  // the storeys and the window the level cache shows
};

struct NavOverlayJob {
    std::uint64_t sequence = 0;   // increases with every job posted
    std::uint64_t structure = 0;  // jobs with the same number are for the same scene: one mesh serves them
    std::shared_ptr<const NavOverlayScene> scene;
    Vector3d start;  // the walker's eye the reach is measured from (world)
};

struct NavOverlayResult {
    std::uint64_t sequence = 0;
    std::uint64_t structure = 0;
    std::vector<NavFloorPolygon> polygons;  // every floor polygon of the mesh, marked reached or not
    bool startFound = false;
    std::string error;  // why nothing is reached: a failed build, or no floor at the start
    int reachedCells = 0;
    int islands = 0;  // pieces of floor not reached
};

// Builds one job. Runs on the worker thread only, one job at a time.
using NavOverlayBuild = std::function<NavOverlayResult(const NavOverlayJob&)>;

// The worker thread: started by the first post, stopped (after the build in progress) by the destructor.
class NavOverlayWorker {
public:
    explicit NavOverlayWorker(NavOverlayBuild build);
    ~NavOverlayWorker();
    NavOverlayWorker(const NavOverlayWorker&) = delete;
    NavOverlayWorker& operator=(const NavOverlayWorker&) = delete;

    // Queues `job`, replacing a job that is still waiting.
    void post(NavOverlayJob job);
    // Drops a waiting job and a finished result nobody took.
    void drop();
    // The newest finished result, once; empty when none arrived since the last take.
    std::optional<NavOverlayResult> take();

private:
    void run();

    NavOverlayBuild build_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<NavOverlayJob> waiting_;
    std::optional<NavOverlayResult> finished_;
    std::atomic<bool> ready_{false};  // finished_ holds a result: read by every idle tick without the lock
    bool stopping_ = false;
};

// Moves of the start shorter than this (world units) ask for no new reach.
constexpr float kNavOverlayStartStep = 0.01f;

class NavOverlay {
public:
    explicit NavOverlay(NavOverlayBuild build);

    bool shown() const { return shown_; }
    // Shows or hides. Hidden, the result and any waiting job are forgotten: showing again builds
    // from the structure of that moment.
    void toggle();

    // Once per idle tick while shown. `structure` changes whenever the storeys shown were built
    // anew (a variable, a storey, a load, an undo, a scroll); then a job with `makeScene()` is
    // posted. When only `start` moved, a job for the same structure (the worker keeps its mesh).
    // Then a finished result newer than the shown one is swapped in: true when one was, and the
    // view should be drawn again.
    bool update(std::uint64_t structure, const Vector3d& start,
                const std::function<std::shared_ptr<const NavOverlayScene>()>& makeScene);

    // The result on screen; null until the first one arrives.
    const NavOverlayResult* result() const { return result_ ? &*result_ : nullptr; }
    // A job was posted whose result has not arrived.
    bool building() const { return shown_ && posted_ > (result_ ? result_->sequence : 0); }

private:
    void post(const Vector3d& start);

    NavOverlayWorker worker_;
    bool shown_ = false;
    bool asked_ = false;           // a job was posted since the overlay was shown
    std::uint64_t structure_ = 0;  // the structure of the last job posted
    std::shared_ptr<const NavOverlayScene> scene_;
    Vector3d start_;                // the start of the last job posted
    std::uint64_t posted_ = 0;      // sequence of the last job posted
    std::uint64_t acceptFrom_ = 1;  // results of jobs posted before the last show are stale
    std::optional<NavOverlayResult> result_;
};

}  // namespace towerloom
