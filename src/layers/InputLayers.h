// The three input layers: noise, a grid of squares, a grid of circles.
#pragma once

#include "layers/SubGenerator.h"

namespace towerloom {

// name, min, max, default, threshold, meaning
inline constexpr VariableSpec kNoiseVariables[] = {
    {"Cutoff", -1.0f, 1.0f, 0.5f, 0.0f,
     "Noise below this level counts as black; the rest is stretched to the grey range."},
};

// (noise4(x, y, z, 0) + 1) / 2 above a "Cutoff", stretched back to 0..1.
class NoiseSlice : public SubGenerator {
public:
    NoiseSlice() : SubGenerator(kTypeNoise) {}
    VariableTable variableTable() const override { return kNoiseVariables; }
    float sample(float x, float y, float z) const override;  // in [0, 1]; 0 for non-finite points
    void sampleRow(const float* x, float y, float z, float* out, int count) const override;  // batch noise
    // With a constant cutoff the whole row, transform to byte, in the noise's own vectors.
    void previewRow(const float* x, float y, unsigned char* out, int count) const override;
};

inline constexpr VariableSpec kSquaresVariables[] = {
    {"Width", 0.01f, 0.99f, 0.2f, 0.0f, "How much of each square of the pattern is white."},
};

// One centred square of side "Width" per unit cell; 1 inside, else 0.
class SquareOverlay : public SubGenerator {
public:
    SquareOverlay() : SubGenerator(kTypeSquares) {}
    VariableTable variableTable() const override { return kSquaresVariables; }
    float sample(float x, float y, float z) const override;                                  // z unused
    void sampleRow(const float* x, float y, float z, float* out, int count) const override;  // fed sizes a row at once
};

inline constexpr VariableSpec kCirclesVariables[] = {
    {"Radius", 0.01f, 0.49f, 0.2f, 0.0f, "The radius of each circle of the pattern."},
};

// One centred circle of "Radius" per unit cell; 1 inside, else 0.
class Circles : public SubGenerator {
public:
    Circles() : SubGenerator(kTypeCircles) {}
    VariableTable variableTable() const override { return kCirclesVariables; }
    float sample(float x, float y, float z) const override;                                  // z unused
    void sampleRow(const float* x, float y, float z, float* out, int count) const override;  // fed sizes a row at once
};

}  // namespace towerloom
