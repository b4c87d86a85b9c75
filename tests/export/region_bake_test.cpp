// Region layouts and the pieces cut from them: a window is the special case of a region, pieces
// put side by side are the region built whole, every link across a piece border can be walked,
// and the region's connectivity does not depend on how it is cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "building/BuiltStorey.h"
#include "building/MeshBuilder.h"
#include "building/RegionPiece.h"
#include "entities/Collision.h"
#include "entities/CountingSink.h"
#include "export/BakePlan.h"
#include "export/StoreyExport.h"
#include "layers/LayerManager.h"
#include "layers/LevelGrid.h"
#include "layers/RegionLayout.h"
#include "layers/StoreyWindow.h"
#include "persistence/SceneWorkflows.h"
#include "persistence/example_scenes.h"
#include "persistence/scene_fake_host.h"
#include "platform/DialogsScripted.h"

namespace towerloom {
namespace {

using testing::ExampleScene;
using testing::exampleScenes;

namespace fs = std::filesystem;

// Every fact of a window cell against the same cell of the region layout.
void expectSameCell(const LevelGrid& grid, const RegionLayout& region, int i, int j) {
    const GridCell& w = grid.cell(i, j);
    const RegionCell& r = region.cell(i, j);
    SCOPED_TRACE("cell " + std::to_string(i) + "," + std::to_string(j));
    ASSERT_EQ(static_cast<int>(r.kind), static_cast<int>(w.kind));
    EXPECT_EQ(r.links, w.links);
    EXPECT_EQ(region.layerIdAt(i, j), w.layerId);
    if (w.kind == kEmpty) return;
    const GridPoint centre = region.centrePoint(i, j);
    EXPECT_EQ(centre.x, w.centerX);
    EXPECT_EQ(centre.y, w.centerY);
    const GridIndex owner = region.centreOf(i, j);
    const GridIndex expectedOwner = w.owner != nullptr ? grid.positionOf(*w.owner) : GridIndex{i, j};
    EXPECT_EQ(owner.i, expectedOwner.i);
    EXPECT_EQ(owner.j, expectedOwner.j);
    if (w.kind == kCovered) return;
    EXPECT_EQ(r.sizeX, w.sizeX);
    EXPECT_EQ(r.sizeY, w.sizeY);
    EXPECT_EQ(r.sizeZ, w.sizeZ);
    EXPECT_EQ(r.nodeHeight, w.nodeHeight());
    EXPECT_EQ(r.bevel, w.bevel());
}

TEST(RegionLayout, AWindowsOwnCellsGiveTheWindowsGridCellForCell) {
    const std::array<std::array<int, 2>, 5> foci{{{0, 0}, {7, 5}, {13, 13}, {-20, 9}, {101, -37}}};
    auto grid = std::make_unique<LevelGrid>();
    RegionLayout region;
    for (const std::string& name : exampleScenes()) {
        ExampleScene scene(name);
        for (const int size : {scene.windowSize(), kMaxWindowSize}) {
            for (int storey = 0; storey <= 4; ++storey) {
                for (const auto& focus : foci) {
                    SCOPED_TRACE(name + " size " + std::to_string(size) + " storey " + std::to_string(storey) +
                                 " focus " + std::to_string(focus[0]) + "," + std::to_string(focus[1]));
                    const GridMapping mapping = windowAround(static_cast<float>(focus[0]), static_cast<float>(focus[1]),
                                                             size, size, static_cast<float>(storey));
                    generateStorey(*grid, &scene.layers(), mapping, storey);
                    const CellRegion cells{static_cast<int>(mapping.minX), static_cast<int>(mapping.minY),
                                           static_cast<int>(mapping.maxX), static_cast<int>(mapping.maxY)};
                    region.generate(&scene.layers(), cells, storey);
                    for (int i = 0; i < size; ++i)
                        for (int j = 0; j < size; ++j) expectSameCell(*grid, region, i, j);
                    // Groups too: the window's grid counts its unused cells as groups of their own.
                    EXPECT_EQ(region.linkGroups(), grid->linkGroups - (kGridCellCount - size * size));
                    if (::testing::Test::HasFailure()) return;
                }
            }
        }
    }
}

// ---- pieces ----

constexpr int kPiece = 8;
constexpr int kPiecesPerSide = 3;
constexpr int kRegionSide = kPiece * kPiecesPerSide;  // fits one window grid, so it can be built whole

struct MaterialTriangle {
    std::array<float, 9> corners;
    int material;
    bool operator<(const MaterialTriangle& o) const {
        return std::tie(material, corners) < std::tie(o.material, o.corners);
    }
    bool operator==(const MaterialTriangle& o) const { return material == o.material && corners == o.corners; }
};

// The triangles of a scene's storey nodes, sorted.
std::vector<MaterialTriangle> trianglesOf(const ExportScene& scene) {
    std::vector<MaterialTriangle> out;
    for (const ExportNode& node : scene.nodes) {
        if (node.name.rfind("storey ", 0) != 0) continue;
        for (const ExportPrimitive& p : node.primitives) {
            for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
                MaterialTriangle tri{{}, p.material};
                for (int k = 0; k < 3; ++k)
                    for (int c = 0; c < 3; ++c) tri.corners[3 * k + c] = p.positions[3 * p.indices[t + k] + c];
                out.push_back(tri);
            }
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Draws nothing: the walls are what the collision tests need.
struct NoParts : PartRecorder {
    CountingSink sink;
    GeometrySink& beginPart(unsigned) override { return sink; }
    void endPart() override {}
};

// The region cut into square pieces of `side` cells, each built as a bake builds it.
struct BuiltPieces {
    BuiltPieces(const LayerManager& layers, const RegionLayout& region, int storey, int side) : side(side) {
        auto grid = std::make_unique<LevelGrid>();
        auto facts = std::make_unique<NeighbourFactsTable>();
        NoParts parts;
        for (int pi = 0; pi < region.extentX(); pi += side) {
            for (int pj = 0; pj < region.extentY(); pj += side) {
                cutPiece(region, {pi, pj, side, side}, *grid, *facts);
                built[{pi / side, pj / side}] = std::make_unique<BuiltStorey>();
                buildStorey(*grid, *built[{pi / side, pj / side}], layers, parts, 0, 2.0f * static_cast<float>(storey),
                            nullptr, false, facts.get());
            }
        }
    }
    // Shapes of region cell (i, j), from whichever piece holds it.
    const ShapeStore& shapesOf(int i, int j) const {
        return built.at({i / side, j / side})->cellShapes(i % side, j % side);
    }
    // Every cell's wall shapes by their corners, sorted.
    std::vector<std::array<float, 12>> corners(const RegionLayout& region) const {
        std::vector<std::array<float, 12>> out;
        for (int i = 0; i < region.extentX(); ++i) {
            for (int j = 0; j < region.extentY(); ++j) {
                const ShapeStore& store = shapesOf(i, j);
                for (int k = 0; k < store.count; ++k) {
                    std::array<float, 12> c{};
                    for (int n = 0; n < 4; ++n) {
                        c[3 * n] = store.shapes[k].corners[n].x;
                        c[3 * n + 1] = store.shapes[k].corners[n].y;
                        c[3 * n + 2] = store.shapes[k].corners[n].z;
                    }
                    out.push_back(c);
                }
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    int side;
    std::map<std::pair<int, int>, std::unique_ptr<BuiltStorey>> built;
};

TEST(RegionBake, PiecesSideBySideAreTheRegionBuiltWhole) {
    for (const std::string& name : exampleScenes()) {
        ExampleScene scene(name);
        for (int storey = 0; storey <= 1; ++storey) {
            SCOPED_TRACE(name + " storey " + std::to_string(storey));
            RegionLayout region;
            region.generate(&scene.layers(), {-12, -9, -12 + kRegionSide, -9 + kRegionSide}, storey);
            const ExportScene whole =
                exportRegionPiece(scene.layers(), region, {0, 0, kRegionSide, kRegionSide}, storey, {});
            std::vector<MaterialTriangle> pieces;
            for (int pi = 0; pi < kPiecesPerSide; ++pi) {
                for (int pj = 0; pj < kPiecesPerSide; ++pj) {
                    const ExportScene piece = exportRegionPiece(scene.layers(), region,
                                                                {pi * kPiece, pj * kPiece, kPiece, kPiece}, storey, {});
                    const std::vector<MaterialTriangle> t = trianglesOf(piece);
                    pieces.insert(pieces.end(), t.begin(), t.end());
                }
            }
            std::sort(pieces.begin(), pieces.end());
            const std::vector<MaterialTriangle> all = trianglesOf(whole);
            EXPECT_GT(all.size(), 0u);
            EXPECT_TRUE(pieces == all) << pieces.size() << " triangles in the pieces, " << all.size() << " whole";
            // And the walls the character collides with (the cars' own walls aside: a storey
            // lists at most 100 cars, so a whole region may list fewer than its pieces).
            const auto pieceWalls = BuiltPieces(scene.layers(), region, storey, kPiece).corners(region);
            const auto wholeWalls = BuiltPieces(scene.layers(), region, storey, kRegionSide).corners(region);
            EXPECT_GT(wholeWalls.size(), 0u);
            EXPECT_TRUE(pieceWalls == wholeWalls) << pieceWalls.size() << " walls in the pieces, " << wholeWalls.size();
        }
    }
}

// The collision shapes of a region's pieces as the walking character meets them.
class PiecesWorld : public ShapeQuery {
public:
    PiecesWorld(const LayerManager& layers, const RegionLayout& region, int storey, int side)
        : region_(region), pieces_(layers, region, storey, side) {}
    // The shapes of the 3 x 3 cells around the eye, from whichever pieces hold them.
    void shapesAround(const Vector3d& position, ShapeList& list) const override {
        const int ci = static_cast<int>(std::lround(position.x)) - region_.region().x0;
        const int cj = static_cast<int>(std::lround(position.y)) - region_.region().y0;
        for (int i = ci - 1; i <= ci + 1; ++i) {
            for (int j = cj - 1; j <= cj + 1; ++j) {
                if (!region_.contains(i, j)) continue;
                const ShapeStore& store = pieces_.shapesOf(i, j);
                for (int k = 0; k < store.count; ++k) list.append(&store.shapes[k]);
            }
        }
    }
    bool listsEntity(std::uint64_t) const override { return false; }

private:
    const RegionLayout& region_;
    BuiltPieces pieces_;
};

// Walks the eye from the centre of cell a to the centre of cell b in small steps; true on arrival.
bool walks(const ShapeQuery& world, const RegionLayout& region, GridIndex a, GridIndex b, int storey) {
    const float z = 2.0f * static_cast<float>(storey) + 0.1f;
    Vector3d eye{static_cast<float>(region.region().x0 + a.i), static_cast<float>(region.region().y0 + a.j), z};
    const Vector3d step{0.05f * static_cast<float>(b.i - a.i), 0.05f * static_cast<float>(b.j - a.j), 0.0f};
    for (int k = 0; k < 20; ++k) collideMove(world, eye, step);
    const float dx = eye.x - static_cast<float>(region.region().x0 + b.i);
    const float dy = eye.y - static_cast<float>(region.region().y0 + b.j);
    return dx * dx + dy * dy < 0.01f;
}

TEST(RegionBake, EveryLinkAcrossAPieceBorderIsBuiltOnBothSidesAndWalked) {
    constexpr int kSide = 4;  // small pieces: many borders to cross
    int linked = 0, closed = 0;
    for (const char* name : {"junction_maze.xml", "shaft_tower.xml"}) {
        ExampleScene scene(name);
        for (int storey = 0; storey <= 1; ++storey) {
            RegionLayout region;
            region.generate(&scene.layers(), {-12, -9, -12 + kRegionSide, -9 + kRegionSide}, storey);
            const PiecesWorld world(scene.layers(), region, storey, kSide);
            // Each pair of junction cells facing each other across a piece border.
            for (int i = 0; i < kRegionSide; ++i) {
                for (int j = 0; j < kRegionSide; ++j) {
                    for (const int d : {0, 1}) {  // +y, +x
                        const GridIndex a{i, j}, b{i + kDirections[d].di, j + kDirections[d].dj};
                        if (!region.contains(b.i, b.j)) continue;
                        if (a.i / kSide == b.i / kSide && a.j / kSide == b.j / kSide) continue;
                        const RegionCell& ca = region.cell(a.i, a.j);
                        const RegionCell& cb = region.cell(b.i, b.j);
                        if (ca.kind != kNode || cb.kind != kNode || (ca.links == 0 && cb.links == 0)) continue;
                        // A junction opens only where it links; a room (no links) takes any link.
                        const bool aOpens = ca.links == 0 || hasLink(ca.links, d);
                        const bool bOpens = cb.links == 0 || hasLink(cb.links, oppositeDirection(d));
                        const bool link = aOpens && bOpens;
                        const bool none = !aOpens || !bOpens;
                        SCOPED_TRACE(std::string(name) + " storey " + std::to_string(storey) + " cells " +
                                     std::to_string(i) + "," + std::to_string(j) + " towards " + std::to_string(d));
                        if (link) {
                            ++linked;
                            EXPECT_TRUE(walks(world, region, a, b, storey));
                            EXPECT_TRUE(walks(world, region, b, a, storey));
                        } else if (none) {
                            ++closed;
                            EXPECT_FALSE(walks(world, region, a, b, storey));
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(linked, 5) << "the fixture must cross piece borders with links";
    EXPECT_GT(closed, 5);
}

// Groups of cells joined by the links the layout keeps, from a flood fill over link bits that
// each cut piece reports for its own cells: a label per cell, numbered in scan order.
std::vector<int> groupsFromPieces(const RegionLayout& region, int pieceSide) {
    const int w = region.extentX(), h = region.extentY();
    std::vector<unsigned> links(static_cast<size_t>(w) * h, 0);
    std::vector<bool> occupied(links.size(), false);
    auto grid = std::make_unique<LevelGrid>();
    auto facts = std::make_unique<NeighbourFactsTable>();
    for (int pi = 0; pi < w; pi += pieceSide) {
        for (int pj = 0; pj < h; pj += pieceSide) {
            cutPiece(region, {pi, pj, pieceSide, pieceSide}, *grid, *facts);
            for (int i = 0; i < pieceSide; ++i)
                for (int j = 0; j < pieceSide; ++j) {
                    links[static_cast<size_t>(pi + i) * h + pj + j] = grid->cell(i, j).links;
                    occupied[static_cast<size_t>(pi + i) * h + pj + j] = grid->cell(i, j).kind != kEmpty;
                }
        }
    }
    std::vector<int> label(links.size(), -1);
    int next = 0;
    for (size_t start = 0; start < links.size(); ++start) {
        if (label[start] >= 0 || !occupied[start]) continue;
        std::vector<size_t> stack{start};
        label[start] = next;
        while (!stack.empty()) {
            const size_t at = stack.back();
            stack.pop_back();
            const int i = static_cast<int>(at / h), j = static_cast<int>(at % h);
            for (int d = 0; d < 4; ++d) {
                const int ni = i + kDirections[d].di, nj = j + kDirections[d].dj;
                if (ni < 0 || nj < 0 || ni >= w || nj >= h || !hasLink(links[at], d)) continue;
                const size_t n = static_cast<size_t>(ni) * h + nj;
                if (label[n] < 0) {
                    label[n] = next;
                    stack.push_back(n);
                }
            }
        }
        ++next;
    }
    return label;
}

TEST(RegionBake, ConnectivityDoesNotDependOnHowTheRegionIsCut) {
    ExampleScene scene("junction_maze.xml");
    RegionLayout region;
    region.generate(&scene.layers(), {-30, -18, 30, 42}, 2);
    const std::vector<int> bySix = groupsFromPieces(region, 6);
    for (const int side : {10, 12, 20, 30}) EXPECT_EQ(groupsFromPieces(region, side), bySix) << side;
    EXPECT_GT(*std::max_element(bySix.begin(), bySix.end()), 10);
}

TEST(RegionBake, PlanNumbersPiecesByArithmeticWhateverTheJobsSize) {
    // 200000 x 200000 cells in 28-cell pieces: the piece of any index comes without a list.
    const BakePlan huge({-100000, -100000, 100000, 100000}, {0, 0}, 28);
    ASSERT_FALSE(huge.tooLarge());
    // The lower corner snaps down to -100002, a multiple of the 7-cell quarter step.
    EXPECT_EQ(huge.pieceCount(), 7143LL * 7143LL);
    const PieceRange last = piecesOfTile(huge.pieceCount(), {1000000, 1000000});
    EXPECT_EQ(last.end, huge.pieceCount());
    const BakePiece piece = huge.piece(last.end - 1);
    EXPECT_EQ(piece.cells.x1, huge.covered().x1);
    EXPECT_EQ(piece.cells.y1, huge.covered().y1);
    EXPECT_GT(huge.covered().cellCount(), kMaxRegionCells) << "too large for one storey's layout";
    // Far too many pieces to number are refused, not wrapped.
    EXPECT_TRUE(BakePlan({-999999999, -999999999, 999999999, 999999999}, {-99999, 99999}, 4).tooLarge());
}

}  // namespace
}  // namespace towerloom
