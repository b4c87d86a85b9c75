// CountingSink: a geometry sink that only counts what it is given (tests and benchmarks).
#pragma once

#include "entities/GeometrySink.h"

namespace towerloom {

class CountingSink : public GeometrySink {
public:
    void quadGrid(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3, int nU,
                  int nV) override {
        ++quads;
        quadCells += (nU < 1 ? 1 : nU) * static_cast<long>(nV < 1 ? 1 : nV);
    }
    void triangle(const Vector3d&, const Vector3d&, const Vector3d&, const Vector3d&) override { ++triangles; }
    void solidCube(float) override { ++cubes; }
    void solidCylinder(float, float, int, int) override { ++cylinders; }
    void solidCone(float, float, int, int) override { ++cones; }

    long quads = 0;      // quadGrid calls
    long quadCells = 0;  // sum of nU * nV over those calls (each at least 1)
    long triangles = 0;
    long cubes = 0;
    long cylinders = 0;
    long cones = 0;

protected:
    void onPush() override { ++pushes; }
    void onPop() override { ++pops; }

public:
    long pushes = 0;  // accepted pushes and pops: equal after balanced drawing
    long pops = 0;
};

}  // namespace towerloom
