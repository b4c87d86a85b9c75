/*
 * Loads scene files through SceneWorkflows and checks the returned code, the message boxes in the
 * order shown and the state the host is left in. Scene texts are written into a scratch folder,
 * and the resulting path is either queued as the open dialog's answer or given to loadScene
 * directly. FakeHost then holds the loaded layers and world settings, while ScriptedDialogs
 * records the boxes. A refused file must leave the earlier scene as it was, so the refusal tests
 * fill the host with a known scene before they load. The last test starts from hosts without that
 * scene and looks at how the layer tree is read.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "layers/InputLayers.h"
#include "persistence/SceneWorkflows.h"
#include "persistence/scene_test_support.h"
#include "platform/DialogsScripted.h"

namespace towerloom {
namespace {

using Message = ScriptedDialogs::Message;

// A warning, not a refusal: the load goes on after this box and still returns 0 if the rest of the
// file is good.
const Message kOlder{"Older version",
                     "This XML file was saved by an older version of Towerloom. Compatibility not guaranteed."};
// Also only a warning. Versions 1.89 and 2.5 both show it and then load.
const Message kNewer{"More recent version available",
                     "This XML file was saved by a newer version of Towerloom. Please upgrade."};
// Comes with a second box: version -1.88 shows this one, then the XML failure box, and the load
// ends with code 4.
const Message kTooOld{"Old XML", "This XML file was saved by a very old version of Towerloom. Aborting operation."};
// The reason is copied into the message during the call, so the c_str() of a temporary string is
// enough. It must be the whole text after the prefix, full stop included, because messages are
// compared in full.
Message failure(const char* reason) { return {"XML Failure", std::string("XML reading failed: ") + reason}; }
const Message kMissing = failure("One or more XML elements are missing.");

class SceneLoad : public ::testing::Test {
protected:
    void SetUp() override {
        setUpRecognisableScene(host);
        // Taken before any load, so that sceneUntouched can later be asked about this very layer
        // and not just about some layer in its place.
        firstLayerId = host.manager.baseLayers[0]->id;
    }
    // Runs the "l" key's load with the open dialog answering `answer`.
    int loadFromUser(const std::string& answer) {
        // An empty answer queues nothing here. The table test pushes its answers itself, so a
        // cancelled dialog is scripted there and not through this helper.
        if (!answer.empty()) dialogs.openAnswers.push_back(answer);
        return workflows.loadFromUser();
    }

    // Members are initialised in the order they are declared: the folder, host and dialogs must
    // stay above workflows, whose initialiser uses all three.
    ScratchDir dir;
    FakeHost host;
    ScriptedDialogs dialogs;
    SceneWorkflows workflows{host, dialogs, dir.path.string() + "/"};
    int firstLayerId = 0;
};

// The load's result, the messages in the order shown, and whether the file replaced the scene.
struct LoadCase {
    const char* name;
    std::string text;    // file contents; ignored when `answer` is given
    const char* answer;  // nullptr: the file with `text`; otherwise the dialog's answer verbatim
    int code;
    // The complete list: a missing, additional or swapped box fails the case. Empty means that the
    // load must be silent.
    std::vector<Message> messages;
};

TEST_F(SceneLoad, VersionsAndRefusalsShowTheirMessagesAndOnlyGoodFilesChangeTheScene) {
    // Both halves are needed: the cases that leave out either the World element or the layers end
    // with code 1 and kMissing.
    const std::string good = std::string(kWorldElement) + kOneBoxesLayer;
    const std::string pipe = dir.file("pipe.xml");
    // A real pipe has to exist at this path. Without it the case would meet a missing file and get
    // the message for that, so the test stops here if the pipe cannot be made.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Kept in a named string, like the paths and the other text, because the table takes plain
    // character pointers and LoadCase::answer stores one without copying. The strings behind those
    // answers must outlive the loop.
    const std::string pipeText = "Not a regular file (a folder, a named pipe or a device): " + pipe;
    // A regular file used as if it were a folder, so the system's reason is "not a directory" and
    // not "no such file".
    const std::string notFolder = dir.write("plain.txt", "x") + "/scene.xml";
    const std::string notFolderText = "Cannot open " + notFolder + ": not a directory.";
    // The versions 1.87 and 1.89 bracket the current one from both sides. The last case has two
    // faults and shows that the version is judged before the contents: kOlder comes first, then
    // kMissing.
    const LoadCase cases[] = {
        {"current", sceneText(kCurrentVersion, good), nullptr, 0, {}},
        {"1.87", sceneText("MajorVersion=\"1\" MinorVersion=\"87\"", good), nullptr, 0, {kOlder}},
        {"1.89", sceneText("MajorVersion=\"1\" MinorVersion=\"89\"", good), nullptr, 0, {kNewer}},
        {"2.5", sceneText("MajorVersion=\"2\" MinorVersion=\"5\"", good), nullptr, 0, {kNewer}},
        {"0.88 counts as 1.81", sceneText("MajorVersion=\"0\" MinorVersion=\"88\"", good), nullptr, 0, {kOlder}},
        {"no version", sceneText("", good), nullptr, 0, {kOlder}},
        {"text versions", sceneText("MajorVersion=\"one\" MinorVersion=\"88\"", good), nullptr, 0, {kOlder}},
        {"-1.88",
         sceneText("MajorVersion=\"-1\" MinorVersion=\"88\"", good),
         nullptr,
         4,
         {kTooOld, failure("The XML file was created by too old a version of Towerloom.")}},
        {"cancelled", "", "", 2, {failure("Could not find specified XML file.")}},
        // A file that cannot be opened names itself and the system's reason.
        {"no such file",
         "",
         "/nonexistent/towerloom/scene.xml",
         kLoadCannotOpen,
         {failure("Cannot open /nonexistent/towerloom/scene.xml: no such file or directory.")}},
        {"under a file", "", notFolder.c_str(), kLoadCannotOpen, {failure(notFolderText.c_str())}},
        // Refused before it is opened: a named pipe with no writer would wait forever, a device may never end.
        {"a folder", "", "/tmp", 6, {failure("Not a regular file (a folder, a named pipe or a device): /tmp")}},
        {"a named pipe", "", pipe.c_str(), 6, {failure(pipeText.c_str())}},
        {"a device",
         "",
         "/dev/zero",
         6,
         {failure("Not a regular file (a folder, a named pipe or a device): /dev/zero")}},
        {"empty file", "", nullptr, 3, {failure("File is malformed. The file is empty.")}},
        {"only white space", " \n\t\n", nullptr, 3, {failure("File is malformed. The file is empty.")}},
        {"not well-formed", sceneText(kCurrentVersion, "<World>\n"), nullptr, 3, {failure("File is malformed.")}},
        {"no root", "<?xml version=\"1.0\"?>\n<Scene>" + good + "</Scene>", nullptr, 1, {kMissing}},
        {"no World", sceneText(kCurrentVersion, kOneBoxesLayer), nullptr, 1, {kMissing}},
        {"no LayerManager", sceneText(kCurrentVersion, kWorldElement), nullptr, 1, {kMissing}},
        {"old and no LayerManager",
         sceneText("MajorVersion=\"1\" MinorVersion=\"50\"", kWorldElement),
         nullptr,
         1,
         {kOlder, kMissing}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own host and dialogs, so layers, call counts and messages of one case
        // cannot hide or imitate those of another.
        FakeHost fresh;
        setUpRecognisableScene(fresh);
        const int freshLayerId = fresh.manager.baseLayers[0]->id;
        ScriptedDialogs scripted;
        SceneWorkflows loader(fresh, scripted, dir.path.string() + "/");
        // The pointer is tested, not the text, so an empty answer still counts as given. The file
        // is written only when there is no answer, and each case is loaded before the next one
        // reuses the name case.xml.
        scripted.openAnswers.push_back(c.answer ? std::string(c.answer) : dir.write("case.xml", c.text));

        EXPECT_EQ(loader.loadFromUser(), c.code);
        // One question for each load, failed or not: a refused file does not bring the open dialog
        // up again.
        EXPECT_EQ(scripted.openCalls, 1);
        EXPECT_EQ(scripted.messages, c.messages);
        if (c.code == kLoadOk) {
            ASSERT_EQ(fresh.manager.baseCount, 1);
            EXPECT_EQ(fresh.manager.baseLayers[0]->type, kTypeBoxes);
            // FakeHost::sceneChanged makes the last base layer current. With one layer loaded that
            // is index 0.
            EXPECT_EQ(fresh.manager.current, fresh.manager.baseLayers[0].get());
            EXPECT_EQ(fresh.fakeWorld.viewMode, 1);
            // Width and height differ in the file, so exchanged axes would show here.
            EXPECT_EQ(fresh.fakeWorld.windowSizeX, 9);
            EXPECT_EQ(fresh.fakeWorld.windowSizeY, 11);
            // The host must hear of the change exactly once, after a load that succeeded.
            EXPECT_EQ(fresh.sceneChangedCalls, 1);
        } else {
            EXPECT_TRUE(sceneUntouched(fresh, freshLayerId));
        }
    }
}

// A scene in a folder the user may not enter: the box says so with the path, not "malformed".
TEST_F(SceneLoad, AFileInAFolderItMayNotEnterSaysPermissionDenied) {
    // Mode bits do not keep root out of a folder, so the open would not be denied and the expected
    // message would never come.
    if (geteuid() == 0) GTEST_SKIP() << "root enters every folder";
    std::filesystem::create_directory(dir.file("locked"));
    const std::string scene = dir.write("locked/scene.xml", sceneText(kCurrentVersion, kWorldElement));
    // Done after the file is written, since mode 0 also stops this test from creating anything
    // inside. The file itself stays readable; it is the missing search permission on the folder
    // that makes the open fail.
    ASSERT_EQ(chmod(dir.file("locked").c_str(), 0), 0);
    const int code = loadFromUser(scene);
    // Restored before the result is checked, so the folder's contents can be reached and removed
    // again whatever the checks say.
    chmod(dir.file("locked").c_str(), 0700);
    EXPECT_EQ(code, kLoadCannotOpen);
    EXPECT_EQ(dialogs.messages,
              std::vector<Message>{failure(("Cannot open " + scene + ": permission denied.").c_str())});
    EXPECT_TRUE(sceneUntouched(host, firstLayerId));
}

TEST_F(SceneLoad, AGoodLoadReplacesTheLayersAndKeepsWorldPartsTheFileLacks) {
    // Only RenderMode in the World element: the other settings and the cameras stay.
    const std::string text = sceneText(kCurrentVersion,
                                       "<World RenderMode=\"0\"/>\n<LayerManager><Generator TypeID=\"6\"/>"
                                       "<Generator TypeID=\"4\"/></LayerManager>\n");
    ASSERT_EQ(loadFromUser(dir.write("partial.xml", text)), kLoadOk);
    const LayerManager& m = host.manager;
    ASSERT_EQ(m.baseCount, 2);
    // Type 6 stands first in the file and type 4 second; the layers keep that order.
    EXPECT_EQ(m.baseLayers[0]->type, kTypeElevatorShaft);
    EXPECT_EQ(m.baseLayers[1]->type, kTypeJunctionBoxes);
    // Loaded layers are numbered from 1 in layer order, as towerloom-cli info names them.
    EXPECT_EQ(m.baseLayers[0]->id, 1);
    EXPECT_EQ(m.baseLayers[1]->id, 2);
    EXPECT_EQ(m.partCount, 6);
    // The one setting the file names. The values checked after it come from the scene set up
    // before the load: the window is still 23 wide, where the table's good file would have made it
    // 9.
    EXPECT_EQ(host.fakeWorld.renderMode, 0);
    EXPECT_EQ(host.fakeWorld.viewMode, 1);
    EXPECT_EQ(host.fakeWorld.windowSizeX, 23);
    EXPECT_TRUE(host.fakeWorld.topDownCamera.Position == (Vector3d{7.0f, 8.0f, 9.0f}));
    EXPECT_TRUE(dialogs.messages.empty());
}

// The layers' own readers seen through a whole load: each case loads one LayerManager body.
struct FormatCase {
    const char* name;
    const char* layers;  // content of the LayerManager element
    // Gets the manager after a successful load. An ASSERT inside it leaves only this function, so
    // the remaining cases still run.
    std::function<void(const LayerManager&)> check;
};

TEST_F(SceneLoad, FormatEdgeCasesOfTheLayerTree) {
    const FormatCase cases[] = {
        {"six base layers, five load",
         "<Generator TypeID=\"3\"/><Generator TypeID=\"4\"/><Generator TypeID=\"5\"/>"
         "<Generator TypeID=\"6\"/><Generator TypeID=\"3\"/><Generator TypeID=\"4\"/>",
         [](const LayerManager& m) {
             // Must hold before the loop reads the layers. Of the types 3, 4, 5, 6, 3, 4 in the
             // file the first five are kept and the sixth is dropped, without failing the load.
             ASSERT_EQ(m.baseCount, kMaxBaseLayers);
             const int types[] = {3, 4, 5, 6, 3};
             for (int k = 0; k < kMaxBaseLayers; ++k) EXPECT_EQ(m.baseLayers[k]->type, types[k]) << k;
         }},
        {"element names of the list are not compared", "<Layer TypeID=\"5\"/><Whatever TypeID=\"3\"/>",
         [](const LayerManager& m) {
             ASSERT_EQ(m.baseCount, 2);
             EXPECT_EQ(m.baseLayers[1]->type, kTypeBoxes);
         }},
        {"TypeID missing, of an input type or out of range: skipped",
         "<Generator/><Generator TypeID=\"0\"/><Generator TypeID=\"7\"/><Generator TypeID=\"-1\"/>"
         "<Generator TypeID=\"x\"/><Generator TypeID=\"3\"/>",
         [](const LayerManager& m) {
             // Five of the six elements are skipped and leave no gap: the last one, type 3, lands
             // at index 0.
             ASSERT_EQ(m.baseCount, 1);
             EXPECT_EQ(m.baseLayers[0]->type, kTypeBoxes);
         }},
        {"variables go by position; names are not read",
         "<Generator TypeID=\"4\"><Variables><Variable name=\"Bevel info\" OverrideValue=\"0.75\"/>"
         "<Variable name=\"renamed\" OverrideValue=\"0.125\"/></Variables></Generator>",
         [](const LayerManager& m) {
             const GeneratorBase& g = *m.baseLayers[0];
             // The file calls its first variable "Bevel info", yet 0.75 goes to variable 0, which
             // keeps its own name, Connectivity.
             EXPECT_EQ(g.variables[0].value, 0.75f);
             EXPECT_EQ(g.variables[0].name, "Connectivity");
             EXPECT_EQ(g.variables[1].value, 0.125f);
             EXPECT_EQ(g.variables[2].value, 0.3f);  // no element: default
             EXPECT_EQ(g.variables[3].value, 0.0f);
         }},
        {"two numbers in one attribute give the first; text and non-finite keep the default",
         "<Generator TypeID=\"4\"><Variables><Variable OverrideValue=\"0.25 0.75\"/>"
         "<Variable OverrideValue=\"lots\"/><Variable OverrideValue=\"nan\"/><Variable OverrideValue=\"-inf\"/>"
         "</Variables></Generator>",
         [](const LayerManager& m) {
             const GeneratorBase& g = *m.baseLayers[0];
             EXPECT_EQ(g.variables[0].value, 0.25f);
             // An unusable value still takes up its position: "lots" leaves variable 1 at 0.5,
             // "nan" leaves variable 2 at 0.3 and "-inf" leaves variable 3 at 0. The numbers after
             // it do not move up.
             EXPECT_EQ(g.variables[1].value, 0.5f);
             EXPECT_EQ(g.variables[2].value, 0.3f);
             EXPECT_EQ(g.variables[3].value, 0.0f);
         }},
        {"a loaded value is kept outside its range",
         "<Generator TypeID=\"3\"><Variables><Variable OverrideValue=\"5\"/></Variables></Generator>",
         [](const LayerManager& m) { EXPECT_EQ(m.baseLayers[0]->variables[0].value, 5.0f); }},
        {"inverse \"256\" is false, \"1\" is true; a SubLayer without Transform keeps its defaults",
         "<Generator TypeID=\"4\"><Variables>"
         "<Variable><SubLayer inverse=\"256\" TypeID=\"1\"><Transform scale_x=\"3\"/></SubLayer></Variable>"
         "<Variable><SubLayer inverse=\"1\" TypeID=\"2\"><Variables><Variable OverrideValue=\"0.3\"/>"
         "</Variables></SubLayer></Variable>"
         "</Variables></Generator>",
         [](const LayerManager& m) {
             const GeneratorBase& g = *m.baseLayers[0];
             // Both inputs are dereferenced below, so the check ends here if either was not
             // created.
             ASSERT_TRUE(g.variables[0].input && g.variables[1].input);
             const SubGenerator& squares = *g.variables[0].input;
             EXPECT_EQ(squares.type, kTypeSquares);
             // 256 is not zero and still reads as false, so "non-zero means true" does not
             // describe this attribute.
             EXPECT_FALSE(squares.inverse);
             EXPECT_EQ(squares.transform.scale_x, 3.0f);
             // The load also links the input back to the generator whose variable holds it.
             EXPECT_EQ(squares.parent, &g);
             const SubGenerator& circles = *g.variables[1].input;
             EXPECT_EQ(circles.type, kTypeCircles);
             EXPECT_TRUE(circles.inverse);
             EXPECT_EQ(circles.transform.scale_x, 1.0f);
             EXPECT_EQ(circles.variables[0].value, 0.2f);  // not read without a Transform
         }},
        {"a SubLayer of a base type or without TypeID is skipped",
         "<Generator TypeID=\"4\"><Variables>"
         "<Variable><SubLayer TypeID=\"4\"><Transform/></SubLayer></Variable>"
         "<Variable><SubLayer><Transform/></SubLayer></Variable>"
         "</Variables></Generator>",
         [](const LayerManager& m) {
             // The reverse of the base list's rule: there input types are skipped, here a base
             // type is. The variable stays without an input and the generator around it still
             // loads.
             EXPECT_EQ(m.baseLayers[0]->variables[0].input, nullptr);
             EXPECT_EQ(m.baseLayers[0]->variables[1].input, nullptr);
         }},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Not filled with the recognisable scene, so the layers checked are those from the file.
        FakeHost fresh;
        ScriptedDialogs scripted;
        SceneWorkflows loader(fresh, scripted, std::string());
        // The bare World element is there because a file without one is refused before its layers
        // could be looked at.
        const std::string text =
            sceneText(kCurrentVersion, std::string("<World/>\n<LayerManager>") + c.layers + "</LayerManager>\n");
        // Calls loadScene with the path, so no dialog answer is needed. A failed load ends the
        // whole test, as the checks would have nothing to read.
        ASSERT_EQ(loader.loadScene(dir.write("format.xml", text)), kLoadOk);
        // Skipped elements, surplus layers and unreadable values are passed over without telling
        // the user.
        EXPECT_TRUE(scripted.messages.empty());
        // Several checks read baseLayers[0] without looking at the count themselves and rely on
        // this line.
        ASSERT_GE(fresh.manager.baseCount, 1);
        c.check(fresh.manager);
    }
}

}  // namespace
}  // namespace towerloom
