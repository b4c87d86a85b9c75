// The three input layers: noise, a grid of squares, a grid of circles.
#pragma once

#include "layers/SubGenerator.h"

namespace towerloom {

// (noise4(x, y, z, 0) + 1) / 2 above a "Cutoff" (-1..1, default 0.5), stretched back to 0..1.
class NoiseSlice : public SubGenerator {
public:
    NoiseSlice() : SubGenerator(kTypeNoise) {}
    void declareVariables() override;
    float sample(float x, float y, float z) const override;  // in [0, 1]; 0 for non-finite points
    void sampleRow(const float* x, float y, float z, float* out, int count) const override;  // batch noise
};

// One centred square of side "Width" (0.01..0.99, default 0.2) per unit cell; 1 inside, else 0.
class SquareOverlay : public SubGenerator {
public:
    SquareOverlay() : SubGenerator(kTypeSquares) {}
    void declareVariables() override;
    float sample(float x, float y, float z) const override;  // z unused
    void sampleRow(const float* x, float y, float z, float* out, int count) const override;  // fed sizes a row at once
};

// One centred circle of "Radius" (0.01..0.49, default 0.2) per unit cell; 1 inside, else 0.
class Circles : public SubGenerator {
public:
    Circles() : SubGenerator(kTypeCircles) {}
    void declareVariables() override;
    float sample(float x, float y, float z) const override;  // z unused
    void sampleRow(const float* x, float y, float z, float* out, int count) const override;  // fed sizes a row at once
};

}  // namespace towerloom
