#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <memory>
#include <vector>

#include "entities/Character.h"
#include "entities/CountingSink.h"
#include "entities/TopDownCamera.h"

namespace towerloom {
namespace {

const EmptyWorld kNothing{};  // no storeys: free flight
const Vector3d kCarSize{0.30333334f, 0.30333334f, 0.5f};

void expectNear(const Vector3d& a, const Vector3d& b, const char* what, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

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

class Recorder : public CharacterObserver {
public:
    void characterMoved(Vector3d p) override { seen.push_back(p); }
    std::vector<Vector3d> seen;
};

class CharacterTest : public ::testing::Test {
protected:
    void SetUp() override {
        observers.add(&world);
        observers.add(&camera);
    }
    Recorder world;
    TopDownCamera camera;
    CharacterObservers observers;
    Character walker{&observers};
};

TEST_F(CharacterTest, StartsStandingOnTheGroundFloorLookingAlongX) {
    EXPECT_EQ(walker.Position, (Vector3d{0, 0, 0.1f}));
    expectNear(walker.Lookat, {1, 0, 0.1f}, "look-at");
    EXPECT_EQ(walker.TurnAngle, 0.0f);
    EXPECT_EQ(walker.UpAngle, 1.5707963f);
    EXPECT_EQ(walker.lastNotified, walker.Position);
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
        character.move(c.forward, c.strafe, c.rise, false, c.elapsedMs, kNothing);
        expectNear(subtract(character.Position, {0, 0, 0.1f}), c.step, c.what);
        expectNear(subtract(character.Lookat, character.Position), {1, 0, 0}, c.what);
        EXPECT_EQ(character.lastNotified, character.Position) << c.what;
    }
}

TEST_F(CharacterTest, WalkingFollowsTheHeadingAndTellsObserversInOrder) {
    walker.look(static_cast<float>(M_PI / 2), 0);
    walker.move(1, 0, 0, false, 1100, kNothing);
    expectNear(walker.Position, {0, 1, 0.1f}, "turned towards +y");
    ASSERT_EQ(world.seen.size(), 1u);
    EXPECT_EQ(world.seen[0], walker.Position);
    EXPECT_EQ(camera.Lookat, walker.Position) << "the top-down camera follows";
}

TEST_F(CharacterTest, NoKeysOrNoTimeChangesNothingAndTellsNobody) {
    walker.move(0, 0, 0, false, 500, kNothing);
    walker.move(1, 1, 1, false, 0, kNothing);
    walker.move(0, 0, 1, true, 0, kNothing);  // rise is ignored while snapping... but snapping itself moves
    EXPECT_EQ(world.seen.size(), 1u) << "only the snap notifies";
    walker.look(0.5f, 0.1f);
    EXPECT_EQ(world.seen.size(), 1u) << "a pure turn is not a move";
    EXPECT_EQ(walker.lastNotified, (Vector3d{0, 0, 0.1f}));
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
        EXPECT_EQ(character.lastNotified.z, c.snapped) << c.z;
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
    walker.Position = {5, 0, 0.1f};  // not yet told to anyone
    walker.vehicleDeparted(&car);
    ASSERT_FALSE(walker.riding()) << "lastNotified lies outside the car";
    walker.notifyMoved();
    walker.vehicleDeparted(&car);
    ASSERT_TRUE(walker.riding());
    const std::size_t told = world.seen.size();
    walker.Position = {5, 5, 5};
    walker.look(1, 0.3f);
    walker.reset();
    EXPECT_FALSE(walker.riding());
    EXPECT_FALSE(walker.rideHeight().has_value());
    EXPECT_EQ(walker.Position, (Vector3d{0, 0, 0.1f}));
    EXPECT_EQ(walker.TurnAngle, 0.0f);
    expectNear(walker.Lookat, {1, 0, 0.1f}, "aimed");
    EXPECT_EQ(world.seen.size(), told);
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

class Ride : public ::testing::Test {
protected:
    void SetUp() override {
        riders.add(&walker);
        characterObservers.add(&heard);
    }
    // A car of this test's shaft at (4, 6) with its home floor at storey s.
    std::unique_ptr<Vehicle> car(int storey) {
        auto v = std::make_unique<Vehicle>(&riders);
        v->setup({4, 6, 2.0f * storey}, kCarSize, 90);
        return v;
    }
    Recorder heard;
    CharacterObservers characterObservers;
    Character walker{&characterObservers};
    VehicleObservers riders;
};

TEST_F(Ride, StoppedOrMovedByACarNotRiddenChangesNothing) {
    auto other = car(0);
    walker.Position = {0, 0, 0.1f};
    other->update(5000);   // stops, far away
    other->update(6000);   // departs and moves, far away
    EXPECT_EQ(walker.Position, (Vector3d{0, 0, 0.1f}));
    EXPECT_FALSE(walker.riding());
    EXPECT_TRUE(heard.seen.empty());
}

TEST_F(Ride, AWrapKeepsTheRiderClimbing) {
    auto lift = car(0);
    walker.Position = {4, 6, 0.1f};
    walker.notifyMoved();
    lift->position.z = 0.0f;
    walker.vehicleDeparted(lift.get());
    ASSERT_TRUE(walker.riding());

    lift->position.z = 0.99f;
    walker.vehicleMoved(lift.get());
    EXPECT_FLOAT_EQ(walker.Position.z, 1.09f);
    lift->position.z = -0.99f;  // back to the bottom of the next cycle
    walker.vehicleMoved(lift.get());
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
    walker.notifyMoved();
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
    EXPECT_EQ(walker.lastNotified, walker.Position);
    EXPECT_EQ(heard.seen.back(), walker.Position);
}

TEST_F(Ride, ACarDestroyedMidRideIsForgotten) {
    auto grid = std::make_unique<CarStorey>();
    ASSERT_TRUE(grid->addEntity(car(0)));
    walker.Position = {4, 6, 0.1f};
    walker.notifyMoved();
    grid->updateEntities(5000);
    grid->updateEntities(6500);  // departed: riding
    ASSERT_TRUE(walker.riding());
    const float z = walker.Position.z;

    grid->clear();  // the storey is regenerated: its car is destroyed without a word

    // A new car, quite possibly at the old one's address, is not the ridden car.
    auto replacement = car(0);
    replacement->setup({40, 60, 0}, kCarSize, 0);
    walker.vehicleStopped(replacement.get());
    EXPECT_EQ(walker.Position.z, z);

    // The next step finds the ride's car in none of the storeys and lets go of it.
    walker.move(0, 0, 0, false, 16, *grid);
    EXPECT_FALSE(walker.riding());
    EXPECT_FALSE(walker.rideHeight().has_value());
}

TEST_F(Ride, BoardingAnotherCarStartsAFreshRide) {
    auto first = car(0);
    walker.Position = {4, 6, 0.1f};
    walker.notifyMoved();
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
