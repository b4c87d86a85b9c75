// Factories that create a layer from its type id and prepare it (variables declared).
#pragma once

#include <memory>

#include "layers/Generator.h"
#include "layers/SubGenerator.h"

namespace towerloom {

// Noise (0), Squares (1) or Circles (2); null for any other type, consuming no layer id. parent stays null.
std::unique_ptr<SubGenerator> createInputLayer(int type);
// Boxes (3), JunctionBoxes (4), JunctionTester (5) or ElevatorShaft (6); null otherwise, consuming no id.
std::unique_ptr<Generator> createBaseLayer(int type);

}  // namespace towerloom
