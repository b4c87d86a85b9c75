// `towerloom-cli preview` shows what the 2D viewer shows: the same scene's input layer, made
// current in a real Viewer2d (drawn in an offscreen context), gives the bytes of its buffer and
// the pixels of its picture; the command line's PNG must hold exactly those.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "layers/LayerManager.h"
#include "layers/SubGenerator.h"
#include "persistence/SceneWorkflows.h"
#include "persistence/WorldSettings.h"
#include "platform/DialogsScripted.h"
#include "render/OffscreenContext.h"
#include "tools/PngFile.h"
#include "viewer2d/Viewer2d.h"
#include "world/GlFrame.h"

namespace towerloom {
namespace {

namespace fs = std::filesystem;

struct Host : SceneHost {
    Serializable& world() override { return settings; }
    LayerManager& layers() override { return manager; }
    void setDefaultWorldSettings() override {}
    void sceneChanged() override {}
    WorldSettings settings;
    LayerManager manager;
};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PreviewCommand, GivesTheViewersBufferAndPicture) {
    constexpr int kWidth = 120, kHeight = 80;
    const fs::path source = fs::path(__FILE__).parent_path().parent_path().parent_path();
    const fs::path scene = source / "scenes" / "shaft_tower.xml";
    const fs::path out = fs::temp_directory_path() / ("towerloom-preview-" + std::to_string(::getpid()) + ".png");

    // The command line, in a process of its own: its ids start at 1, the second layer is the noise.
    const std::string command = std::string(TOWERLOOM_CLI) + " preview '" + scene.string() + "' --layer 2 --size " +
                                std::to_string(kWidth) + "x" + std::to_string(kHeight) + " --out '" + out.string() +
                                "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    int w = 0, h = 0, channels = 0;
    std::vector<unsigned char> png;
    ASSERT_TRUE(decodePng(readAll(out), w, h, channels, png));
    fs::remove(out);
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    ASSERT_EQ(channels, 1);

    // The viewer, showing the ElevatorShaft's "Distribution" input.
    OffscreenContext context(kWidth, kHeight);
    ASSERT_TRUE(context.ok()) << context.error();
    applyStartGlState();
    Host host;
    ScriptedDialogs dialogs;
    SceneWorkflows workflows(host, dialogs, std::string());
    ASSERT_EQ(workflows.loadScene(scene.string()), kLoadOk);
    SubGenerator* layer = host.manager.baseLayers[0]->variables[0].input.get();
    ASSERT_NE(layer, nullptr);
    host.manager.current = layer;
    Viewer2d viewer(host.manager);
    viewer.setSize(kWidth, kHeight);
    viewer.refresh(true);
    ASSERT_EQ(layer->preview.size(), png.size());
    // The buffer's first row is the view's bottom; the picture file starts at the top.
    for (int j = 0; j < kHeight; ++j)
        for (int i = 0; i < kWidth; ++i)
            ASSERT_EQ(png[static_cast<size_t>(kHeight - 1 - j) * kWidth + i],
                      layer->preview[static_cast<size_t>(j) * kWidth + i])
                << "buffer byte at column " << i << ", row " << j;

    drawFrame(viewer, kWidth, kHeight);
    const std::vector<unsigned char> rgb = context.readPixels();
    long differing = 0;
    for (size_t p = 0; p < png.size(); ++p)
        for (int c = 0; c < 3; ++c) differing += rgb[3 * p + c] != png[p] ? 1 : 0;
    EXPECT_EQ(differing, 0) << "the viewer's picture differs from the command line's PNG";
}

}  // namespace
}  // namespace towerloom
