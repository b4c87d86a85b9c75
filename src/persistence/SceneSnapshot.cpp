#include "persistence/SceneSnapshot.h"

#include <algorithm>
#include <cstddef>

#include <tinyxml2.h>

#include "layers/LayerManager.h"
#include "persistence/SceneDocument.h"
#include "persistence/SceneWorkflows.h"

namespace towerloom {
namespace {

// How the scene is looked at: the World's children and attributes that no step records.
constexpr const char* kViewChildren[] = {"Camera", "Character"};
constexpr const char* kViewAttributes[] = {"VisualMode", "RenderMode"};

}  // namespace

std::string takeSceneSnapshot(SceneHost& host) {
    tinyxml2::XMLDocument doc;
    buildSceneDocument(doc, host.world(), host.layers());
    if (XmlElement* root = doc.FirstChildElement(kSceneRootName)) {
        if (XmlElement* world = root->FirstChildElement(kWorldElementName)) {
            for (const char* name : kViewChildren) {
                while (XmlElement* child = world->FirstChildElement(name)) world->DeleteChild(child);
            }
            for (const char* name : kViewAttributes) world->DeleteAttribute(name);
        }
    }
    tinyxml2::XMLPrinter printer(nullptr, true);  // compact: no indentation, no line breaks
    doc.Print(&printer);
    return std::string(printer.CStr(), static_cast<std::size_t>(std::max(printer.CStrSize() - 1, 0)));
}

int restoreSceneSnapshot(SceneWorkflows& workflows, const std::string& snapshot) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(snapshot.data(), snapshot.size()) != tinyxml2::XML_SUCCESS) return kLoadMalformed;
    return workflows.loadSceneDocument(doc);
}

}  // namespace towerloom
