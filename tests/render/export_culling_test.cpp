// An exported glTF drawn by a renderer that honours each material's doubleSided flag (back faces
// culled for single-sided materials, as engines do) looks as the program draws it, which culls
// no face. Without the flag the downward-facing faces (the cars' floors) would vanish from above.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <tiny_gltf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include "render/OffscreenContext.h"

namespace towerloom {
namespace {

namespace fs = std::filesystem;

// The triangles of one primitive, corners in order, and how the file says to draw it.
struct Part {
    std::vector<float> corners;  // x, y, z per corner, three corners per triangle
    float colour[3];
    bool doubleSided;
};

// The value of `accessor`'s element k, component c, as a number (floats and unsigned indices).
double element(const tinygltf::Model& model, const tinygltf::Accessor& accessor, size_t k, int c) {
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(accessor.bufferView)];
    const unsigned char* data =
        model.buffers[static_cast<size_t>(view.buffer)].data.data() + view.byteOffset + accessor.byteOffset;
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(accessor.componentType));
    const int count = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type));
    const size_t stride = view.byteStride != 0 ? view.byteStride : static_cast<size_t>(size * count);
    const unsigned char* at = data + k * stride + static_cast<size_t>(c * size);
    switch (accessor.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float v;
            std::memcpy(&v, at, 4);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t v;
            std::memcpy(&v, at, 4);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, at, 2);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {  // quantised positions
            int16_t v;
            std::memcpy(&v, at, 2);
            return v;
        }
        default: return *at;
    }
}

// Node `index` and those beneath it, under the placement (scale, then translation) of its parents:
// the writer places nodes by translation and scale only.
void readNode(const tinygltf::Model& model, int index, const double (&scale)[3], const double (&offset)[3],
              std::vector<Part>& parts) {
    const tinygltf::Node& node = model.nodes[static_cast<size_t>(index)];
    double s[3], t[3];
    for (int c = 0; c < 3; ++c) {
        const double own = node.scale.empty() ? 1.0 : node.scale[static_cast<size_t>(c)];
        const double move = node.translation.empty() ? 0.0 : node.translation[static_cast<size_t>(c)];
        s[c] = scale[c] * own;
        t[c] = offset[c] + scale[c] * move;
    }
    if (node.mesh >= 0) {
        for (const tinygltf::Primitive& primitive : model.meshes[static_cast<size_t>(node.mesh)].primitives) {
            const tinygltf::Material& material = model.materials[static_cast<size_t>(primitive.material)];
            Part part{{}, {}, material.doubleSided};
            for (int c = 0; c < 3; ++c)
                part.colour[c] = static_cast<float>(material.pbrMetallicRoughness.baseColorFactor[c]);
            const tinygltf::Accessor& positions =
                model.accessors[static_cast<size_t>(primitive.attributes.at("POSITION"))];
            const tinygltf::Accessor& indices = model.accessors[static_cast<size_t>(primitive.indices)];
            for (size_t k = 0; k < indices.count; ++k) {
                const size_t corner = static_cast<size_t>(element(model, indices, k, 0));
                for (int c = 0; c < 3; ++c)
                    part.corners.push_back(static_cast<float>(t[c] + s[c] * element(model, positions, corner, c)));
            }
            parts.push_back(std::move(part));
        }
    }
    for (const int child : node.children) readNode(model, child, s, t, parts);
}

std::vector<Part> readParts(const tinygltf::Model& model) {
    std::vector<Part> parts;
    for (const int root : model.scenes.at(0).nodes) readNode(model, root, {1, 1, 1}, {0, 0, 0}, parts);
    return parts;
}

// None stands for the program's own drawing, AsTheFileSays for an engine that obeys the flag, and
// EveryBackFace for the control that shows culling matters in this view.
enum class Culling { None, AsTheFileSays, EveryBackFace };

// The parts from straight above, orthographic over their whole extent, flat colours.
std::vector<unsigned char> drawFromAbove(OffscreenContext& context, const std::vector<Part>& parts, Culling culling) {
    // Starting from the largest float and its negative lets the first corner replace both bounds;
    // k % 3 picks the axis.
    float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
    float hi[3] = {-lo[0], -lo[1], -lo[2]};
    for (const Part& part : parts)
        for (size_t k = 0; k < part.corners.size(); ++k) {
            lo[k % 3] = std::min(lo[k % 3], part.corners[k]);
            hi[k % 3] = std::max(hi[k % 3], part.corners[k]);
        }
    glViewport(0, 0, context.width(), context.height());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Counter-clockwise fronts are the glTF convention; the other setting would cull the faces
    // that point at the viewer.
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const float halfX = (hi[0] - lo[0]) / 2 + 1, halfZ = (hi[2] - lo[2]) / 2 + 1;
    // The eye sits 1 above the highest corner. With heights from 0 to 8 it is at 9, the corners
    // lie 1 to 9 away, and the range 0.5 to 10 holds them all without clipping.
    glOrtho(-halfX, halfX, -halfZ, halfZ, 0.5, hi[1] - lo[1] + 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float cx = (hi[0] + lo[0]) / 2, cz = (hi[2] + lo[2]) / 2;
    // The up vector must not be parallel to the line of sight, which runs along y, so -z serves as
    // up.
    gluLookAt(cx, hi[1] + 1, cz, cx, lo[1], cz, 0, 0, -1);  // y up in the file: look down it
    for (const Part& part : parts) {
        const bool cull = culling == Culling::EveryBackFace || (culling == Culling::AsTheFileSays && !part.doubleSided);
        if (cull)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        glColor3fv(part.colour);
        glBegin(GL_TRIANGLES);
        for (size_t k = 0; k < part.corners.size(); k += 3) glVertex3fv(&part.corners[k]);
        glEnd();
    }
    glFinish();
    return context.readPixels();
}

TEST(ExportedFile, DrawnHonouringDoubleSidedLooksAsTheProgramDrawsIt) {
    // Three steps up from this source file: tests/render, tests, then the project root that holds
    // "scenes".
    const fs::path source = fs::path(__FILE__).parent_path().parent_path().parent_path();
    // The process id in the name keeps test runs at the same time from overwriting each other's
    // file.
    const fs::path out = fs::temp_directory_path() / ("towerloom-culling-" + std::to_string(::getpid()) + ".glb");
    const std::string command = std::string(TOWERLOOM_CLI) + " export '" +
                                (source / "scenes" / "shaft_tower.xml").string() +
                                "' --storeys 0..1 --size 8 --cars --out '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    ASSERT_TRUE(loader.LoadBinaryFromFile(&model, &err, &warn, out.string())) << err;
    fs::remove(out);
    const std::vector<Part> parts = readParts(model);
    ASSERT_FALSE(parts.empty());

    OffscreenContext context(160, 160);
    ASSERT_TRUE(context.ok()) << context.error();
    const std::vector<unsigned char> program = drawFromAbove(context, parts, Culling::None);
    const std::vector<unsigned char> engine = drawFromAbove(context, parts, Culling::AsTheFileSays);
    const std::vector<unsigned char> singleSided = drawFromAbove(context, parts, Culling::EveryBackFace);
    // A pixel counts once however many of its three channels differ, as the combined comparison
    // adds 0 or 1.
    const auto differingPixels = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        size_t count = 0;
        for (size_t k = 0; k < a.size(); k += 3) count += a[k] != b[k] || a[k + 1] != b[k + 1] || a[k + 2] != b[k + 2];
        return count;
    };
    const std::vector<unsigned char> black(program.size(), 0);
    // The background is cleared to black, so pixels that differ from black are covered. Of the 160
    // * 160 = 25600 pixels more than 6400 must be, or the next comparison could pass on a nearly
    // empty picture.
    EXPECT_GT(differingPixels(program, black), program.size() / 3 / 4) << "the storeys cover little of the picture";
    // Demanding no difference at all is reasonable because both pictures come from the same
    // context, with the same parts in the same order; culling is all that changes.
    EXPECT_EQ(differingPixels(engine, program), 0u)
        << "an engine honouring doubleSided draws other pixels than the program";
    // The check has teeth: culling every back face loses faces the program shows from above.
    EXPECT_GT(differingPixels(singleSided, program), 0u);
}

}  // namespace
}  // namespace towerloom
