// Fuzzes the scene loader: any bytes are parsed, checked and applied to a fresh scene; what
// loaded is written back and must load again, and one storey is generated from it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <tinyxml2.h>

#include "layers/GridMapping.h"
#include "layers/LevelGrid.h"
#include "persistence/SceneDocument.h"
#include "persistence/SceneWorkflows.h"
#include "persistence/scene_fake_host.h"
#include "platform/DialogsScripted.h"

using namespace towerloom;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS) return 0;

    FakeHost host;
    ScriptedDialogs dialogs;
    SceneWorkflows workflows(host, dialogs, std::string());
    if (workflows.loadSceneDocument(doc) != kLoadOk) return 0;

    // A scene that loaded must print and load again to the same layer list.
    tinyxml2::XMLDocument saved;
    buildSceneDocument(saved, host.world(), host.layers());
    const std::string text = printSceneDocument(saved);
    tinyxml2::XMLDocument reparsed;
    if (reparsed.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) __builtin_trap();
    FakeHost again;
    SceneWorkflows reloader(again, dialogs, std::string());
    if (reloader.loadSceneDocument(reparsed) != kLoadOk) __builtin_trap();
    if (again.manager.baseCount != host.manager.baseCount) __builtin_trap();

    // Generation must be defined for any loaded values (NaN-free but possibly huge or tiny).
    static LevelGrid* grid = new LevelGrid();  // several megabytes: made once, cleared per input
    GridMapping mapping;
    mapping.minX = -15.0f;
    mapping.minY = -15.0f;
    mapping.maxX = 15.0f;
    mapping.maxY = 15.0f;
    grid->clear();
    host.manager.generateAll(*grid, mapping, 0.0f);
    grid->connectNeighbours();
    return 0;
}
