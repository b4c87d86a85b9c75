// Generator: a base layer, which places the features of one storey into a layout (a window's
// LevelGrid or a RegionLayout).
#pragma once

#include "layers/GeneratorBase.h"

namespace towerloom {

class FeatureGrid;
struct GridMapping;

class Generator : public GeneratorBase {
public:
    using GeneratorBase::GeneratorBase;

    // Places this layer's features for one storey (a whole number held in a float). Pure in its
    // inputs: the same variables, mapping and storey always give the same features.
    virtual void generate(FeatureGrid& grid, const GridMapping& mapping, float storey) const = 0;
    // Drawing parts (each drawn with its own texture) this layer's geometry uses.
    virtual int partCount() const = 0;
};

}  // namespace towerloom
