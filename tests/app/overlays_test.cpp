// What the overlays say: the message line's texts, the status line of a rider, the storey a
// character is on, and the help on boarding a car.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "app/Overlays.h"
#include "ui/HelpText.h"

namespace towerloom {
namespace {

TEST(MessageLine, TellsWhatAnOutputWroteAndWhere) {
    EXPECT_EQ(savedMessage("/home/u/scene.xml"), "Saved /home/u/scene.xml");
    EXPECT_EQ(screenshotMessage("/d/screenshots/screenshot-2024-01-02-003.bmp"),
              "Screenshot /d/screenshots/screenshot-2024-01-02-003.bmp");
    EXPECT_NE(screenshotMessage("").find("not written"), std::string::npos);
    EXPECT_EQ(exportedMessage(24100, 0, 1, "/tmp/x.glb"), "Exported 24,100 triangles, storeys 0-1, to /tmp/x.glb");
    EXPECT_EQ(exportedMessage(12, -3, -3, "/tmp/y.glb"), "Exported 12 triangles, storey -3, to /tmp/y.glb");
}

TEST(MessageLine, NumbersAreGroupedByThousands) {
    const std::pair<std::size_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {24100, "24,100"}, {100000, "100,000"}, {1234567, "1,234,567"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(groupedNumber(value), text) << value;
}

TEST(CharacterStorey, WalkersCountTheFloorBelowRidersTheNearestFloor) {
    struct Case {
        float z;
        bool riding;
        int storey;
    };
    const Case cases[] = {
        {0.1f, false, 0},  {0.1f, true, 0},
        {0.05f, true, 0},  // a car a little below its floor: still storey 0, not -1
        {2.0f, true, 1},   // nearly at storey 1's floor (z 2.1): storey 1, not 0
        {2.0f, false, 0},  // flying just below storey 1's floor
        {2.1f, false, 1},  {-1.9f, false, -1},
        {-2.0f, true, -1}, {1.0e30f, false, 0},  // far beyond any storey: a number, no bad cast
    };
    for (const Case& c : cases) {
        EXPECT_EQ(characterStorey(c.z, c.riding), c.storey) << "z " << c.z << (c.riding ? " riding" : " walking");
    }
}

TEST(StatusLine, ARiderSeesThatItRidesAndWhetherTheCarStands) {
    StatusInfo info;
    info.view = HelpView::FirstPerson;
    info.hasCharacter = true;
    info.storey = 1;
    info.characterZ = 2.0f;
    const std::string walking = statusLine(info);
    EXPECT_EQ(walking.find("riding"), std::string::npos) << walking;

    info.riding = true;
    info.carStopped = false;
    const std::string moving = statusLine(info);
    EXPECT_NE(moving.find("storey 1 |"), std::string::npos) << moving;
    EXPECT_NE(moving.find("riding, car moving"), std::string::npos) << moving;
    info.carStopped = true;
    EXPECT_NE(statusLine(info).find("riding, car stopped"), std::string::npos);

    info.view = HelpView::Overview;  // the overview shows no character, so no ride either
    info.hasCharacter = false;
    EXPECT_EQ(statusLine(info).find("riding"), std::string::npos);
}

TEST(Help, FirstPersonSaysHowToBoardAndLeaveACar) {
    std::string board;
    std::string leave;
    for (const KeyHelp& k : viewHelp(HelpView::FirstPerson)) {
        if (std::string(k.keys).find("board") != std::string::npos) board = k.does;
        if (std::string(k.keys).find("leave") != std::string::npos) leave = k.does;
    }
    EXPECT_NE(board.find("stands at the floor"), std::string::npos) << board;
    EXPECT_NE(leave.find("stops"), std::string::npos) << leave;
    for (const KeyHelp& k : viewHelp(HelpView::Overview))
        EXPECT_EQ(std::string(k.keys).find("board"), std::string::npos);
}

}  // namespace
}  // namespace towerloom
