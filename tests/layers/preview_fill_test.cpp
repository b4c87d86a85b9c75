// The preview fill in bands on a thread pool, a row of samples at a time, against the same fill on
// one thread and against sampleInput point by point: the bytes must be identical for every input
// layer type, inverse or not, fed or not, under ordinary and extreme transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "layers/LayerFactory.h"
#include "layers/SubGenerator.h"
#include "platform/ThreadPool.h"

namespace towerloom {
namespace {

struct TransformCase {
    const char* name;
    float scaleX, scaleY, translateX, translateY;
};

const int kInputTypes[] = {kTypeNoise, kTypeSquares, kTypeCircles};

const TransformCase kTransforms[] = {
    {"identity", 1.0f, 1.0f, 0.0f, 0.0f},
    {"stretched", 0.37f, 2.5f, 0.3f, -1.7f},
    {"far translation", 1.0f, 0.8f, 3e8f, -2.5e9f},
    {"tiny scale", 1e-9f, 2e-9f, 0.0f, 0.0f},  // points of order 1e9: the far noise
    {"huge scale", 1e30f, 1e30f, 0.5f, 0.25f},
    {"zero scale", 0.0f, 1.0f, 0.0f, 0.0f},  // as a file may hold it: infinite points
};

std::unique_ptr<SubGenerator> layerOf(int type, bool inverse, const TransformCase& t) {
    auto layer = createInputLayer(type);
    layer->inverse = inverse;
    layer->transform.scale_x = t.scaleX;
    layer->transform.scale_y = t.scaleY;
    layer->transform.translate_x = t.translateX;
    layer->transform.translate_y = t.translateY;
    layer->variables[0].value = type == kTypeNoise ? 0.1f : 0.3f;
    return layer;
}

// Feeds the layer's variable with `feeder` (itself fed by noise when `deep`), with a transform of
// its own, so that fed samples are taken in another plane.
void feed(SubGenerator& layer, int feeder, bool deep) {
    auto input = createInputLayer(feeder);
    input->transform.scale_x = 0.7f;
    input->transform.scale_y = 1.9f;
    input->transform.translate_x = -0.4f;
    input->inverse = feeder == kTypeCircles;
    if (deep) {
        auto below = createInputLayer(kTypeNoise);
        below->transform.scale_x = 0.3f;
        below->variables[0].value = -0.2f;
        input->variables[0].attachInput(std::move(below));
    }
    layer.variables[0].attachInput(std::move(input));
}

// The preview byte of one sample as the fill's contract states it.
unsigned char expectedByte(float v) {
    const float scaled = v * 255.0f;
    if (!std::isfinite(scaled) || std::fabs(scaled) > 1.0e6f) return 0;
    return static_cast<unsigned char>(static_cast<int>(scaled) & 0xFF);
}

std::vector<unsigned char> pointByPoint(const SubGenerator& layer, const ViewRect& view) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(view.width) * view.height);
    for (int j = 0; j < view.height; ++j)
        for (int i = 0; i < view.width; ++i) {
            const float px = static_cast<float>(i) / static_cast<float>(view.samplesX) * view.extentX + view.originX;
            const float py = static_cast<float>(j) / static_cast<float>(view.samplesY) * view.extentY + view.originY;
            bytes[static_cast<std::size_t>(j) * view.width + i] = expectedByte(layer.sampleInput(px, py, 0.0f));
        }
    return bytes;
}

std::vector<ViewRect> views() {
    ViewRect wide;
    wide.setSize(301, 37);  // wider than one row chunk, not a multiple of any vector width
    ViewRect zoomed;
    zoomed.width = 64;
    zoomed.height = 45;
    zoomed.samplesX = 50;
    zoomed.samplesY = 45;
    zoomed.originX = -7.3f;
    zoomed.originY = 11.0f;
    zoomed.extentX = 12.0f;
    zoomed.extentY = -3.0f;
    return {wide, zoomed};
}

TEST(PreviewFill, ThreadedRowsEqualOneThreadAndPointByPointForEveryLayer) {
    ThreadPool pool(3);
    const std::vector<ViewRect> rects = views();
    int litPictures = 0;
    for (int type : kInputTypes) {
        for (bool inverse : {false, true}) {
            for (const TransformCase& t : kTransforms) {
                // Unfed, then fed by each input type, then fed through a chain of two.
                for (int fed = -1; fed <= 3; ++fed) {
                    auto layer = layerOf(type, inverse, t);
                    if (fed >= 0) feed(*layer, fed == 3 ? kTypeSquares : kInputTypes[fed], fed == 3);
                    for (const ViewRect& view : rects) {
                        SCOPED_TRACE(::testing::Message() << kLayerTypes[type].name << (inverse ? " inverse " : " ")
                                                          << t.name << " fed " << fed << " view " << view.width);
                        const std::vector<unsigned char> expected = pointByPoint(*layer, view);
                        layer->fillPreview(view, nullptr);
                        ASSERT_EQ(layer->preview, expected);
                        layer->fillPreview(view, &pool);
                        ASSERT_EQ(layer->preview, expected);
                        ASSERT_EQ(layer->previewWidth, view.width);
                        bool lit = false;
                        for (unsigned char byte : expected) lit = lit || byte != 0;
                        litPictures += lit;
                    }
                }
            }
        }
    }
    // The pictures are not all blank: the comparison has something to compare.
    EXPECT_GT(litPictures, 100);
}

TEST(PreviewFill, TheSharedPoolGivesTheSameBytes) {
    auto layer = createInputLayer(kTypeNoise);
    layer->variables[0].value = -0.5f;
    feed(*layer, kTypeNoise, true);
    ViewRect view;
    view.setSize(700, 600);
    layer->fillPreview(view, nullptr);
    const std::vector<unsigned char> alone = layer->preview;
    layer->fillPreview(view);
    EXPECT_EQ(layer->preview, alone);
    EXPECT_EQ(layer->preview, pointByPoint(*layer, view));
}

// FNV-1a of a picture's bytes.
std::uint64_t checksum(const std::vector<unsigned char>& bytes) {
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

// The pictures a user has seen stay the same bytes, whatever the processor or the fill's inner
// workings: the 700 x 600 fill at the start-up view of a new noise layer, an inverse and
// transformed one, one whose cutoff is fed, and one far out on the lattice.
TEST(PreviewFill, PicturesMatchTheirChecksums) {
    struct Golden {
        const char* name;
        std::uint64_t checksum;
        std::unique_ptr<SubGenerator> layer;
    };
    std::vector<Golden> cases;
    cases.push_back({"new noise layer", 0xbfb4d1a0d1238acaull, createInputLayer(kTypeNoise)});
    auto inverse = createInputLayer(kTypeNoise);
    inverse->inverse = true;
    inverse->transform.scale_x = 0.37f;
    inverse->transform.scale_y = 2.5f;
    inverse->transform.translate_x = -41.3f;
    inverse->transform.translate_y = 7.25f;
    inverse->variables[0].value = -0.35f;
    cases.push_back({"inverse, transformed", 0xb6a3ae08931ecc58ull, std::move(inverse)});
    auto fed = createInputLayer(kTypeNoise);
    auto circles = createInputLayer(kTypeCircles);
    circles->transform.scale_x = 0.8f;
    fed->variables[0].attachInput(std::move(circles));
    cases.push_back({"cutoff fed by circles", 0xc2506271d4a23d1cull, std::move(fed)});
    auto far = createInputLayer(kTypeNoise);
    far->transform.scale_x = 1e-9f;
    far->transform.scale_y = 1e-9f;
    cases.push_back({"far out", 0xa248eefcbb1b7af1ull, std::move(far)});
    ViewRect view;
    view.setSize(700, 600);
    ThreadPool pool(3);
    for (Golden& c : cases) {
        SCOPED_TRACE(c.name);
        c.layer->fillPreview(view, nullptr);
        EXPECT_EQ(checksum(c.layer->preview), c.checksum);
        c.layer->fillPreview(view, &pool);
        EXPECT_EQ(checksum(c.layer->preview), c.checksum);
    }
}

}  // namespace
}  // namespace towerloom
