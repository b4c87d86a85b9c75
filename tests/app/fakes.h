// Test doubles for the shell: a clock moved by hand and a view that records what it is told.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "layers/ViewPort.h"
#include "platform/Clock.h"

namespace towerloom::test {

// Counter in nanoseconds (frequency 1e9), like the real one; nothing moves unless a test moves it.
class FakeClock final : public ClockSource {
public:
    std::int64_t counter() const override { return count; }
    std::int64_t counterFrequency() const override { return frequency; }
    std::int64_t systemTime100ns() const override { return system100ns; }
    void advanceMs(std::int64_t ms) { count += ms * (frequency / 1000); }

    std::int64_t count = 0;
    std::int64_t frequency = 1'000'000'000;
    std::int64_t system100ns = kRunningClockEpoch100ns;
};

struct ViewCall {
    std::string what;  // "update", "refresh", "primary", "secondary", "begin", "render"
    float a = 0.0f;    // update: elapsed ms; refresh: force; drags: dx
    float b = 0.0f;    // update: timeMs; drags: dy
    bool operator==(const ViewCall&) const = default;
};

class RecordingView final : public ViewPort {
public:
    void beginFrame() override { calls.push_back({"begin"}); }
    void update(int elapsedMs, std::int64_t timeMs, const HeldKeys&) override {
        calls.push_back({"update", static_cast<float>(elapsedMs), static_cast<float>(timeMs)});
        elapsed.push_back(elapsedMs);
        times.push_back(timeMs);
        if (onUpdate) onUpdate();
    }
    void refresh(bool force) override { calls.push_back({"refresh", force ? 1.0f : 0.0f}); }
    void render() override { calls.push_back({"render"}); }
    void dragPrimary(float dx, float dy) override { calls.push_back({"primary", dx, dy}); }
    void dragSecondary(float dx, float dy) override { calls.push_back({"secondary", dx, dy}); }

    std::vector<ViewCall> calls;
    std::vector<int> elapsed;
    std::vector<std::int64_t> times;
    std::function<void()> onUpdate;  // runs inside update: stands for the tick's work
};

}  // namespace towerloom::test
