// The exported cars: each its own node at rest at its home floor (where the navigation mesh has
// it), and the looping ride an engine plays is the ride the program's cars make.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cmath>
#include <set>

#include "entities/Vehicle.h"
#include "export/SceneWriters.h"
#include "export/StoreyExport.h"
#include "persistence/example_scenes.h"

namespace towerloom {
namespace {

ExportScene shaftTowerWithCars() {
    testing::ExampleScene scene("shaft_tower.xml");
    StoreyExportRequest request;
    request.firstStorey = 0;
    request.lastStorey = 1;
    request.windowSize = 8;
    request.cars = true;
    request.carTimeMs = kVehicleCycleMs / 2;  // the command line's: at rest
    return exportStoreys(scene.layers(), request);
}

TEST(CarExport, EachCarStandsAtItsHomeFloorAndRidesAsTheProgramsCarsDo) {
    const ExportScene scene = shaftTowerWithCars();
    ASSERT_GE(scene.cars.size(), 8u);
    std::set<std::string> names;
    for (const ExportCar& car : scene.cars) {
        names.insert(car.name);
        EXPECT_FLOAT_EQ(car.home[2], 2.0f * static_cast<float>(car.storey)) << car.name;
        // On the rail of its side, a sixth of the 3-cell shaft (half a cell) from its centre.
        const float dx = car.home[0] - static_cast<float>(car.shaftX),
                    dy = car.home[1] - static_cast<float>(car.shaftY);
        EXPECT_NEAR(std::hypot(dx, dy), 0.5f, 1e-4f) << car.name;
        EXPECT_NEAR(car.angleDeg, 90.0f - 90.0f * static_cast<float>(car.side), 1e-3f) << car.name;
    }
    EXPECT_EQ(names.size(), scene.cars.size()) << "car names are unique";

    // The ride, key by key, is where a car of the program stands at that running time.
    const ExportRide& ride = scene.ride;
    ASSERT_GE(ride.times.size(), 41u);
    EXPECT_EQ(ride.times.front(), 0.0f);
    EXPECT_EQ(ride.times.back(), ride.periodSeconds);
    EXPECT_EQ(ride.periodSeconds, 10.0f);
    Vehicle car;
    car.setup({0, 0, 4}, {0.3f, 0.3f, 0.5f}, 0);
    for (size_t k = 0; k + 1 < ride.times.size(); ++k) {
        car.update(static_cast<std::int64_t>(std::lround(ride.times[k] * 1000.0f)));
        EXPECT_NEAR(ride.offsets[k], car.position.z - 4.0f, 1e-5f) << "at " << ride.times[k] << " s";
    }
    EXPECT_NEAR(ride.offsets.back(), 1.0f, 1e-3f) << "the cycle ends a storey above where it began";
    EXPECT_NEAR(ride.restFrom, 4.466f, 1e-3f);
    EXPECT_NEAR(ride.restTo, 5.535f, 1e-3f);

    // The merged cars (for OBJ) stand at the same time: every car's floor on its home floor.
    const ExportNode* merged = nullptr;
    for (const ExportNode& node : scene.nodes)
        if (node.role == ExportRole::Cars) merged = &node;
    ASSERT_NE(merged, nullptr);
    std::set<float> floors;
    for (const ExportPrimitive& p : merged->primitives)
        for (size_t v = 0; v < p.vertexCount(); ++v)
            if (p.normals[3 * v + 2] > 0.99f) floors.insert(p.positions[3 * v + 2]);
    EXPECT_EQ(floors, (std::set<float>{0.0f, 2.0f}));
}

TEST(CarExport, TheFileHoldsOneNodePerCarSharingOneMeshAndTheLoopingRide) {
    const ExportScene scene = shaftTowerWithCars();
    const std::string bytes = writeGltf(scene, true);
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    ASSERT_TRUE(loader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                            static_cast<unsigned>(bytes.size())))
        << err;
    const tinygltf::Node* group = nullptr;
    int groupIndex = -1;
    for (const int root : model.scenes.at(0).nodes)
        if (model.nodes[static_cast<size_t>(root)].name == "cars")
            group = &model.nodes[static_cast<size_t>(groupIndex = root)];
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->children.size(), scene.cars.size());
    std::set<int> meshes;
    for (size_t k = 0; k < group->children.size(); ++k) {
        const tinygltf::Node& car = model.nodes[static_cast<size_t>(group->children[k])];
        EXPECT_EQ(car.name, scene.cars[k].name);
        meshes.insert(car.mesh);
        // At its home floor, y up.
        EXPECT_NEAR(car.translation.at(1), scene.cars[k].home[2], 1e-6);
        EXPECT_NEAR(car.translation.at(2), -scene.cars[k].home[1], 1e-6);
        EXPECT_EQ(car.extras.Get("period").GetNumberAsDouble(), 10.0);
    }
    EXPECT_EQ(meshes.size(), 1u) << "every car shares the one body mesh";

    ASSERT_EQ(model.animations.size(), 1u);
    const tinygltf::Animation& rides = model.animations[0];
    ASSERT_EQ(rides.channels.size(), 1u);
    EXPECT_EQ(rides.channels[0].target_node, groupIndex);
    EXPECT_EQ(rides.channels[0].target_path, "translation");
    const tinygltf::Accessor& input = model.accessors.at(static_cast<size_t>(rides.samplers[0].input));
    EXPECT_EQ(input.minValues, (std::vector<double>{0.0}));
    EXPECT_EQ(input.maxValues, (std::vector<double>{10.0}));
    EXPECT_EQ(rides.samplers[0].interpolation, "LINEAR");
}

}  // namespace
}  // namespace towerloom
