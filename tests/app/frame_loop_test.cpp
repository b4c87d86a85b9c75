// The frame clock and the paced idle tick, driven by a clock moved by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/Application.h"
#include "app/FrameClock.h"
#include "app/FrameLoop.h"
#include "app/fakes.h"
#include "building/BuiltStorey.h"
#include "entities/Vehicle.h"
#include "layers/LayerTypes.h"
#include "persistence/ViewModes.h"

namespace towerloom {
namespace {

using test::FakeClock;
using test::RecordingView;

constexpr std::int64_t k100nsPerMs = 10'000;

struct EpochCase {
    std::int64_t sinceEpoch100ns;
    std::int64_t timeMs;
};

TEST(FrameClock, RunningTimeStartsAtMillisecondsSinceTheReferenceMoment) {
    const EpochCase cases[] = {
        {0, 0},
        {k100nsPerMs - 1, 0},  // truncated, not rounded
        {k100nsPerMs, 1},
        {86'400'000 * k100nsPerMs, 86'400'000},  // 2000-01-02 01:01:01.001
        {INT64_C(844'300'000'000) * k100nsPerMs + 7, INT64_C(844'300'000'000)},
    };
    for (const EpochCase& c : cases) {
        FakeClock source;
        source.system100ns = kRunningClockEpoch100ns + c.sinceEpoch100ns;
        FrameClock clock(source);
        EXPECT_EQ(clock.timeMs, c.timeMs) << c.sinceEpoch100ns;
        EXPECT_FALSE(clock.paused);
    }
}

TEST(FrameClock, EveryReadingDropsItsSubMillisecondRemainder) {
    FakeClock source;
    source.frequency = 3'579'545;  // not a multiple of 1000: 3579 ticks count as one millisecond
    FrameClock clock(source);
    const std::int64_t start = clock.timeMs;
    EXPECT_EQ(clock.ticksPerMs, 3579);

    source.count += 3579 * 10 + 3578;
    EXPECT_EQ(clock.advance(), 10);
    source.count += 3579 / 2 * 3;  // 1.5 ms, twice: two readings of 1, not 3 in total
    EXPECT_EQ(clock.advance(), 1);
    source.count += 3579 / 2 * 3;
    EXPECT_EQ(clock.advance(), 1);
    EXPECT_EQ(clock.timeMs, start + 12);
}

TEST(FrameClock, PausedClockStillReportsElapsedTimeButStandsStill) {
    FakeClock source;
    FrameClock clock(source);
    const std::int64_t start = clock.timeMs;
    clock.paused = true;
    source.advanceMs(40);
    EXPECT_EQ(clock.advance(), 40);
    EXPECT_EQ(clock.timeMs, start);
    clock.paused = false;
    source.advanceMs(5);
    EXPECT_EQ(clock.advance(), 5);
    EXPECT_EQ(clock.timeMs, start + 5);
}

// An Application on a fake clock whose two views record; no layer is current, so the 2D view is active.
class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.views = {&world, &viewer};
        viewer.onUpdate = [this] { source.advanceMs(workMs); };
    }
    // A tick with something new to show (as after any input).
    void busyTick() {
        app.requestRedraw();
        loop.tick(app);
    }

    FakeClock source;
    Application app{source};
    RecordingView world;
    RecordingView viewer;
    std::int64_t workMs = 3;  // what each update costs
    std::vector<int> sleeps;
    FrameLoop loop{[this](int ms) {
        sleeps.push_back(ms);
        source.advanceMs(ms);
    }};
};

TEST_F(FrameLoopTest, TickWorkIsPaddedToSixteenMilliseconds) {
    struct Case {
        std::int64_t work;
        std::vector<int> sleeps;
        int lastFrameMs;
    };
    const Case cases[] = {
        {3, {13}, 16}, {0, {16}, 16}, {15, {1}, 16}, {16, {}, 16}, {25, {}, 25},
    };
    for (const Case& c : cases) {
        sleeps.clear();
        workMs = c.work;
        busyTick();
        EXPECT_EQ(sleeps, c.sleeps) << "work " << c.work;
        EXPECT_EQ(app.lastFrameMs, c.lastFrameMs) << "work " << c.work;
    }
}

TEST_F(FrameLoopTest, ElapsedTimeCoversEverythingSinceThePreviousReadingPlusThePaddedWork) {
    source.advanceMs(740);  // window, panel and scene reset between construction and the first tick
    busyTick();             // work 3, sleeps 13
    source.advanceMs(5);    // drawing the frame
    busyTick();
    workMs = 25;
    busyTick();  // sees the 13 ms sleep only; credits 16
    busyTick();  // no sleep happened; credits the 25 of work

    EXPECT_EQ(viewer.elapsed, (std::vector<int>{740, 13 + 5 + 16, 13 + 16, 0 + 25}));
    EXPECT_TRUE(world.calls.empty());
}

TEST_F(FrameLoopTest, RunningTimeCountsBothReadingsAndStandsStillWhilePaused) {
    const std::int64_t start = app.clock.timeMs;
    source.advanceMs(100);
    busyTick();  // update sees start + 100; then 3 of work are counted
    busyTick();  // + 13 of sleep
    EXPECT_EQ(viewer.times, (std::vector<std::int64_t>{start + 100, start + 116}));

    app.clock.paused = true;
    busyTick();
    busyTick();
    EXPECT_EQ(viewer.times[2], start + 119);  // the work of the previous tick still counted
    EXPECT_EQ(viewer.times[3], start + 119);
    EXPECT_EQ(viewer.elapsed[3], 13 + 16);  // updates go on receiving elapsed time
}

TEST_F(FrameLoopTest, RedisplayIsPostedAfterTheUpdateAndCountsAsTickWork) {
    std::vector<std::string> order;
    viewer.onUpdate = [&] { order.push_back("update"); };
    app.hooks.postRedisplay = [&] {
        order.push_back("redisplay");
        source.advanceMs(20);
    };
    busyTick();
    EXPECT_EQ(order, (std::vector<std::string>{"update", "redisplay"}));
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(app.lastFrameMs, 20);
}

// What makes an idle tick draw, one setting at a time on a fresh Application at rest.
TEST(FrameDue, ATickDrawsOnlyWhenSomethingShownChanges) {
    struct Case {
        const char* name;
        std::function<void(Application&)> set;
        bool due;
    };
    const auto worldActive = [](Application& app) { app.layers.addBaseLayer(kTypeJunctionBoxes); };
    const auto addCar = [](Application& app) {
        app.world.levelCache.lowerBuilt().addEntity(std::make_unique<Vehicle>());
    };
    const Case cases[] = {
        {"nothing, time running, 2D view", [](Application&) {}, false},
        {"nothing, time running, World", worldActive, false},
        {"a frame asked for", [](Application& app) { app.requestRedraw(); }, true},
        {"cars, time running",
         [&](Application& app) {
             worldActive(app);
             addCar(app);
         },
         true},
        {"cars, time paused",
         [&](Application& app) {
             worldActive(app);
             addCar(app);
             app.clock.paused = true;
         },
         false},
        {"cars, but the 2D view is active", addCar, false},
        {"status line, time running", [](Application& app) { app.overlays.status = true; }, true},
        {"status line, time paused",
         [](Application& app) {
             app.overlays.status = true;
             app.clock.paused = true;
         },
         false},
        {"help box alone", [](Application& app) { app.overlays.help = true; }, false},
        {"first person, w held",
         [&](Application& app) {
             worldActive(app);
             app.world.viewMode = kCharacterView;
             app.keyDown['w'] = 1;
         },
         true},
        {"first person, p held (snaps to the floor)",
         [&](Application& app) {
             worldActive(app);
             app.world.viewMode = kCharacterView;
             app.keyDown['p'] = 1;
         },
         true},
        {"first person, a key that does not walk",
         [&](Application& app) {
             worldActive(app);
             app.world.viewMode = kCharacterView;
             app.keyDown['x'] = 1;
         },
         false},
        {"top-down, w held",
         [&](Application& app) {
             worldActive(app);
             app.keyDown['w'] = 1;
         },
         false},
    };
    FakeClock source;
    for (const Case& c : cases) {
        Application app(source);
        RecordingView world;
        RecordingView viewer;
        app.views = {&world, &viewer};
        app.redrawDue = false;
        c.set(app);
        EXPECT_EQ(frameDue(app), c.due) << c.name;
    }
}

TEST_F(FrameLoopTest, AtRestATickSleepsWithoutReadingTheClockUpdatingOrRedisplaying) {
    int redisplays = 0;
    app.hooks.postRedisplay = [&] { ++redisplays; };
    loop.tick(app);  // the first frame is due (start-up)
    ASSERT_EQ(viewer.elapsed.size(), 1u);
    ASSERT_EQ(redisplays, 1);
    sleeps.clear();

    const std::int64_t lastCount = app.clock.lastCount;
    for (int k = 0; k < 100; ++k) loop.tick(app);
    EXPECT_EQ(viewer.elapsed.size(), 1u);
    EXPECT_EQ(redisplays, 1);
    EXPECT_EQ(sleeps, std::vector<int>(100, kRestMs));
    EXPECT_EQ(app.clock.lastCount, lastCount);
    EXPECT_TRUE(loop.resting());
}

TEST_F(FrameLoopTest, AfterARestMovementResumesAsAfterOneFrameAndTheRunningTimeCountsTheRest) {
    loop.tick(app);
    const std::int64_t timeAfterFirst = viewer.times.back();
    for (int k = 0; k < 50; ++k) loop.tick(app);  // 50 rests of 16 ms
    source.advanceMs(1000);                       // and a second with no event at all

    busyTick();  // input arrived
    EXPECT_EQ(viewer.elapsed.back(), 16) << "a walker must not jump by the length of the rest";
    EXPECT_EQ(viewer.times.back(), timeAfterFirst + 3 + 13 + 50 * kRestMs + 1000);
    EXPECT_FALSE(loop.resting());
    busyTick();
    EXPECT_EQ(viewer.elapsed.back(), 13 + 16);  // then frames as ever
}

TEST_F(FrameLoopTest, TheMessageLineDrawsWhenShownAndOnceMoreWhenItsTimeIsUpEvenWhilePaused) {
    int redisplays = 0;
    app.hooks.postRedisplay = [&] {
        ++redisplays;
        app.frameShown();  // as the display callback does
    };
    app.clock.paused = true;
    loop.tick(app);
    loop.tick(app);
    ASSERT_EQ(redisplays, 1);

    app.showMessage("Saved /tmp/a.xml");
    loop.tick(app);
    EXPECT_EQ(redisplays, 2);
    EXPECT_EQ(app.overlays.message, "Saved /tmp/a.xml");
    source.advanceMs(kMessageMs - 40);  // the tick's own work and sleep took 16
    loop.tick(app);
    loop.tick(app);
    EXPECT_EQ(redisplays, 2);
    EXPECT_EQ(app.overlays.message, "Saved /tmp/a.xml");

    source.advanceMs(40);
    loop.tick(app);
    EXPECT_EQ(app.overlays.message, "");
    EXPECT_EQ(redisplays, 3);
    loop.tick(app);
    EXPECT_EQ(redisplays, 3);
}

TEST_F(FrameLoopTest, TheMessageLinesTimeStartsWithTheFirstFrameThatShowsIt) {
    app.clock.paused = true;
    loop.tick(app);
    app.showMessage("Screenshot /d/screenshots/s.bmp");
    source.advanceMs(2 * kMessageMs);  // a frame that took long to come
    loop.tick(app);
    EXPECT_EQ(app.overlays.message, "Screenshot /d/screenshots/s.bmp");
    app.frameShown();  // now it is on screen
    source.advanceMs(kMessageMs - 1);
    loop.tick(app);
    EXPECT_EQ(app.overlays.message, "Screenshot /d/screenshots/s.bmp");
    source.advanceMs(kMessageMs);
    loop.tick(app);
    EXPECT_EQ(app.overlays.message, "");
}

}  // namespace
}  // namespace towerloom
