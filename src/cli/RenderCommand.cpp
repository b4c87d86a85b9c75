#include <memory>

#include "cli/CliOutput.h"
#include "cli/CliScene.h"
#include "cli/Commands.h"
#include "render/OffscreenContext.h"
#include "tools/PngFile.h"
#include "world/GlFrame.h"
#include "persistence/ViewModes.h"
#include "world/World.h"

namespace towerloom {
namespace {

constexpr int kMaxRenderSide = 8192;
constexpr long long kMaxRenderTimeMs = 1000LL * 60 * 60 * 24 * 365;  // a year of running time

}  // namespace

int runRender(const RenderOptions& options) {
    int width = 0, height = 0;
    if (!parseSize(options.size, width, height) || width > kMaxRenderSide || height > kMaxRenderSide)
        return fail("--size must be WxH with both between 1 and " + std::to_string(kMaxRenderSide) + ", not \"" +
                    options.size + "\"");
    if (!options.view.empty() && options.view != "top" && options.view != "first")
        return fail("--view must be top or first, not \"" + options.view + "\"");
    if (options.timeMs < 0 || options.timeMs > kMaxRenderTimeMs)
        return fail("--time must be a running time from 0 to " + std::to_string(kMaxRenderTimeMs) + " ms");

    // The context first: the World's GL objects are made on its first refresh.
    OffscreenContext context(width, height);
    if (!context.ok()) return fail("no offscreen OpenGL: " + context.error());
    applyStartGlState();

    auto world = std::make_unique<World>();
    CliScene scene;
    scene.loadWorldInto(world.get());
    if (!loadSceneReporting(options.scene, scene)) return kExitFailure;
    world->setLayers(&scene.manager);
    if (options.view == "top") world->viewMode = kTopDownView;
    if (options.view == "first") world->viewMode = kCharacterView;

    // As the window shows it: sized, storeys built around the viewer, cars at the running time.
    world->setSize(width, height);
    world->refresh(true);
    world->update(0, options.timeMs, HeldKeys{});
    world->refresh(false);
    drawFrame(*world, width, height);
    const std::vector<unsigned char> rgb = context.readPixels();
    const std::string bytes = encodePng(width, height, 3, rgb);
    if (bytes.empty()) return fail("could not encode the picture");
    return writeOutput(options.out, bytes) ? kExitOk : kExitFailure;
}

}  // namespace towerloom
