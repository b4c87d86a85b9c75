// ViewRect: a view's size in pixels and the rectangle of layer space it shows.
// Sample (i, j) lies at (originX + i / samplesX * extentX, originY + j / samplesY * extentY).
#pragma once

namespace towerloom {

struct ViewRect {
    int width = 0;  // pixels
    int height = 0;
    float originX = 0.0f;  // layer-space x of the lower-left corner; -2.5 after setSize
    float originY = 0.0f;
    int samplesX = 0;  // samples across (divisor of the column index); == width after setSize
    int samplesY = 0;
    float extentX = 0.0f;  // span in layer units; 5.0 after setSize
    float extentY = 0.0f;

    // Stores the size; samples = size; origin (-2.5, -2.5), extents 5: layer space -2.5..2.5 at one sample per pixel.
    void setSize(int w, int h) {
        width = w;
        height = h;
        samplesX = w;
        samplesY = h;
        originX = originY = -2.5f;
        extentX = extentY = 5.0f;
    }
};

}  // namespace towerloom
