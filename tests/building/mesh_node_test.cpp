// Rooms and junctions: which walls, jambs and lintels a node gets from its neighbours, the
// bevelled corners of junctions and the bevel's bookkeeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "building/NodeGeometry.h"
#include "mesh_fixtures.h"

namespace towerloom::testing {
namespace {

// A node at the origin with height 2, recorded at the identity.
struct NodeCase {
    GridCell cell;
    ShapeStore shapes;  // what the last record() recorded
    NodeCase(float height, unsigned links = 0, float bevel = 0.0f) {
        cell.kind = kNode;
        cell.nodeHeight() = height;
        cell.links = links;
        cell.bevel() = bevel;
    }
    std::vector<CollisionShape> record(unsigned A, unsigned B, std::array<float, 4> nh) {
        CellRecorder rec;
        nodeMesh(rec.recorder, cell, A, B, kRecordPass, nh);
        shapes = rec.shapes;
        return shapesOf(shapes);
    }
    CountingSink draw(int part, unsigned A, unsigned B, std::array<float, 4> nh) {
        CountingSink sink;
        nodeMesh(sink, cell, A, B, part, nh);
        return sink;
    }
};

// Shapes of the wall on side +y (y = 0.5, facing -y).
std::vector<CollisionShape> onPlusY(const std::vector<CollisionShape>& shapes) {
    std::vector<CollisionShape> out;
    for (const CollisionShape& s : shapes)
        if (std::fabs(s.boundsCentre.y - 0.5f) < 1e-5f && s.normal.y < -0.99f) out.push_back(s);
    return out;
}

float width(const CollisionShape& s) {
    float lo = s.corners[0].x, hi = s.corners[0].x;
    for (const Vector3d& c : s.corners) lo = std::min(lo, c.x), hi = std::max(hi, c.x);
    return hi - lo;
}

TEST(RoomWalls, ALoneRoomIsAClosedBox) {
    NodeCase room(2.0f);
    EXPECT_EQ(room.record(0, 0, {}).size(), 4u);
    EXPECT_EQ(room.draw(0, 0, 0, {}).quads, 4);
    EXPECT_EQ(room.draw(1, 0, 0, {}).quads, 1);
    EXPECT_EQ(room.draw(2, 0, 0, {}).quads, 1);
}

TEST(RoomWalls, ARoomOfHeightZeroHasOneFaceWhereItsFloorAndCeilingMeet) {
    // A Boxes node has no height: its ceiling would lie on its floor and flicker against it.
    const struct {
        float height;
        long ceilings, floors, walls;
        size_t shapes;
    } cases[] = {{0.0f, 0, 1, 0, 0u}, {0.3f, 1, 1, 4, 4u}, {2.0f, 1, 1, 4, 4u}};
    for (const auto& c : cases) {
        NodeCase room(c.height);
        EXPECT_EQ(room.draw(1, 0, 0, {}).quads, c.ceilings) << c.height;
        EXPECT_EQ(room.draw(2, 0, 0, {}).quads, c.floors) << c.height;
        EXPECT_EQ(room.draw(0, 0, 0, {}).quads, c.walls) << c.height;
        EXPECT_EQ(room.record(0, 0, {}).size(), c.shapes) << c.height;
    }
}

// Every face a node draws, with the determinant of the matrix it is drawn under and the height
// of its first corner in the node's frame.
class FaceMatrixSink : public GeometrySink {
public:
    void quadGrid(const Vector3d& c0, const Vector3d&, const Vector3d&, const Vector3d&, int, int) override { add(c0); }
    void triangle(const Vector3d& p0, const Vector3d&, const Vector3d&, const Vector3d&) override { add(p0); }

    struct Face {
        float determinant;
        float z;
    };
    std::vector<Face> faces;

private:
    void add(const Vector3d& corner) {
        const float* m = matrix().top();
        const float det = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                          m[8] * (m[1] * m[6] - m[5] * m[2]);
        faces.push_back({det, transformPoint(m, corner).z});
    }
};

TEST(RoomWalls, EveryFaceOfANodeIsDrawnUnderAnInvertibleMatrix) {
    // The program's GL lights a face through the inverse of the matrix it is drawn under; without
    // one the normal is taken as it stands in eye space and the shade follows the camera. A node
    // of height 0 (a Boxes tile) must draw its floor at the storey's floor under such a matrix too.
    const struct {
        const char* name;
        float height;
        unsigned links;
        float bevel;
    } cases[] = {{"flat room", 0.0f, 0, 0.0f},
                 {"flat bevelled junction", 0.0f, 15, 1.0f},
                 {"room", 0.3f, 0, 0.0f},
                 {"bevelled junction", 2.0f, 15, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NodeCase node(c.height, c.links, c.bevel);
        int floors = 0;
        for (int part = 0; part < 3; ++part) {
            FaceMatrixSink sink;
            nodeMesh(sink, node.cell, c.links, 0, part, {});
            for (const auto& face : sink.faces) {
                EXPECT_GT(std::fabs(face.determinant), 1e-6f) << "part " << part;
                if (part == 2) EXPECT_NEAR(face.z, 0.0f, 1e-6f) << "a floor lies on the storey's floor";
            }
            if (part == 2) floors = static_cast<int>(sink.faces.size());
        }
        EXPECT_GT(floors, 0);
    }
}

TEST(RoomWalls, TheSideTowardsANeighbourFollowsItsLinksAndHeight) {
    struct Case {
        const char* name;
        bool a, b;         // the neighbour on +y accepts a link (A) / links back (B)
        float nh;          // its node height (ours is 2)
        int jambs;         // 0.325-wide door jambs on the +y side ...
        float jambTop;     // ... reaching this high
        float wallBottom;  // a full-width wall or lintel from here up to 2; -1 when none
    };
    const Case cases[] = {
        {"no neighbour: full wall", false, false, 0.0f, 0, 0, 0.0f},
        {"room beside a room of equal height: open", true, false, 2.0f, 0, 0, -1},
        {"room beside a lower room: only a lintel", true, false, 1.5f, 0, 0, 1.5f},
        {"room beside a higher room: open", true, false, 3.0f, 0, 0, -1},
        {"door into an equal neighbour", true, true, 2.0f, 2, 2.0f, -1},
        {"door into a lower neighbour, lintel above", true, true, 1.5f, 2, 1.5f, 1.5f},
        {"door into a zero-height neighbour: jambs vanish", true, true, 0.0f, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeCase room(2.0f);
        const unsigned A = c.a ? kLinkPlusY : 0;
        const unsigned B = c.b ? kLinkPlusY : 0;
        const auto side = onPlusY(room.record(A, B, {c.nh, 0, 0, 0}));
        ASSERT_EQ(side.size(), static_cast<size_t>(c.jambs + (c.wallBottom >= 0 ? 1 : 0)));
        int jambs = 0;
        for (const CollisionShape& s : side) {
            if (std::fabs(width(s) - 0.325f) < 1e-5f) {  // leaving a 0.35 opening in the middle
                ++jambs;
                EXPECT_NEAR(minZ(s), 0.0f, 1e-5f);
                EXPECT_NEAR(maxZ(s), c.jambTop, 1e-5f);
            } else {
                EXPECT_NEAR(width(s), 1.0f, 1e-5f);
                EXPECT_NEAR(minZ(s), c.wallBottom, 1e-5f);
                EXPECT_NEAR(maxZ(s), 2.0f, 1e-5f);
            }
        }
        EXPECT_EQ(jambs, c.jambs);
        EXPECT_EQ(room.shapes.count, static_cast<int>(side.size()) + 3);  // the other three walls
    }
}

TEST(RoomWalls, DegenerateHeightsLeaveNothingInvalid) {
    for (const float h : {0.0f, NAN, INFINITY}) {
        NodeCase room(h);
        for (const CollisionShape& s : room.record(kAllLinks, kAllLinks, {-1.0f, 0.5f, 0.0f, 2.0f})) {
            for (const Vector3d& c : s.corners) EXPECT_TRUE(std::isfinite(c.x + c.y + c.z)) << "h " << h;
            EXPECT_NEAR(length(s.normal), 1.0f, 1e-5f);
        }
        if (h == 0.0f) {
            EXPECT_EQ(room.shapes.count, 0);
        }
    }
}

TEST(JunctionWalls, ArmsOnlyTowardsLinksWithEndFacesWhereTheNeighbourIsMissingOrLower) {
    // Links towards +y and +x; +y has an equal neighbour, +x none.
    NodeCase junction(2.0f, kLinkPlusY | kLinkPlusX);
    const auto shapes = junction.record(kLinkPlusY, kLinkPlusY, {2.0f, 0, 0, 0});
    // Core: two walls (-y, -x). Arms: two side walls each, and the +x arm's end face.
    EXPECT_EQ(shapes.size(), 2u + 4u + 1u);
    int endFaces = 0;
    for (const CollisionShape& s : shapes)
        if (std::fabs(s.boundsCentre.x - 0.5f) < 1e-5f) ++endFaces;
    EXPECT_EQ(endFaces, 1);
    EXPECT_TRUE(onPlusY(shapes).empty());  // the +y arm runs open into its neighbour

    NodeCase lower(2.0f, kLinkPlusY);
    const auto lintel = onPlusY(lower.record(kLinkPlusY, kLinkPlusY, {0.5f, 0, 0, 0}));
    ASSERT_EQ(lintel.size(), 1u);
    EXPECT_NEAR(minZ(lintel[0]), 0.5f, 1e-5f);
    EXPECT_NEAR(width(lintel[0]), 0.35f, 1e-5f);

    EXPECT_EQ(junction.draw(1, 0, 0, {}).quads, 3);  // core and two arm ceilings
    EXPECT_EQ(junction.draw(2, 0, 0, {}).quads, 3);
}

TEST(JunctionBevel, CornerZeroAtLevelOneCutsAChamferOfOneStep) {
    NodeCase junction(1.0f, kLinkPlusY | kLinkPlusX, 1.0f / 255.0f);
    const auto shapes = junction.record(0, 0, {});

    // The arm walls meeting at the corner start one step further out.
    int shortened = 0;
    for (const CollisionShape& s : shapes) {
        const float x0 = std::min({s.corners[0].x, s.corners[1].x, s.corners[2].x, s.corners[3].x});
        const float y0 = std::min({s.corners[0].y, s.corners[1].y, s.corners[2].y, s.corners[3].y});
        if (std::fabs(s.normal.x + 1.0f) < 1e-5f && std::fabs(x0 - 0.175f) < 1e-5f && y0 > 0.1f) {
            EXPECT_NEAR(y0, 0.2291667f, 1e-6f);  // +y arm, wall towards +x
            ++shortened;
        }
        if (std::fabs(s.normal.y + 1.0f) < 1e-5f && std::fabs(y0 - 0.175f) < 1e-5f && x0 > 0.1f) {
            EXPECT_NEAR(x0, 0.2291667f, 1e-6f);  // +x arm, wall towards +y
            ++shortened;
        }
    }
    EXPECT_EQ(shortened, 2);

    // The diagonal wall faces the core.
    const auto diagonal = std::find_if(shapes.begin(), shapes.end(), [](const CollisionShape& s) {
        return std::fabs(s.normal.x - s.normal.y) < 1e-5f && s.normal.x < -0.5f;
    });
    ASSERT_NE(diagonal, shapes.end());
    EXPECT_NEAR(length(subtract(diagonal->corners[1], diagonal->corners[0])) *
                    length(subtract(diagonal->corners[3], diagonal->corners[0])),
                0.0766032f * 1.0f, 1e-5f);  // |PQ| wide, the node's full height
    EXPECT_NEAR(std::hypot(diagonal->boundsCentre.x, diagonal->boundsCentre.y), 0.285789f, 1e-5f);
    EXPECT_NEAR(diagonal->boundsCentre.z, 0.5f, 1e-5f);

    EXPECT_EQ(junction.draw(2, 0, 0, {}).triangles, 1);
    EXPECT_EQ(junction.draw(1, 0, 0, {}).triangles, 1);
    EXPECT_EQ(junction.draw(0, 0, 0, {}).triangles, 0);
}

TEST(JunctionBevel, OnlyCornersBetweenTwoArmsAreCut) {
    // Bevel 1 asks level 3 at every corner; with arms +y, +x, -y only corners 0 and 1 exist.
    NodeCase junction(1.0f, kLinkPlusY | kLinkPlusX | kLinkMinusY, 1.0f);
    EXPECT_EQ(junction.draw(2, 0, 0, {}).triangles, 2);
    const auto shapes = junction.record(0, 0, {});
    // Core wall -x, six arm side walls, three end faces, two diagonals.
    EXPECT_EQ(shapes.size(), 1u + 6u + 3u + 2u);
}

TEST(JunctionBevel, LevelsComeFromTheBevelByte) {
    struct Case {
        float bevel, stored;
        std::array<int, 4> levels;
    };
    const Case cases[] = {
        {1.0f, 1.0f, {3, 3, 3, 3}},
        {0.3f, 0.3f, {0, 3, 0, 1}},  // byte 76
        {1.0f / 255.0f, 1.0f / 255.0f, {1, 0, 0, 0}},
        {-0.5f, 0.0f, {0, 0, 0, 0}},
        {7.0f, 1.0f, {3, 3, 3, 3}},
        {NAN, 0.0f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bevel);
        NodeCase node(1.0f, kAllLinks, c.bevel);
        node.draw(0, 0, 0, {});
        EXPECT_EQ(clampedBevel(node.cell.bevel()), c.stored);
        // The builder only reads the layout: the cell keeps the bevel its layer gave it.
        EXPECT_TRUE(node.cell.bevel() == c.bevel || (std::isnan(c.bevel) && std::isnan(node.cell.bevel())));
        for (int q = 0; q < 4; ++q) EXPECT_EQ(bevelLevel(c.stored, q), c.levels[q]) << "corner " << q;
    }
}

TEST(JunctionBevel, ChamferSizes) {
    EXPECT_NEAR(chamferWall(3).length, 0.2298097f, 1e-6f);
    EXPECT_NEAR(chamferWall(3).distance, 0.3623922f, 1e-6f);
    EXPECT_NEAR(chamferWall(1).length, 0.0766032f, 1e-6f);
    EXPECT_NEAR(chamferWall(1).distance, 0.285789f, 1e-6f);
}

TEST(NodeShapes, AJunctionRecordsAtMostSixteen) {
    NodeCase junction(1.0f, kAllLinks, 1.0f);
    // Eight shortened arm walls, four diagonals, four end faces.
    EXPECT_EQ(junction.record(0, 0, {}).size(), 16u);
}

}  // namespace
}  // namespace towerloom::testing
