#include "cli/CliOutput.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "persistence/SceneFileWrite.h"

namespace towerloom {
namespace {

constexpr long kProgressDelayMs = 400;  // shorter work shows no bar
constexpr int kBarWidth = 30;

long nowMs() {
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

int fail(const std::string& message) {
    std::fprintf(stderr, "towerloom-cli: %s\n", message.c_str());
    return kExitFailure;
}

void warn(const std::string& message) { std::fprintf(stderr, "towerloom-cli: warning: %s\n", message.c_str()); }

bool writeOutput(const std::string& path, const std::string& bytes) {
    if (replaceFileContents(path, bytes)) return true;
    fail("cannot write " + path + " (is the folder there and writable?)");
    return false;
}

Progress::Progress(std::string label, long total)
    : label_(std::move(label)), total_(total), startMs_(nowMs()), terminal_(isatty(STDERR_FILENO) == 1) {}

Progress::~Progress() {
    if (drawn_) std::fputc('\n', stderr);
}

void Progress::step(long done) {
    if (!terminal_ || total_ <= 0) return;
    if (!drawn_ && nowMs() - startMs_ < kProgressDelayMs) return;
    const int percent = static_cast<int>(100 * done / total_);
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    drawn_ = true;
    const int filled = kBarWidth * percent / 100;
    std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", label_.c_str(), filled, "##############################",
                 kBarWidth - filled, "", percent);
    std::fflush(stderr);
}

}  // namespace towerloom
