#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>

#include "layers/LayerFactory.h"
#include "persistence/SceneDocument.h"
#include "persistence/SceneFileWrite.h"
#include "persistence/SceneWorkflows.h"
#include "persistence/scene_test_support.h"
#include "platform/DialogsScripted.h"

namespace towerloom {
namespace {

namespace fs = std::filesystem;

// A World that writes one attribute and one child, so the layout around it is easy to read.
struct TinyWorld : Serializable {
    void readXml(const XmlElement&) override {}
    void writeXml(XmlElement& element) const override {
        writeInt(element, "VisualMode", 1);
        writeChildElement(element, "Camera", kEmpty{});
    }
    struct kEmpty : Serializable {
        void readXml(const XmlElement&) override {}
        void writeXml(XmlElement&) const override {}
    };
};

TEST(SceneDocumentLayout, DeclarationVersionOrderAndFourSpaceIndentation) {
    TinyWorld world;
    LayerManager layers;
    layers.addBaseLayer(kTypeBoxes);
    layers.baseLayers[0]->variables[0].attachInput(createInputLayer(kTypeSquares));
    tinyxml2::XMLDocument doc;
    buildSceneDocument(doc, world, layers);
    EXPECT_EQ(printSceneDocument(doc),
              "<?xml version=\"1.0\"?>\n"
              "<VezezArevor MajorVersion=\"1\" MinorVersion=\"88\">\n"
              "    <World VisualMode=\"1\">\n"
              "        <Camera/>\n"
              "    </World>\n"
              "    <LayerManager>\n"
              "        <Generator TypeID=\"3\">\n"
              "            <Variables>\n"
              "                <Variable name=\"Box width\" OverrideValue=\"0.200000\">\n"
              "                    <SubLayer inverse=\"0\" TypeID=\"1\">\n"
              "                        <Transform scale_x=\"1.000000\" scale_y=\"1.000000\" "
              "translate_x=\"0.000000\" translate_y=\"0.000000\"/>\n"
              "                        <Variables>\n"
              "                            <Variable name=\"Width\" OverrideValue=\"0.200000\"/>\n"
              "                        </Variables>\n"
              "                    </SubLayer>\n"
              "                </Variable>\n"
              "                <Variable name=\"Box height\" OverrideValue=\"0.200000\"/>\n"
              "            </Variables>\n"
              "        </Generator>\n"
              "    </LayerManager>\n"
              "</VezezArevor>\n");
}

class SceneSave : public ::testing::Test {
protected:
    SaveResult saveAs(const std::string& answer) {
        dialogs.saveAnswers.push_back(answer);
        return workflows.saveScene();
    }
    ScratchDir dir;
    FakeHost host;
    ScriptedDialogs dialogs;
    SceneWorkflows workflows{host, dialogs, std::string()};
};

TEST_F(SceneSave, XmlIsAppendedUnlessTheNameEndsInExactlyDotXml) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain.xml"},
        {"upper.XML", "upper.XML.xml"},  // the comparison is case-sensitive
        {"kept.xml", "kept.xml"},
        {"xml", "xml.xml"},
        {"dotted.xml.bak", "dotted.xml.bak.xml"},
        {".xml", ".xml"},
    };
    for (const auto& [chosen, saved] : cases) {
        EXPECT_EQ(withXmlExtension(chosen), saved);
        ASSERT_EQ(saveAs(dir.file(chosen)), SaveResult::Saved) << chosen;
        const std::string text = readFile(dir.file(saved));
        EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n<VezezArevor MajorVersion=\"1\" MinorVersion=\"88\">", 0), 0u)
            << saved;
    }
    EXPECT_EQ(withXmlExtension(""), ".xml");
    EXPECT_TRUE(dialogs.messages.empty());
    // Nothing but the saved files is left behind (no temporary files).
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 6);
}

TEST_F(SceneSave, CancelWritesNothingAndSaysNothing) {
    EXPECT_EQ(workflows.saveScene(), SaveResult::Cancelled);
    EXPECT_TRUE(fs::is_empty(dir.path));
    EXPECT_TRUE(dialogs.messages.empty());
}

// The box names the file and the system's reason, as the command line does.
TEST_F(SceneSave, AFailedSaveKeepsTheOldFileAndSaysWhy) {
    const auto failed = [](const std::string& path, const char* cause) {
        return ScriptedDialogs::Message{"XML Failure", "XML writing failed: cannot write " + path + ": " + cause + "."};
    };
    // A folder in place of the file: refused before anything is written.
    fs::create_directory(dir.file("taken.xml"));
    EXPECT_EQ(saveAs(dir.file("taken.xml")), SaveResult::Failed);
    // A folder that does not exist: not even the temporary file can be made.
    EXPECT_EQ(saveAs(dir.file("missing/scene.xml")), SaveResult::Failed);
    // A full disk while the bytes go out.
    const std::string kept = dir.write("full.xml", "old");
    injectWriteFault(WriteFault{WriteStep::Write, ENOSPC});
    EXPECT_EQ(saveAs(kept), SaveResult::Failed);
    injectWriteFault(std::nullopt);
    EXPECT_EQ(readFile(kept), "old");
    const std::vector<ScriptedDialogs::Message> expected{
        failed(dir.file("taken.xml"), "is a directory"),
        failed(dir.file("missing/scene.xml"), "no such file or directory"), failed(kept, "no space left on device")};
    EXPECT_EQ(dialogs.messages, expected);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

TEST(SceneFileReplace, ReplacesWholeKeepsModeAndFollowsLinks) {
    ScratchDir dir;
    const std::string target = dir.write("scene.xml", "old contents that are longer than the new ones");
    chmod(target.c_str(), 0640);
    ASSERT_TRUE(replaceFileContents(target, "new"));
    EXPECT_EQ(readFile(target), "new");
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    fs::create_symlink(target, dir.file("link.xml"));
    ASSERT_TRUE(replaceFileContents(dir.file("link.xml"), "through the link"));
    EXPECT_TRUE(fs::is_symlink(dir.file("link.xml")));
    EXPECT_EQ(readFile(target), "through the link");

    EXPECT_FALSE(replaceFileContents("", "x"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

// default.xml kept elsewhere: links in another folder, relative, chained, or pointing at a file
// not yet made. The links stay links, the file at the end of the chain gets the scene, and no
// temporary is left beside any link.
TEST(SceneFileReplace, SavesThroughLinksInOtherFolders) {
    ScratchDir dir;
    fs::create_directories(dir.path / "keep" / "deeper");
    fs::create_directories(dir.path / "app");
    const std::string kept = dir.write("keep/deeper/scene.xml", "old");
    fs::create_symlink("deeper/scene.xml", dir.path / "keep" / "relative.xml");
    fs::create_symlink(dir.path / "keep" / "relative.xml", dir.path / "app" / "default.xml");
    fs::create_symlink("../keep/not-yet.xml", dir.path / "app" / "dangling.xml");

    ASSERT_TRUE(replaceFileContents(dir.file("app/default.xml"), "through two links"));
    EXPECT_TRUE(fs::is_symlink(dir.path / "app" / "default.xml"));
    EXPECT_TRUE(fs::is_symlink(dir.path / "keep" / "relative.xml"));
    EXPECT_EQ(readFile(kept), "through two links");

    ASSERT_TRUE(replaceFileContents(dir.file("app/dangling.xml"), "made"));
    EXPECT_TRUE(fs::is_symlink(dir.path / "app" / "dangling.xml"));
    EXPECT_EQ(readFile(dir.file("keep/not-yet.xml")), "made");

    size_t entries = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
        ++entries;
    }
    EXPECT_EQ(entries, 8u);  // 3 folders, 2 files, 3 links

    // A loop of links cannot be saved through; the save fails and leaves no temporary behind.
    fs::create_symlink("loop-b.xml", dir.path / "loop-a.xml");
    fs::create_symlink("loop-a.xml", dir.path / "loop-b.xml");
    EXPECT_FALSE(replaceFileContents(dir.file("loop-a.xml"), "x"));
    EXPECT_TRUE(fs::is_symlink(dir.path / "loop-a.xml"));
    EXPECT_TRUE(fs::is_symlink(dir.path / "loop-b.xml"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 4);
}

// A pair of files (an .obj and its .mtl) with a fault injected into each step of the write:
// every failure names its cause and the file, and leaves both targets as they were (an old
// file keeps its contents, a new one is not made) with no temporary file left behind. The
// fault on the folder flush shows that the folder is flushed after the renames.
TEST(SceneFileReplace, AFaultInAnyStepLeavesEveryTargetAsItWas) {
    const struct {
        WriteStep step;
        int error;
        int skip;  // how many times the step succeeds first
        bool secondExists;
        const char* failsOn;
    } cases[] = {
        {WriteStep::Write, ENOSPC, 0, true, "t.mtl"},
        {WriteStep::Write, EIO, 1, true, "t.obj"},
        {WriteStep::Sync, EIO, 0, true, "t.mtl"},
        {WriteStep::Sync, ENOSPC, 1, false, "t.obj"},
        {WriteStep::Rename, EIO, 0, true, "t.mtl"},
        {WriteStep::Rename, ENOSPC, 1, true, "t.obj"},   // the first is swapped back
        {WriteStep::Rename, EIO, 1, false, "t.obj"},     // the second would have been new
        {WriteStep::SyncFolder, EIO, 0, true, "t.mtl"},  // both swapped back
        {WriteStep::SyncFolder, EIO, 0, false, "t.mtl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.failsOn) + " step " + std::to_string(static_cast<int>(c.step)) + " skip " +
                     std::to_string(c.skip) + (c.secondExists ? "" : ", t.obj new"));
        ScratchDir dir;
        const std::string mtl = dir.write("t.mtl", "old mtl");
        const std::string obj = c.secondExists ? dir.write("t.obj", "old obj") : dir.file("t.obj");
        injectWriteFault(WriteFault{c.step, c.error, c.skip});
        const FileWriteResult result = replaceFilesContents({{mtl, "new mtl"}, {obj, "new obj"}});
        injectWriteFault(std::nullopt);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.path, dir.file(c.failsOn));
        EXPECT_EQ(readFile(mtl), "old mtl");
        if (c.secondExists) {
            EXPECT_EQ(readFile(obj), "old obj");
        }
        EXPECT_EQ(fs::exists(obj), c.secondExists);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), c.secondExists ? 2 : 1);
    }
    // With no fault the same write replaces both.
    ScratchDir dir;
    const std::string mtl = dir.write("t.mtl", "old mtl");
    ASSERT_TRUE(replaceFilesContents({{mtl, "new mtl"}, {dir.file("t.obj"), "new obj"}}));
    EXPECT_EQ(readFile(mtl), "new mtl");
    EXPECT_EQ(readFile(dir.file("t.obj")), "new obj");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

// A folder anywhere in the set is refused before a byte is written.
TEST(SceneFileReplace, AFolderIsRefusedBeforeAnythingIsWritten) {
    ScratchDir dir;
    const std::string mtl = dir.write("x.mtl", "old");
    fs::create_directory(dir.file("x.obj"));
    const FileWriteResult result = replaceFilesContents({{mtl, "new"}, {dir.file("x.obj"), "new"}});
    EXPECT_EQ(result.error, EISDIR);
    EXPECT_EQ(result.path, dir.file("x.obj"));
    EXPECT_EQ(readFile(mtl), "old");
    EXPECT_EQ(replaceFilesContents({{"", "x"}}).error, ENOENT);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

// Targets that are not regular files get the bytes written into them: a named pipe (also through
// a link) is read by its reader and stays a pipe, /dev/null stays a device, /dev/full says why
// it failed. No temporary file is made beside any of them.
TEST(SceneFileReplace, APipeOrADeviceIsWrittenIntoAndNeverReplaced) {
    ScratchDir dir;
    const std::string pipe = dir.file("pipe.glb");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink("pipe.glb", dir.path / "link.glb");
    for (const std::string& target : {pipe, dir.file("link.glb")}) {
        SCOPED_TRACE(target);
        std::string received;
        std::thread reader([&] { received = readFile(pipe); });
        const bool written = replaceFileContents(target, "bytes through the pipe");
        if (!written) close(open(pipe.c_str(), O_WRONLY | O_NONBLOCK));  // lets the reader go
        reader.join();
        EXPECT_TRUE(written);
        EXPECT_EQ(received, "bytes through the pipe");
        EXPECT_TRUE(fs::is_fifo(pipe));
    }
    EXPECT_TRUE(fs::is_symlink(dir.path / "link.glb"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);

    EXPECT_TRUE(replaceFileContents("/dev/null", "into nothing"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    const FileWriteResult full = replaceFilesContents({{"/dev/full", "too much"}});
    EXPECT_EQ(full.error, ENOSPC);
    EXPECT_EQ(full.path, "/dev/full");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A writer killed mid-write leaves "<name>.tmp-<pid>-<n>" beside its target; the next write of
// that target removes those of writers that are gone, and only those.
TEST(SceneFileReplace, RemovesTheTemporariesOfKilledWritersOfTheSameTarget) {
    ScratchDir dir;
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);  // a writer that is gone
    const std::string dead = std::to_string(child), alive = std::to_string(getppid());
    const std::string target = dir.write("t.glb", "old");
    const std::vector<std::string> gone{"t.glb.tmp-" + dead + "-0", "t.glb.tmp-" + dead + "-17"};
    const std::vector<std::string> kept{"t.glb.tmp-" + alive + "-0", "other.glb.tmp-" + dead + "-0",
                                        "t.glb.tmp-" + dead + "-x", "t.glb.tmp-notapid-0", "t.glb.tmp-" + dead};
    for (const auto& names : {gone, kept})
        for (const std::string& name : names) dir.write(name, "partial");
    ASSERT_TRUE(replaceFileContents(target, "new"));
    EXPECT_EQ(readFile(target), "new");
    for (const std::string& name : gone) EXPECT_FALSE(fs::exists(dir.file(name))) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir.file(name))) << name;
}

}  // namespace
}  // namespace towerloom
