#include <memory>

#include "cli/CliOutput.h"
#include "cli/CliScene.h"
#include "cli/Commands.h"
#include "persistence/ViewModes.h"
#include "render/OffscreenContext.h"
#include "tools/PngFile.h"
#include "world/GlFrame.h"
#include "world/World.h"

namespace towerloom {

int runRender(const RenderOptions& options) {
    const int width = options.size.width, height = options.size.height;
    if (!options.view.empty() && options.view != "top" && options.view != "first")
        return fail("--view must be top or first, not \"" + options.view + "\"");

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
