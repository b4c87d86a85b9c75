// "Load from XML" of an example scene up to its first frame, wired as the window program wires
// it: the scene editor loads through the workflows, the panel rebuilds its lists and the views
// are refreshed as the application decides; then the active view draws one frame. Reports how
// many forced refreshes the World saw per load. Needs an X display (Xvfb: llvmpipe).
// The scene is scenes/shaft_tower.xml below the working folder, or $TOWERLOOM_SCENE.
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <cstdlib>
#include <string>

#include "app/Application.h"
#include "app/PanelBinding.h"
#include "app/SceneBinding.h"
#include "persistence/SceneEditor.h"
#include "persistence/SceneWorkflows.h"
#include "platform/Clock.h"
#include "platform/DialogsScripted.h"
#include "ui/PanelModel.h"
#include "ui/PanelSelection.h"

#include "bench_window.h"

namespace towerloom {
namespace {

bool ensureContext() {
    static bool ready = false;
    if (ready) return true;
    if (!openBenchWindow("bench_load", kBenchViewW, kBenchViewH)) return false;
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glViewport(0, 0, kBenchViewW, kBenchViewH);
    ready = true;
    return true;
}

// The World as the application's first view, counting the refreshes it is asked for.
class CountingWorld : public ViewPort {
public:
    explicit CountingWorld(World& world) : world_(world) {}
    void beginFrame() override { world_.beginFrame(); }
    void update(int elapsedMs, std::int64_t timeMs, const HeldKeys& keys) override {
        world_.update(elapsedMs, timeMs, keys);
    }
    void refresh(bool force) override {
        if (force) ++forced;
        world_.refresh(force);
    }
    void render() override { world_.render(); }
    void dragPrimary(float dx, float dy) override { world_.dragPrimary(dx, dy); }
    void dragSecondary(float dx, float dy) override { world_.dragSecondary(dx, dy); }

    long forced = 0;

private:
    World& world_;
};

struct Program {
    Application app{systemClock()};
    ScriptedDialogs dialogs;
    ApplicationPanelHost panelHost{app, nullptr};
    PanelModel panel{panelHost};
    ApplicationSceneHost sceneHost{app, [this] { panel.refreshBaseLayerList(); }};
    SceneWorkflows scenes{sceneHost, dialogs, ""};
    SceneEditor editor{sceneHost, scenes};
    CountingWorld world{app.world};

    Program() {
        panelHost.setScenes(&scenes);
        panelHost.setEditor(&editor);
        editor.setSelectionKeeper(
            {[this] { return panel.selectedVariable(); },
             [this](const LayerPath& path, int variable) { selectInPanel(panel, app.layers, path, variable); }});
        app.views[0] = &world;
        app.resize(kBenchViewW, kBenchViewH);
        panel.buildControlPanel();
        scenes.buildDefaultScene();
        editor.start();
    }

    // One "Load from XML" answered with `path`, handled as one event, then the first frame.
    void loadAndDraw(const std::string& path) {
        dialogs.openAnswers.push_back(path);
        editor.load();
        app.flushRefresh();  // the end of the event
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ViewPort* view = app.activeView();
        view->beginFrame();
        view->render();
        glFinish();
    }
};

void BM_LoadShaftTowerToFirstFrame(benchmark::State& state) {
    if (!ensureContext()) {
        state.SkipWithError("needs an X display");
        return;
    }
    const char* scene = std::getenv("TOWERLOOM_SCENE");
    const std::string path = scene != nullptr ? scene : "scenes/shaft_tower.xml";
    Program program;
    program.loadAndDraw(path);
    if (!program.dialogs.messages.empty()) {
        state.SkipWithError(("the load failed: " + program.dialogs.messages.back().text).c_str());
        return;
    }
    const long before = program.world.forced;
    for (auto _ : state) program.loadAndDraw(path);
    state.counters["forced_refreshes_per_load"] =
        static_cast<double>(program.world.forced - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadShaftTowerToFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace towerloom
