#include "building/NodeGeometry.h"

#include "building/CellPieces.h"
#include "entities/GeometrySink.h"
#include "layers/LevelGrid.h"

namespace towerloom {

namespace {

constexpr float kSqrt2 = 1.41421356f;
constexpr float kCornerDistance = 0.2474874f;  // 0.175 * sqrt 2: the core's corner from the centre

// A box in the node frame: x and y within the cell square [-0.5, 0.5], heights as fractions
// of the node height (0 the storey floor, 1 the node's top).
struct Box {
    float x0, x1, y0, y1;
    float f0 = 0.0f;
    float f1 = 1.0f;
};

// The box turned by -90 degrees about z `turns` times: side s of the original becomes side s + turns.
Box turned(Box box, int turns) {
    for (int t = 0; t < turns; ++t) box = {box.y0, box.y1, -box.x1, -box.x0, box.f0, box.f1};
    return box;
}

enum class Face { Ceiling, Floor, Side };

// Draws one face of a box: the unit cube mapped onto the box, then its ceiling, floor or side d.
void boxFace(GeometrySink& sink, int part, const Box& box, Face face, int d = 0) {
    if (face == Face::Side && part != 0 && part != kRecordPass) return;  // walls: part 0 and the record pass
    sink.push();
    sink.translate((box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f, (box.f0 + box.f1) * 0.5f - 0.5f);
    sink.scale(box.x1 - box.x0, box.y1 - box.y0, box.f1 - box.f0);
    switch (face) {
        case Face::Ceiling: ceilingFace(sink); break;
        case Face::Floor: floorFace(sink); break;
        case Face::Side: sideFace(sink, d, part); break;
    }
    sink.pop();
}

// Ceiling in part 1, floor in part 2; neither is ever recorded. A node of height 0 has its
// ceiling where its floor is: only the floor, the face seen from above, is drawn, so the two
// never fight over the same pixels.
void boxLids(GeometrySink& sink, int part, const Box& box, float nodeHeight) {
    if (part == 1 && nodeHeight != 0.0f) boxFace(sink, part, box, Face::Ceiling);
    if (part == 2) boxFace(sink, part, box, Face::Floor);
}

void room(GeometrySink& sink, unsigned acceptingLinks, unsigned linkingBack, int part,
          const std::array<float, 4>& neighbourHeights, float h) {
    const Box whole{-0.5f, 0.5f, -0.5f, 0.5f};
    boxLids(sink, part, whole, h);
    for (int d = 0; d < 4; ++d) {
        if (!hasLink(acceptingLinks, d)) {
            boxFace(sink, part, whole, Face::Side, d);
            continue;
        }
        const bool lower = neighbourHeights[d] < h;  // the neighbour is lower: a lintel fills the wall above it
        if (hasLink(linkingBack, d)) {
            // Door jambs either side of a 0.35-wide opening, as high as the lower of the two nodes.
            const float top = lower ? neighbourHeights[d] / h : 1.0f;
            const bool alongX = d % 2 == 0;
            for (const float sign : {1.0f, -1.0f}) {
                const float lo = sign > 0 ? kCoreHalf : -0.5f;
                const float hi = sign > 0 ? 0.5f : -kCoreHalf;
                const Box jamb = alongX ? Box{lo, hi, -0.5f, 0.5f, 0.0f, top} : Box{-0.5f, 0.5f, lo, hi, 0.0f, top};
                boxFace(sink, part, jamb, Face::Side, d);
            }
        }
        if (lower) boxFace(sink, part, Box{-0.5f, 0.5f, -0.5f, 0.5f, neighbourHeights[d] / h, 1.0f}, Face::Side, d);
    }
}

// The diagonal wall and the floor and ceiling triangles of bevelled corner q.
void chamfer(GeometrySink& sink, int part, int q, int level) {
    const float b = static_cast<float>(level) * kChamferStep;
    const float towardsCorner = 45.0f - 90.0f * static_cast<float>(q);
    if (part == 0 || part == kRecordPass) {
        const ChamferWall wall = chamferWall(level);
        sink.push();
        sink.rotate(towardsCorner, 0.0f, 0.0f, 1.0f);
        sink.translate(wall.distance, 0.0f, 0.0f);
        sink.scale(1.0f, wall.length, 1.0f);
        sink.rotate(-90.0f, 0.0f, 1.0f, 0.0f);  // stand the square upright, facing -x (the core)
        sink.rotate(180.0f, 1.0f, 0.0f, 0.0f);
        emitQuad(sink, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}, 2, 2);
        sink.pop();
    }
    if (part != 1 && part != 2) return;
    sink.push();
    sink.rotate(towardsCorner, 0.0f, 0.0f, 1.0f);
    sink.translate(kCornerDistance, 0.0f, 0.0f);
    sink.rotate(part == 1 ? 180.0f : 360.0f, 1.0f, 0.0f, 0.0f);  // ceiling at the top facing down
    sink.translate(0.0f, 0.0f, -0.5f);
    sink.scale(b / kSqrt2, b * kSqrt2, 1.0f);
    sink.rotate(180.0f, 1.0f, 0.0f, 0.0f);
    sink.triangle({0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 0.0f}, {1.0f, -0.5f, 0.0f}, {0.0f, 0.0f, -1.0f});
    sink.pop();
}

void junction(GeometrySink& sink, unsigned links, float bevel, unsigned acceptingLinks, int part,
              const std::array<float, 4>& neighbourHeights, float h) {
    std::array<int, 4> level{};  // bevel level of each corner that is actually cut
    for (int q = 0; q < 4; ++q) {
        if (hasLink(links, q) && hasLink(links, (q + 1) % 4)) level[q] = bevelLevel(bevel, q);
    }

    const Box core{-kCoreHalf, kCoreHalf, -kCoreHalf, kCoreHalf};
    boxLids(sink, part, core, h);
    for (int d = 0; d < 4; ++d) {
        if (!hasLink(links, d)) boxFace(sink, part, core, Face::Side, d);
    }

    for (int d = 0; d < 4; ++d) {
        if (!hasLink(links, d)) continue;
        // Arm d drawn as the arm towards +y turned into place.
        const Box arm = turned(Box{-kCoreHalf, kCoreHalf, kCoreHalf, 0.5f}, d);
        boxLids(sink, part, arm, h);
        // Side walls: towards side d + 1 (local +x, corner d) and side d - 1 (local -x, corner d - 1);
        // a bevelled corner leaves the first chamfer depth of the wall to the diagonal.
        for (const int localSide : {1, 3}) {
            const int corner = localSide == 1 ? d : (d + 3) % 4;
            const float start = kCoreHalf + static_cast<float>(level[corner]) * kChamferStep;
            const Box wall = turned(Box{-kCoreHalf, kCoreHalf, start, 0.5f}, d);
            boxFace(sink, part, wall, Face::Side, (localSide + d) % 4);
        }
        if (!hasLink(acceptingLinks, d)) {
            boxFace(sink, part, arm, Face::Side, d);
        } else if (neighbourHeights[d] < h) {
            Box lintel = arm;
            lintel.f0 = neighbourHeights[d] / h;
            boxFace(sink, part, lintel, Face::Side, d);
        }
    }

    for (int q = 0; q < 4; ++q) {
        if (level[q] != 0) chamfer(sink, part, q, level[q]);
    }
}

}  // namespace

int bevelLevel(float bevel, int q) {
    const int byte = static_cast<int>(bevel * 255.0f);
    return (byte >> (2 * q)) & 3;
}

ChamferWall chamferWall(int level) {
    const float b = static_cast<float>(level) * kChamferStep;
    const Vector3d p{kCoreHalf, kCoreHalf + b, 0.0f};
    const Vector3d q{kCoreHalf + b, kCoreHalf, 0.0f};
    return {length(subtract(q, p)), length(scale(add(p, q), 0.5f))};
}

float clampedBevel(float bevel) {
    // NaN and negative bevels count as 0 (and must not reach the integer conversion).
    if (!(bevel >= 0.0f)) return 0.0f;
    return bevel > 1.0f ? 1.0f : bevel;
}

void nodeMesh(GeometrySink& sink, const GridCell& cell, unsigned acceptingLinks, unsigned linkingBack, int part,
              const std::array<float, 4>& neighbourHeights) {
    const float h = cell.nodeHeight();
    // A node of height 0 (every Boxes node) is flat: only its floor has extent, so the walls, the
    // ceiling and the record pass make nothing. Its floor is drawn under a height scale of 1, not
    // 0: a zero scale leaves the model-view matrix without an inverse, GL then has no normal
    // matrix for its lighting, and the floor's shade would follow the direction of the camera
    // instead of the lights (brown from one side, near-black from the other).
    if (h == 0.0f && part != 2) return;
    sink.push();
    sink.scale(1.0f, 1.0f, h == 0.0f ? 1.0f : h);
    sink.translate(cell.centerX, cell.centerY, 0.5f);
    if (cell.links == 0) {
        room(sink, acceptingLinks, linkingBack, part, neighbourHeights, h);
    } else {
        junction(sink, cell.links, clampedBevel(cell.bevel()), acceptingLinks, part, neighbourHeights, h);
    }
    sink.pop();
}

}  // namespace towerloom
