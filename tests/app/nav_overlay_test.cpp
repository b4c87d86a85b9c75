// The F4 overlay's state without GL or navigation meshes: a build that records its jobs (and can
// be held at a gate) stands in for the real one, so showing and hiding, a newer request
// superseding an older one and the swap of a finished result are seen as the GLUT thread sees them.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/Input.h"
#include "app/NavOverlay.h"
#include "app/NavOverlayDrawing.h"
#include "app/Shell.h"
#include "app/fakes.h"

namespace towerloom {
namespace {

// Records every job it builds; while `held`, a build waits at the gate until released.
struct RecordingBuild {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<NavOverlayJob> built;
    bool held = false;
    bool inside = false;  // a build is waiting at the gate

    NavOverlayBuild function() {
        return [this](const NavOverlayJob& job) {
            std::unique_lock<std::mutex> lock(mutex);
            inside = true;
            changed.notify_all();
            changed.wait(lock, [this] { return !held; });
            inside = false;
            built.push_back(job);
            NavOverlayResult result;
            result.startFound = true;
            result.reachedCells = static_cast<int>(job.start.x);  // tells the results apart
            return result;
        };
    }
    void hold() {
        std::lock_guard<std::mutex> lock(mutex);
        held = true;
    }
    void waitInside() {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [this] { return inside; }));
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            held = false;
        }
        changed.notify_all();
    }
    std::vector<std::uint64_t> builtStructures() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::uint64_t> out;
        for (const NavOverlayJob& job : built) out.push_back(job.structure);
        return out;
    }
};

class NavOverlayTest : public ::testing::Test {
protected:
    // A scene per call, counted: a new structure copies the scene, a moved start does not.
    std::shared_ptr<const NavOverlayScene> makeScene() {
        ++scenesMade;
        auto scene = std::make_shared<NavOverlayScene>();
        scene->request.firstStorey = scenesMade;
        return scene;
    }
    bool update(std::uint64_t structure, float startX) {
        return overlay.update(structure, {startX, 0.0f, 0.1f}, [this] { return makeScene(); });
    }
    // Idle ticks until a result is swapped in (true) or five seconds pass.
    bool tickUntilResult(std::uint64_t structure, float startX) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            if (update(structure, startX)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    RecordingBuild build;
    int scenesMade = 0;
    NavOverlay overlay{build.function()};
};

TEST_F(NavOverlayTest, HiddenItAsksForNothingShownItBuildsOnceAndSwapsTheResultIn) {
    EXPECT_FALSE(overlay.shown());
    EXPECT_FALSE(update(1, 2.0f));
    EXPECT_EQ(scenesMade, 0);

    overlay.toggle();
    EXPECT_TRUE(overlay.shown());
    EXPECT_EQ(overlay.result(), nullptr);
    ASSERT_TRUE(tickUntilResult(1, 2.0f));
    ASSERT_NE(overlay.result(), nullptr);
    EXPECT_EQ(overlay.result()->structure, 1u);
    EXPECT_EQ(overlay.result()->reachedCells, 2);
    EXPECT_FALSE(overlay.building());

    // At rest: the same structure and start post nothing, and nothing new arrives.
    for (int k = 0; k < 20; ++k) EXPECT_FALSE(update(1, 2.0f));
    EXPECT_EQ(build.builtStructures(), std::vector<std::uint64_t>{1});
    EXPECT_EQ(scenesMade, 1);

    overlay.toggle();
    EXPECT_FALSE(overlay.shown());
    EXPECT_EQ(overlay.result(), nullptr);
    EXPECT_FALSE(update(2, 2.0f));
    EXPECT_EQ(scenesMade, 1);
}

TEST_F(NavOverlayTest, AMovedStartAsksForAReachOfTheSameStructure) {
    overlay.toggle();
    ASSERT_TRUE(tickUntilResult(7, 1.0f));
    EXPECT_FALSE(update(7, 1.0f + 0.5f * kNavOverlayStartStep));  // too small a step to ask
    ASSERT_TRUE(tickUntilResult(7, 3.0f));
    EXPECT_EQ(overlay.result()->reachedCells, 3);
    EXPECT_EQ(build.builtStructures(), (std::vector<std::uint64_t>{7, 7}));
    EXPECT_EQ(scenesMade, 1);  // the structure was copied once
    std::lock_guard<std::mutex> lock(build.mutex);
    EXPECT_EQ(build.built[0].scene, build.built[1].scene);
}

TEST_F(NavOverlayTest, ANewerRequestSupersedesOneStillWaiting) {
    overlay.toggle();
    build.hold();
    EXPECT_FALSE(update(1, 1.0f));
    build.waitInside();             // structure 1 is being built
    EXPECT_FALSE(update(2, 2.0f));  // waits
    EXPECT_FALSE(update(3, 3.0f));  // replaces it
    EXPECT_TRUE(overlay.building());
    build.release();
    // Structure 1's result may be shown on the way; structure 3's is last, and 2 is never built.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((overlay.result() == nullptr || overlay.result()->structure != 3) &&
           std::chrono::steady_clock::now() < until) {
        update(3, 3.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(overlay.result(), nullptr);
    EXPECT_EQ(overlay.result()->structure, 3u);
    EXPECT_EQ(overlay.result()->reachedCells, 3);
    EXPECT_FALSE(overlay.building());
    EXPECT_EQ(build.builtStructures(), (std::vector<std::uint64_t>{1, 3}));
}

TEST_F(NavOverlayTest, AResultAskedForBeforeTheOverlayWasHiddenIsNeverShown) {
    overlay.toggle();
    build.hold();
    update(1, 1.0f);
    build.waitInside();
    overlay.toggle();  // hidden while structure 1 is being built
    overlay.toggle();  // and shown again on structure 2 before it finishes
    update(2, 2.0f);
    build.release();
    ASSERT_TRUE(tickUntilResult(2, 2.0f));
    EXPECT_EQ(overlay.result()->structure, 2u);
    EXPECT_EQ(overlay.result()->reachedCells, 2);
}

TEST(NavOverlayKey, F4TogglesTheOverlayAndRedraws) {
    test::FakeClock clock;
    Shell shell(clock);
    int redisplays = 0;
    shell.app.hooks.postRedisplay = [&] { ++redisplays; };
    EXPECT_FALSE(shell.app.navOverlay.shown());
    shell.specialKey(kSpecialKeyF4);
    EXPECT_TRUE(shell.app.navOverlay.shown());
    EXPECT_FALSE(shell.app.overlays.help);
    EXPECT_FALSE(shell.app.overlays.status);
    shell.specialKey(kSpecialKeyF4);
    EXPECT_FALSE(shell.app.navOverlay.shown());
    EXPECT_EQ(redisplays, 2);
}

TEST(NavOverlayTints, OnlyTheStoreysTheViewShowsAreTinted) {
    struct Case {
        int storey;
        float position;
        bool shown;
    };
    const Case cases[] = {
        {0, 0.0f, true},  {1, 0.0f, false},  {-1, 0.0f, false}, {0, 0.5f, true},   {1, 0.5f, true},
        {2, 0.5f, false}, {-2, -1.5f, true}, {-1, -1.5f, true}, {0, -1.5f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(navStoreyShown(c.storey, c.position), c.shown) << "storey " << c.storey << " at " << c.position;
}

}  // namespace
}  // namespace towerloom
