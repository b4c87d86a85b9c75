// LevelCache: the generated layout, built storey and recorded drawing parts of at most two
// storeys around the viewer (the storey it is on and, while it is between two floors, the storey
// above), over a square window of cells that scrolls in quarter-window steps. Regenerates only
// what a scroll, a storey change or a forced refresh requires, and replays the recorded storeys
// every frame.
//
// The window and swap logic is GL-free: all GL work (resources, recording the parts, replay)
// goes through a StoreyCompiler, so tests drive the cache without a display.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "building/CellPieces.h"
#include "layers/GridMapping.h"
#include "layers/StoreyWindow.h"
#include "persistence/WorldSettings.h"
#include "world/GlResources.h"

namespace towerloom {

class BuiltStorey;
class LayerManager;
class LevelGrid;
class PartBuffers;
class VehicleObservers;

// What a refresh found when it compared the new window with the last generated one.
enum class WindowChange : int { Unchanged = 0, Scrolled = 1, MovedUp = 2, MovedDown = 3 };

// Where the viewer stands and how far around it the storeys reach, as the World hands it to
// every refresh.
struct CacheFocus {
    float x = 0.0f;                 // focus cell x, a whole number (see focusCoordinate)
    float y = 0.0f;                 // focus cell y
    float storey = 0.0f;            // storey position p: storey n's floor is p = n, fractions between floors
    int cellsX = kStartWindowSize;  // window size along x (normalised by computeWindow)
    int cellsY = kStartWindowSize;  // along y
};

// The GL side of the cache: creates its GL resources, records a storey's drawing parts and
// replays them. The program uses GlStoreyCompiler; tests substitute a logging one, and the GL
// tests and benchmarks one over display lists (tests/support/GlDisplayLists.h).
class StoreyCompiler {
public:
    virtual ~StoreyCompiler() = default;
    // Creates the part names and textures into `res` when res.created is false; true when it
    // created them now.
    virtual bool createResources(GlResources& res) = 0;
    // Records parts partBase.. for the layout `grid` drawn at height z, makes its shapes and its
    // cars into `built` and sets built.ready. `observers` (not owned, may be null) is handed to every car.
    // partsKept: the parts already hold this layout at z; they stay, only shapes and cars are made.
    // `facts` (may be null: from the grid) are the cells' neighbour facts.
    virtual void buildStorey(const LevelGrid& grid, BuiltStorey& built, const LayerManager* layers, unsigned partBase,
                             float z, VehicleObservers* observers, bool partsKept,
                             const NeighbourFactsTable* facts) = 0;
    // Replays the parts of a built storey with the material textures, then its cars with entityTexture.
    virtual void drawStorey(const BuiltStorey& built, const LayerManager* layers, const GlResources& res,
                            unsigned partBase, unsigned entityTexture) = 0;
};

// The program's StoreyCompiler: the mesh builder recorded on the CPU into one vertex buffer per
// drawing part (world/PartBuffers.h), which GL takes in one call. Needs the GL context.
class GlStoreyCompiler : public StoreyCompiler {
public:
    GlStoreyCompiler();
    ~GlStoreyCompiler() override;
    bool createResources(GlResources& res) override;
    void buildStorey(const LevelGrid& grid, BuiltStorey& built, const LayerManager* layers, unsigned partBase, float z,
                     VehicleObservers* observers, bool partsKept, const NeighbourFactsTable* facts) override;
    void drawStorey(const BuiltStorey& built, const LayerManager* layers, const GlResources& res, unsigned partBase,
                    unsigned entityTexture) override;

private:
    std::unique_ptr<PartBuffers> buffers_;
};

class LevelCache {
public:
    // Allocates and clears both grids and their built storeys; makes no GL call. `compiler` null means the GL one.
    explicit LevelCache(std::unique_ptr<StoreyCompiler> compiler = nullptr);
    ~LevelCache();  // deletes both grids and built storeys with their cars; GL objects end with the context
    LevelCache(const LevelCache&) = delete;
    LevelCache& operator=(const LevelCache&) = delete;

    // Replaces the compiler (null: the GL one); only before the first update, while no GL object exists.
    void useCompiler(std::unique_ptr<StoreyCompiler> compiler);

    // Layers that fill the storeys (not owned; null: storeys stay empty) and the list handed to cars.
    void setLayers(const LayerManager* layers) { layers_ = layers; }
    void setVehicleObservers(VehicleObservers* observers) { observers_ = observers; }
    // Whether the storeys are the anchored world's cells of the window (as a bake gets them)
    // instead of the window's own layout; the next update after a change regenerates both.
    void setAnchored(bool anchored) { anchored_ = anchored; }
    bool anchored() const { return anchored_; }

    // Creates the GL objects on first use, regenerates what the focus requires (everything when
    // force), rebuilds both storeys when anything was regenerated and advances the cars. A storey
    // only swapped between the two slots keeps its recorded parts (unless force): its shapes and
    // cars are made anew as for a rebuilt one, but its geometry is not recorded again.
    // Needs the GL context current (through the compiler). Returns true when it rebuilt.
    bool update(bool force, const CacheFocus& focus);
    // Replays the upper storey (only while the storey position is fractional), then the lower one.
    void draw();
    // nodeHeight of the lower grid's cell under a world point (owner not followed); 1.0 outside the 30 x 30 array.
    float cellHeightAt(float x, float y) const;
    // Advances the cars of each ready built storey (lower, then upper) to timeMs (running time, ms).
    void updateEntities(std::int64_t timeMs);

    // Normalises the focus's window sizes, snaps the focus and classifies the change against
    // `mapping`, which it replaces unless Unchanged. Part of update; public for tests.
    WindowChange computeWindow(const CacheFocus& focus);
    // computeWindow, then the swaps and fills it requires (everything when force). False: nothing done.
    bool regenerate(bool force, const CacheFocus& focus);

    LevelGrid& lowerGrid() { return *lowerGrid_; }  // storey floor(p)
    LevelGrid& upperGrid() { return *upperGrid_; }  // storey floor(p) + 1, in use while p is fractional
    const LevelGrid& lowerGrid() const { return *lowerGrid_; }
    const LevelGrid& upperGrid() const { return *upperGrid_; }
    BuiltStorey& lowerBuilt() { return *lowerBuilt_; }  // what was built from lowerGrid
    BuiltStorey& upperBuilt() { return *upperBuilt_; }  // what was built from upperGrid
    const BuiltStorey& lowerBuilt() const { return *lowerBuilt_; }
    const BuiltStorey& upperBuilt() const { return *upperBuilt_; }
    const GridMapping& mapping() const { return mapping_; }  // window and storey of the last generation
    unsigned lowerParts() const { return lowerParts_; }      // first name of the parts recorded from lowerGrid
    unsigned upperParts() const { return upperParts_; }      // first name of the parts recorded from upperGrid
    const GlResources& resources() const { return resources_; }
    GlResources& resources() { return resources_; }  // the World adds its marker texture here
    std::int64_t lastEntityTime() const { return entityTime_; }
    // How many times update has rebuilt the storeys: whatever is derived from the storeys shown
    // (the reachability overlay) compares it to know it is out of date.
    std::uint64_t rebuilds() const { return rebuilds_; }

private:
    // Which storey and window a grid was last filled for, so a grid kept by a storey move that
    // no longer matches (a jump of several storeys, or a scroll at the same moment) is refilled.
    struct Content {
        bool filled = false;
        int storey = 0;
        float minX = 0.0f;
        float minY = 0.0f;
        int cellsX = 0;
        int cellsY = 0;
        bool recorded = false;  // the grid's parts hold this content's geometry
        bool anchored = false;  // cut from the anchored layout, with its neighbour facts
    };

    void swapGrids();
    // A grid and its built storey are cleared together: nothing built from an old layout survives it.
    void fill(LevelGrid& grid, BuiltStorey& built, Content& content, int storey);
    void clearGrid(LevelGrid& grid, BuiltStorey& built, Content& content);
    bool holds(const Content& content, int storey) const;

    std::unique_ptr<StoreyCompiler> compiler_;
    std::unique_ptr<LevelGrid> lowerGrid_;
    std::unique_ptr<LevelGrid> upperGrid_;
    std::unique_ptr<BuiltStorey> lowerBuilt_;
    std::unique_ptr<BuiltStorey> upperBuilt_;
    std::unique_ptr<NeighbourFactsTable> lowerFacts_;  // an anchored grid's neighbour facts
    std::unique_ptr<NeighbourFactsTable> upperFacts_;
    bool anchored_ = false;
    Content lowerContent_;
    Content upperContent_;
    unsigned lowerParts_ = 0;
    unsigned upperParts_ = 0;
    GlResources resources_;
    GridMapping mapping_;
    const LayerManager* layers_ = nullptr;
    VehicleObservers* observers_ = nullptr;
    std::int64_t entityTime_ = 0;  // running time the cars were last advanced to
    std::uint64_t rebuilds_ = 0;
};

}  // namespace towerloom
