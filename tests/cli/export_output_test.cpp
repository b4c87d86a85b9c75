// How an export reaches the disk: the bound on one file, the output folder made when missing,
// and an .obj with its .mtl written both or neither.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "cli/CliOutput.h"
#include "cli/ExportOutput.h"
#include "persistence/scene_test_support.h"

namespace towerloom {
namespace {

namespace fs = std::filesystem;

ExportScene oneTriangle() {
    ExportScene scene;
    scene.materials = {{"colour_ca8400", {0.8f, 0.5f, 0.0f}}};
    ExportNode storey{"storey 0", {}};
    storey.primitiveFor(0).addTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    scene.nodes.push_back(storey);
    return scene;
}

TEST(ExportOutput, OneFileHoldsABoundedNumberOfCellsOfStoreys) {
    const std::pair<int, long> cases[] = {{28, 51}, {20, 100}, {16, 156}, {4, 2500}, {0, kMaxCellStoreysPerFile}};
    for (const auto& [size, storeys] : cases) EXPECT_EQ(maxStoreysPerFile(size), storeys) << size;
}

TEST(ExportOutput, TheFormatComesFromTheFileNamesExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"t.obj", "obj"},      {"out/t.gltf", "gltf"}, {"t.glb", "glb"},     {"t", "glb"},
        {"bake.obj/t", "glb"}, {"t.OBJ", "glb"},       {"t.tar.obj", "obj"}, {".obj", "glb"},  // a hidden file's name
        {"-", "glb"},          {"t.obj/", "glb"},
    };
    for (const auto& [path, format] : cases) EXPECT_EQ(outputFormatOf(path), format) << path;
}

class ExportOutputFiles : public ::testing::Test {
protected:
    ~ExportOutputFiles() override { injectWriteFault(std::nullopt); }
    // writeScene with its message captured.
    bool write(const std::string& format, const std::string& path) {
        testing::internal::CaptureStderr();
        const bool ok = writeScene(oneTriangle(), format, path);
        message = testing::internal::GetCapturedStderr();
        return ok;
    }
    size_t entries() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()));
    }
    ScratchDir dir;
    std::string message;
};

TEST_F(ExportOutputFiles, MakesTheMissingOutputFolders) {
    for (const char* format : {"glb", "obj"}) {
        const std::string path = dir.file(std::string("bake/") + format + "/deeper/t." + format);
        ASSERT_TRUE(write(format, path)) << message;
        EXPECT_FALSE(readFile(path).empty());
    }
    EXPECT_TRUE(fs::exists(dir.file("bake/obj/deeper/t.mtl")));

    // A file where a folder must go: one line, nothing written.
    dir.write("file", "x");
    EXPECT_FALSE(write("glb", dir.file("file/t.glb")));
    EXPECT_EQ(message, "towerloom-cli: cannot make the folder " + dir.file("file") + ": not a directory\n");
}

// An .obj that cannot be written leaves the old pair as it was: with a folder in its place,
// and with the second rename failing after the first file was already swapped in.
TEST_F(ExportOutputFiles, TheObjAndItsMtlAreWrittenBothOrNeither) {
    const std::string obj = dir.write("t.obj", "old obj");
    const std::string mtl = dir.write("t.mtl", "old mtl");
    fs::create_directory(dir.file("x.obj"));
    const std::string lonelyMtl = dir.write("x.mtl", "old x mtl");

    EXPECT_FALSE(write("obj", dir.file("x.obj")));
    EXPECT_EQ(message, "towerloom-cli: cannot write " + dir.file("x.obj") + ": is a directory\n");
    EXPECT_EQ(readFile(lonelyMtl), "old x mtl");

    injectWriteFault(WriteFault{WriteStep::Rename, EIO, 1});
    EXPECT_FALSE(write("obj", obj));
    EXPECT_EQ(message, "towerloom-cli: cannot write " + obj + ": input/output error\n");
    EXPECT_EQ(readFile(obj), "old obj");
    EXPECT_EQ(readFile(mtl), "old mtl");
    EXPECT_EQ(entries(), 4u) << "no temporary file is left";

    ASSERT_TRUE(write("obj", obj)) << message;
    EXPECT_NE(readFile(obj).find("mtllib t.mtl"), std::string::npos);
    EXPECT_NE(readFile(mtl).find("newmtl colour_ca8400"), std::string::npos);
}

// --format obj with a name of another extension, or of none: the .mtl takes the name's place.
TEST_F(ExportOutputFiles, TheMtlIsNamedAfterTheObjWhateverItsExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain.mtl"}, {"t.glb", "t.mtl"}, {"a.b/t", "a.b/t.mtl"}};
    for (const auto& [name, mtl] : cases) {
        ASSERT_TRUE(write("obj", dir.file(name))) << message;
        EXPECT_NE(readFile(dir.file(name)).find(std::string("mtllib ") + fs::path(mtl).filename().string()),
                  std::string::npos)
            << name;
        EXPECT_FALSE(readFile(dir.file(mtl)).empty()) << name;
    }
}

}  // namespace
}  // namespace towerloom
