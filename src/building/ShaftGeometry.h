// Shaft geometry: a Shaft cell becomes an elevator shaft (a central pole, four guide rails, a
// kerb and floor ring around the opening, walls with doors towards its neighbours) and, in the
// record pass, one car on each rail. Built in the shaft frame, where the square [-0.5, 0.5]^2 is
// the whole feature and heights are world units above the storey floor.
#pragma once

#include <array>
#include <memory>

#include "entities/Vector3d.h"

namespace towerloom {

class GeometrySink;
class Vehicle;
class VehicleObservers;
struct GridCell;
struct NeighbourFacts;

constexpr int kCarsPerShaft = 4;  // one per guide rail
// A shaft's car body: three times the car unit (0.10111111, 0.10111111, 0.16666667), the product
// taken in double; the same whatever the shaft's size.
constexpr Vector3d kShaftCarSize{0.30333334f, 0.30333334f, 0.5f};

// The cars a shaft made in the record pass, in side order; the caller takes them over.
struct ShaftCars {
    std::array<std::unique_ptr<Vehicle>, kCarsPerShaft> cars;
    int count = 0;
};

// The geometry of a Shaft cell for one pass (part 0 the pole, 1 the rails, 2 the frame; kRecordPass, the
// record pass, which records the frame's walls, kerbs and notches at full height, each wall with a
// back face, and makes the four cars at the storey floor). observers: handed to every new car.
ShaftCars shaftMesh(GeometrySink& sink, const GridCell& cell, const NeighbourFacts& facts, int part,
                    VehicleObservers* observers);

}  // namespace towerloom
