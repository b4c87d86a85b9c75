// ExportMesh: geometry on its way out of the program, independent of any file format. Positions
// and normals are in the program's world frame (units of cells, z up); the writers convert.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace towerloom {

struct ExportMaterial {
    std::string name;
    std::array<float, 3> colour{};  // linear 0..1 of the program's 8-bit texel colour
};

// Triangles of one material. Three indices per triangle, counter-clockwise seen from the front.
struct ExportPrimitive {
    int material = 0;              // index into ExportScene::materials
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<float> normals;    // unit x, y, z per vertex
    std::vector<std::uint32_t> indices;

    std::size_t vertexCount() const { return positions.size() / 3; }
    std::size_t triangleCount() const { return indices.size() / 3; }
    // Appends one triangle with a shared normal.
    void addTriangle(const std::array<float, 3>& a, const std::array<float, 3>& b, const std::array<float, 3>& c,
                     const std::array<float, 3>& normal);
};

// What a node is: the writers name and encode each kind for what an engine makes of it.
enum class ExportRole {
    Structure,  // a storey's (or a piece's) drawn geometry
    Cars,       // the elevator cars
    Collision,  // every recorded collision shape
    Navmesh,    // the navigation mesh's polygons
};

// The cells a node was built from (a window or a region piece of one storey).
struct ExportCells {
    int storey = 0;
    int x0 = 0, y0 = 0;  // lower corner cell, inclusive
    int x1 = 0, y1 = 0;  // upper corner cell, exclusive
};

// What stands on each of a node's cells, one character per cell, row by row from (x0, y0) along
// x: kinds "N" node, "B" block, "S" shaft, "+" covered by a larger feature, "." empty; links one
// hexadecimal digit (bits 1 towards +y, 2 +x, 4 -y, 8 -x); layers the base layer's place in the
// layer list (0 first), "." for none. The markers a game places its own props and spawn points by.
struct ExportCellTable {
    std::string kinds, links, layers;
};

// Where one repeated part's triangles lie in a node's primitive: vertices [firstVertex,
// firstVertex + vertexCount) and indices [firstIndex, firstIndex + indexCount), which refer to
// those vertices only.
struct ExportSpan {
    int primitive = 0;  // index into ExportNode::primitives
    std::uint32_t firstVertex = 0, vertexCount = 0;
    std::uint32_t firstIndex = 0, indexCount = 0;
};

// A part of a node that other nodes' parts may repeat (a shaft's block). Its triangles stay in
// the node's primitives, in the program's frame like the rest; the spans say which they are, so a
// writer can store a part once for every place that shows the same triangles moved.
struct ExportRepeat {
    std::string name;               // unique in the scene: "storey 3 shaft 6,-3"
    std::array<float, 3> origin{};  // the point it is built around, in the program's frame
    std::vector<ExportSpan> spans;
};

// A named group of primitives ("storey 3", "cars", "collision"); empty primitives are dropped on write.
struct ExportNode {
    ExportNode() = default;
    ExportNode(std::string nodeName, std::vector<ExportPrimitive> nodePrimitives,
               ExportRole nodeRole = ExportRole::Structure)
        : name(std::move(nodeName)), primitives(std::move(nodePrimitives)), role(nodeRole) {}

    std::string name;
    std::vector<ExportPrimitive> primitives;
    ExportRole role = ExportRole::Structure;
    bool hasCells = false;  // `cells` says where the node stands
    ExportCells cells;
    ExportCellTable cellTable;          // for a node with cells
    std::vector<ExportRepeat> repeats;  // parts of the primitives that may repeat elsewhere

    // The primitive of `material`, created at the end when there is none yet.
    ExportPrimitive& primitiveFor(int material);
    std::size_t triangleCount() const;
};

// One elevator car as it stands at rest at its home floor; the ride moves it up and down from there.
struct ExportCar {
    std::string name;             // unique in the scene: "car storey 3 shaft 6,-3 side 1"
    std::array<float, 3> home{};  // its floor's centre at rest, in the program's frame
    float angleDeg = 0.0f;        // turn of the body about z (its open side faces +x turned so)
    int storey = 0;               // the storey whose shaft made it
    int shaftX = 0, shaftY = 0;   // the shaft's centre cell
    int side = 0;                 // the shaft side of its rail (0 +y, 1 +x, 2 -y, 3 -x)
};

// The ride every car makes, the same for all: `offsets[k]` metres above its home floor at
// `times[k]` seconds of the running time, over one period (the first at 0, the last at the period).
struct ExportRide {
    float periodSeconds = 0.0f;
    float restFrom = 0.0f, restTo = 0.0f;  // seconds of the period in which the car stands at its floor
    std::vector<float> times, offsets;
};

struct ExportScene {
    std::vector<ExportMaterial> materials;
    std::vector<ExportNode> nodes;
    // The cars one by one (when asked for), their body once in its own frame (floor centre at the
    // origin, turned by 0) and their ride. The "cars" node holds the same cars merged, as they stand
    // at the request's time, for formats without nodes of their own or animation.
    std::vector<ExportCar> cars;
    ExportNode carBody{"car", {}, ExportRole::Cars};
    ExportRide ride;

    std::size_t triangleCount() const;
};

}  // namespace towerloom
