#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <memory>
#include <vector>

#include "entities/Character.h"
#include "entities/CountingSink.h"
#include "entities/entity_fixtures.h"

namespace towerloom {
namespace {

using testing::expectNear;
using testing::kCarSize;
using testing::kIdentity;

const EmptyWorld kNothing{};  // no storeys: free flight

// Cars owned the way a storey owns them, listed through the shape query a walking step asks
// (no shapes: only whether a car still exists).
struct CarStorey : ShapeQuery {
    std::vector<std::unique_ptr<ScriptableEntity>> cars;

    bool addEntity(std::unique_ptr<ScriptableEntity> car) {
        cars.push_back(std::move(car));
        return true;
    }
    void updateEntities(std::int64_t timeMs) {
        for (auto& car : cars) car->update(timeMs);
    }
    void clear() { cars.clear(); }  // the storey is regenerated: its cars are destroyed without a word
    void shapesAround(const Vector3d&, ShapeList&) const override {}
    bool listsEntity(std::uint64_t identity) const override {
        for (const auto& car : cars)
            if (car->identity() == identity) return true;
        return false;
    }
};

class CharacterTest : public ::testing::Test {
protected:
    Character walker;
};

TEST_F(CharacterTest, StartsStandingOnTheGroundFloorLookingAlongX) {
    EXPECT_EQ(walker.Position, (Vector3d{0, 0, 0.1f}));
    expectNear(walker.Lookat, {1, 0, 0.1f}, "look-at");
    EXPECT_EQ(walker.TurnAngle, 0.0f);
    EXPECT_EQ(walker.UpAngle, 1.5707963f);
    EXPECT_EQ(walker.lastReported, walker.Position);
    EXPECT_EQ(walker.boardingRadius, 0.1f);
    EXPECT_FALSE(walker.riding());
}

TEST_F(CharacterTest, KeysTurnIntoMotionOfElapsedOver1100Units) {
    struct Case {
        const char* what;
        int forward, strafe, rise, elapsedMs;
        Vector3d step;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {"w", 1, 0, 0, 1100, {1, 0, 0}},
        {"s", -1, 0, 0, 550, {-0.5f, 0, 0}},
        {"w and d: right of the heading, no faster", 1, 1, 0, 1100, {h, -h, 0}},
        {"a", 0, -1, 0, 1100, {0, 1, 0}},
        {"space", 0, 0, 1, 110, {0, 0, 0.1f}},
        {"c and w", 1, 0, -1, 1100, {h, 0, -h}},
    };
    for (const Case& c : cases) {
        Character character;
        const CharacterMove move = character.move(c.forward, c.strafe, c.rise, false, c.elapsedMs, kNothing);
        expectNear(subtract(character.Position, {0, 0, 0.1f}), c.step, c.what);
        expectNear(subtract(character.Lookat, character.Position), {1, 0, 0}, c.what);
        EXPECT_TRUE(move.moved) << c.what;
        EXPECT_EQ(character.lastReported, character.Position) << c.what;
    }
}

TEST_F(CharacterTest, WalkingFollowsTheHeading) {
    walker.look(static_cast<float>(M_PI / 2), 0);
    EXPECT_TRUE(walker.move(1, 0, 0, false, 1100, kNothing).moved);
    expectNear(walker.Position, {0, 1, 0.1f}, "turned towards +y");
    EXPECT_EQ(walker.lastReported, walker.Position);
}

TEST_F(CharacterTest, NoKeysOrNoTimeIsNoMove) {
    EXPECT_FALSE(walker.move(0, 0, 0, false, 500, kNothing).moved);
    EXPECT_FALSE(walker.move(1, 1, 1, false, 0, kNothing).moved);
    // Rise is ignored while snapping, but the snap itself is a move, even onto the same floor.
    EXPECT_TRUE(walker.move(0, 0, 1, true, 0, kNothing).moved);
    walker.look(0.5f, 0.1f);
    EXPECT_EQ(walker.lastReported, (Vector3d{0, 0, 0.1f})) << "a pure turn is not a move";
}

// The storey a step ends above: the floor at or below the eye (storey n's floor is z = 2n).
TEST_F(CharacterTest, AStepSaysWhetherItCrossedAStoreyFloor) {
    struct Case {
        const char* what;
        float fromZ;
        int rise;
        int elapsedMs;
        bool storeyChanged;
    };
    const Case cases[] = {
        {"up within storey 0", 0.1f, 1, 1100, false},
        {"up through the floor of storey 1", 1.5f, 1, 1100, true},
        {"down through the floor of storey 0", 0.1f, -1, 550, true},
        {"down to just above the floor", 2.6f, -1, 550, false},
    };
    for (const Case& c : cases) {
        Character character;
        character.Position.z = c.fromZ;
        character.reportMove();
        const CharacterMove move = character.move(0, 0, c.rise, false, c.elapsedMs, kNothing);
        EXPECT_TRUE(move.moved) << c.what;
        EXPECT_EQ(move.storeyChanged, c.storeyChanged) << c.what << ": z " << character.Position.z;
        EXPECT_FALSE(move.boarded || move.setDown) << c.what;
    }
}

TEST_F(CharacterTest, SnapPutsTheEyeOnTheNearestStoreyFloor) {
    struct Case {
        float z, snapped;
    };
    const Case cases[] = {{3.05f, 4.1f}, {2.9f, 2.1f}, {1.0f, 2.1f}, {0.99f, 0.1f}, {-1.0f, -1.9f}, {-3.2f, -3.9f}};
    for (const Case& c : cases) {
        Character character;
        character.Position.z = c.z;
        character.move(0, 0, 1, true, 100, kNothing);
        EXPECT_EQ(character.Position.z, c.snapped) << c.z;
        EXPECT_EQ(character.lastReported.z, c.snapped) << c.z;
    }
    Character walking;  // "p" with "w" walks horizontally, then snaps
    walking.Position.z = 2.7f;
    walking.move(1, 0, 1, true, 1100, kNothing);
    expectNear(walking.Position, {1, 0, 2.1f}, "walk and snap");
}

TEST_F(CharacterTest, LookClampsTheUpAngleButNotTheTurn) {
    walker.look(0, -10);
    EXPECT_EQ(walker.UpAngle, 2.3561945f);
    walker.look(0, 10);
    EXPECT_EQ(walker.UpAngle, 0.7853981f);
    for (int k = 0; k < 5; ++k) walker.look(4, 0);
    EXPECT_FLOAT_EQ(walker.TurnAngle, 20.0f) << "never wrapped";
    const Vector3d dir = subtract(walker.Lookat, walker.Position);
    EXPECT_NEAR(length(dir), 1.0f, 1e-5f);
    EXPECT_NEAR(dir.z, std::cos(0.7853981f), 1e-5f) << "looking up";
}

TEST_F(CharacterTest, ResetForgetsTheRideWithoutTellingAnyone) {
    Vehicle car;
    car.setup({5, 0, 0}, kCarSize, 0);
    walker.Position = {5, 0, 0.1f};  // not yet reported
    walker.carDeparted(car);
    ASSERT_FALSE(walker.riding()) << "lastReported lies outside the car";
    walker.reportMove();
    EXPECT_TRUE(walker.carDeparted(car).boarded);
    ASSERT_TRUE(walker.riding());
    walker.Position = {5, 5, 5};
    walker.look(1, 0.3f);
    walker.reset();
    EXPECT_FALSE(walker.riding());
    EXPECT_FALSE(walker.rideHeight().has_value());
    EXPECT_EQ(walker.Position, (Vector3d{0, 0, 0.1f}));
    EXPECT_EQ(walker.TurnAngle, 0.0f);
    expectNear(walker.Lookat, {1, 0, 0.1f}, "aimed");
    EXPECT_EQ(walker.lastReported, (Vector3d{5, 0, 0.1f})) << "a reset is reported by whoever resets";
}

TEST_F(CharacterTest, MarkerIsAFlattenedConeAtTheGivenHeight) {
    CountingSink sink;
    walker.Position = {3, 4, 2.1f};
    walker.drawMarker(sink, 2.0f);
    EXPECT_EQ(sink.cones, 1);
    EXPECT_EQ(sink.pushes, sink.pops);
    EXPECT_EQ(sink.matrix().depth(), 1);
}

class CharacterXml : public ::testing::Test {
protected:
    const tinyxml2::XMLElement* parse(const char* text) {
        EXPECT_EQ(doc.Parse(text), tinyxml2::XML_SUCCESS);
        return doc.RootElement();
    }
    tinyxml2::XMLDocument doc;
};

TEST_F(CharacterXml, WritesAnglesThenCameraAndReadsBackReaiming) {
    Character character;
    character.Position = {1, 2, 4.1f};
    character.look(0.5f, 0.25f);
    tinyxml2::XMLElement* e = doc.NewElement("Character");
    doc.InsertEndChild(e);
    character.writeXml(*e);
    EXPECT_STREQ(e->Attribute("TurnAngle"), "0.500000");
    EXPECT_STREQ(e->FirstChildElement()->Name(), "Position");

    Character copy;
    copy.readXml(*e);
    EXPECT_EQ(copy.Position, character.Position);
    EXPECT_FLOAT_EQ(copy.TurnAngle, 0.5f);
    expectNear(copy.Lookat, character.Lookat, "look-at", 1e-5f);
}

TEST_F(CharacterXml, ReadRecomputesTheLookAtAndKeepsAnUnclampedUpAngle) {
    Character character;
    character.readXml(*parse(R"(<Character TurnAngle="3.14159265" UpAngle="0.1">
        <Position x="1" y="1" z="0.1"/><Lookat x="50" y="50" z="50"/></Character>)"));
    EXPECT_FLOAT_EQ(character.UpAngle, 0.1f) << "kept until the next mouse look";
    expectNear(character.Lookat, {1 - std::sin(0.1f), 1, 0.1f + std::cos(0.1f)}, "from the angles");

    Character partial;  // missing and non-numeric angles keep theirs; a lone Position is ignored
    partial.readXml(*parse(R"(<Character UpAngle="abc"><Position x="7" y="7" z="7"/></Character>)"));
    EXPECT_EQ(partial.Position, (Vector3d{0, 0, 0.1f}));
    EXPECT_EQ(partial.UpAngle, 1.5707963f);
    EXPECT_EQ(partial.TurnAngle, 0.0f);
}

// ---- riding ----

// Has the character answer every report of a car as it comes (each car moves once per update,
// so this is the order the World answers them in once all cars have moved) and keeps the moves.
class Rider : public VehicleObserver {
public:
    explicit Rider(Character& walker) : walker_(walker) {}
    void vehicleStopped(Vehicle* car) override { keep(walker_.carStopped(*car)); }
    void vehicleDeparted(Vehicle* car) override { keep(walker_.carDeparted(*car)); }
    void vehicleMoved(Vehicle* car) override { keep(walker_.carMoved(*car)); }

    std::vector<Vector3d> seen;  // the position after every move
    int boardings = 0;
    int setDowns = 0;

private:
    void keep(const CharacterMove& move) {
        if (move.moved) seen.push_back(walker_.Position);
        boardings += move.boarded ? 1 : 0;
        setDowns += move.setDown ? 1 : 0;
    }
    Character& walker_;
};

class Ride : public ::testing::Test {
protected:
    void SetUp() override { riders.add(&heard); }
    // A car of this test's shaft at (4, 6) with its home floor at storey s.
    std::unique_ptr<Vehicle> car(int storey) {
        auto v = std::make_unique<Vehicle>(&riders);
        v->setup({4, 6, 2.0f * storey}, kCarSize, 90);
        return v;
    }
    Character walker;
    Rider heard{walker};
    VehicleObservers riders;
};

TEST_F(Ride, StoppedOrMovedByACarNotRiddenChangesNothing) {
    auto other = car(0);
    walker.Position = {0, 0, 0.1f};
    other->update(5000);  // stops, far away
    other->update(6000);  // departs and moves, far away
    EXPECT_EQ(walker.Position, (Vector3d{0, 0, 0.1f}));
    EXPECT_FALSE(walker.riding());
    EXPECT_TRUE(heard.seen.empty());
}

TEST_F(Ride, AWrapKeepsTheRiderClimbing) {
    auto lift = car(0);
    walker.Position = {4, 6, 0.1f};
    walker.reportMove();
    lift->position.z = 0.0f;
    walker.carDeparted(*lift);
    ASSERT_TRUE(walker.riding());

    lift->position.z = 0.99f;
    EXPECT_FALSE(walker.carMoved(*lift).storeyChanged);
    EXPECT_FLOAT_EQ(walker.Position.z, 1.09f);
    lift->position.z = -0.99f;  // back to the bottom of the next cycle
    const CharacterMove wrapped = walker.carMoved(*lift);
    EXPECT_TRUE(wrapped.moved);
    EXPECT_FALSE(wrapped.boarded) << "the same ride goes on";
    EXPECT_FLOAT_EQ(walker.Position.z, 1.01f + 0.1f);
    EXPECT_FLOAT_EQ(*walker.rideHeight(), 1.01f);
    EXPECT_EQ(walker.Position.x, 4.0f) << "a car carries only the height";
}

TEST_F(Ride, FromOneStoreyToTheNextThroughTheWrap) {
    // A shaft through storeys 1 and 2: each storey's grid owns its car on the shared schedule.
    auto lower = std::make_unique<CarStorey>();
    auto upper = std::make_unique<CarStorey>();
    ASSERT_TRUE(lower->addEntity(car(1)));
    ASSERT_TRUE(upper->addEntity(car(2)));

    walker.Position = {4, 6, 2.1f};  // standing in the storey-1 car's place
    walker.reportMove();
    float highest = walker.Position.z;
    bool boarded = false;
    // Both cars rest at 15 000 ms; the storey-2 car would take the rider on at its departure.
    for (std::int64_t t = 5000; t <= 15400; t += 16) {
        lower->updateEntities(t);
        upper->updateEntities(t);
        boarded = boarded || walker.riding();
        EXPECT_GE(walker.Position.z, highest - 1e-6f) << "never carried down, t = " << t;
        highest = std::max(highest, walker.Position.z);
        EXPECT_LE(walker.Position.z, 4.1f + 1e-5f) << t;
    }
    EXPECT_TRUE(boarded);
    EXPECT_FALSE(walker.riding()) << "set down when the car stopped";
    EXPECT_EQ(walker.Position.z, 4.1f);
    EXPECT_EQ(walker.lastReported, walker.Position);
    EXPECT_EQ(heard.seen.back(), walker.Position);
    EXPECT_EQ(heard.setDowns, 1);
    EXPECT_GE(heard.boardings, 1);
}

TEST_F(Ride, ACarDestroyedMidRideIsForgotten) {
    auto grid = std::make_unique<CarStorey>();
    ASSERT_TRUE(grid->addEntity(car(0)));
    walker.Position = {4, 6, 0.1f};
    walker.reportMove();
    grid->updateEntities(5000);
    grid->updateEntities(6500);  // departed: riding
    ASSERT_TRUE(walker.riding());
    const float z = walker.Position.z;

    grid->clear();  // the storey is regenerated: its car is destroyed without a word

    // A new car, quite possibly at the old one's address, is not the ridden car.
    auto replacement = car(0);
    replacement->setup({40, 60, 0}, kCarSize, 0);
    EXPECT_FALSE(walker.carStopped(*replacement).moved);
    EXPECT_EQ(walker.Position.z, z);

    // The next step finds the ride's car in none of the storeys and lets go of it.
    walker.move(0, 0, 0, false, 16, *grid);
    EXPECT_FALSE(walker.riding());
    EXPECT_FALSE(walker.rideHeight().has_value());
}

TEST_F(Ride, BoardingAnotherCarStartsAFreshRide) {
    auto first = car(0);
    walker.Position = {4, 6, 0.1f};
    walker.reportMove();
    first->update(6500);
    ASSERT_TRUE(walker.riding());
    ASSERT_TRUE(walker.rideHeight().has_value());
    const float climbed = *walker.rideHeight();

    // The first car vanishes with its storey; the regenerated storey's car, lower than the
    // last remembered height, takes the rider on without a false wrap.
    first.reset();
    auto second = car(0);
    second->update(5800);
    EXPECT_EQ(walker.rideIdentity(), second->identity());
    EXPECT_LT(second->position.z, climbed);
    EXPECT_FLOAT_EQ(walker.Position.z, second->position.z + 0.1f);
}

}  // namespace
}  // namespace towerloom
