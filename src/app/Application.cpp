/*
 * Passes sizes, refreshes and messages on to the two views and the overlays. A refresh is only
 * recorded when asked for; flushRefresh later runs it on whichever view is active then, and a run
 * makes a frame due.
 */
#include "app/Application.h"

#include <utility>

#include "layers/GeneratorBase.h"
#include "layers/LayerTypes.h"
#include "viewer2d/Viewer2d.h"

namespace towerloom {

Application::Application(const ClockSource& clockSource)
    : clock(clockSource), viewer2d_(std::make_unique<Viewer2d>(layers, &world)) {
    world.setLayers(&layers);
    views = {&world, viewer2d_.get()};
    overlays.timeOriginMs = clock.timeMs;
}

// Defined here, where Viewer2d is a complete type, as the unique_ptr's deleter needs.
Application::~Application() = default;

ViewPort* Application::activeView() {
    const GeneratorBase* current = layers.current;
    // isLayerType guards the table index, so it must be tested first; with no current layer the 2D
    // viewer is chosen.
    if (current != nullptr && isLayerType(current->type) && kLayerTypes[current->type].is2d == 0) {
        return views[0];
    }
    return views[1];
}

void Application::resize(int viewWidth, int viewHeight) {
    views[0]->setSize(viewWidth, viewHeight);
    views[1]->setSize(viewWidth, viewHeight);
    width = viewWidth;
    height = viewHeight;
}

void Application::toggleViewMode() {
    world.viewMode = toggledViewMode(world.viewMode);
    requestRefresh(true);
}

bool Application::flushRefresh() {
    if (!refreshes_.run(*activeView())) return false;
    requestRedraw();  // at rest the window draws only what it is told changed
    return true;
}

void Application::showMessage(std::string text) {
    overlays.message = std::move(text);
    overlays.messageUntilMs = 0;  // counted from the first frame that shows it
    requestRedraw();
}

void Application::frameShown() {
    // Zero means the countdown has not started, so later frames leave a running deadline alone.
    if (!overlays.message.empty() && overlays.messageUntilMs == 0) overlays.messageUntilMs = clock.nowMs() + kMessageMs;
}

}  // namespace towerloom
