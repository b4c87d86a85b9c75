// MatrixStack: a model-view matrix stack that follows OpenGL's fixed-function rules exactly:
// column-major float[16] (element (row r, column c) at [c * 4 + r]), every operation multiplies
// the current matrix on the right, rotations in degrees about a normalised axis.
#pragma once

#include <array>

namespace towerloom {

class MatrixStack {
public:
    static constexpr int kMaxDepth = 32;  // matrices the stack can hold, the current one included

    MatrixStack();  // one identity matrix

    void loadIdentity();                        // current = identity
    void translate(float x, float y, float z);  // current = current * T (glTranslatef)
    void rotate(float angleDeg, float x, float y,
                float z);                   // current = current * R (glRotatef); a zero axis does nothing
    void scale(float x, float y, float z);  // current = current * S (glScalef)
    void multiply(const float m[16]);       // current = current * m (column-major)
    bool push();  // duplicates the current matrix; false (nothing changes) when kMaxDepth are held
    bool pop();   // drops the current matrix; false (nothing changes) when it is the last one

    const float* top() const { return stack_[depth_].data(); }  // current matrix, 16 floats column-major
    int depth() const { return depth_ + 1; }                    // 1 .. kMaxDepth

private:
    std::array<std::array<float, 16>, kMaxDepth> stack_;
    int depth_ = 0;  // index of the current matrix
};

}  // namespace towerloom
