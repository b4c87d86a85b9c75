// SceneDocument: the scene file as a whole. A declaration, the root element carrying the format
// version, and under it the World's element followed by the LayerManager's. What each object
// writes inside its own element is that object's business.
#pragma once

#include "serial/Version.h"

#include <cstddef>
#include <string>

#include <tinyxml2.h>

#include "serial/Serializable.h"

namespace towerloom {

inline constexpr const char* kSceneRootName = "VezezArevor";
inline constexpr const char* kWorldElementName = "World";
inline constexpr const char* kLayerManagerElementName = "LayerManager";
inline constexpr const char* kMajorVersionName = "MajorVersion";
inline constexpr const char* kMinorVersionName = "MinorVersion";

inline constexpr int kFormatMajorVersion = kVersionMajor;  // written into every saved scene
inline constexpr int kFormatMinorVersion = kVersionMinor;
inline constexpr int kUnversionedMinor = 81;  // a file without (or with zero) version numbers counts as 1.81

// Scene files are a few kilobytes; anything larger than this is refused as malformed.
inline constexpr long kMaxSceneFileBytes = 16L * 1024 * 1024;

// Fills the empty `doc`: declaration (version "1.0" only), root with the current version, then
// World and LayerManager written through writeChildElement.
void buildSceneDocument(tinyxml2::XMLDocument& doc, const Serializable& world, const Serializable& layers);

// The document as saved: declaration on the first line, one element per line, four spaces of
// indentation per level, attributes in the order added.
std::string printSceneDocument(const tinyxml2::XMLDocument& doc);

enum class ParseOutcome {
    Parsed,
    CannotOpen,  // the file cannot be opened (missing, permission denied, ...): the errno value says why
    Empty,       // nothing in the file but white space
    Unreadable,  // cannot be read, larger than kMaxSceneFileBytes, or not well-formed XML
    TooDeep,     // elements nested deeper than the XML reader accepts
};

// Reads the file at `path` whole and parses it into `doc`. `openError`, when given, receives the
// errno value of a failed open (0 otherwise).
ParseOutcome parseSceneFile(const std::string& path, tinyxml2::XMLDocument& doc, int* openError = nullptr);
// Parses `size` bytes of scene text at `text` into `doc`, with the same bounds as a file (a text
// of nothing but white space is Empty, as such a file is).
ParseOutcome parseSceneText(const char* text, std::size_t size, tinyxml2::XMLDocument& doc);

// The longest chain of SubLayer elements nested in one another under `element` (0 for none).
// Recursion follows the parsed document, whose depth the XML reader has already bounded.
int deepestSubLayerChain(const XmlElement& element);

struct SceneVersion {
    int major = 0;
    int minor = 0;
};

// Version numbers on the root; 1.81 when either is absent, not a number or zero.
SceneVersion readSceneVersion(const XmlElement& root);

enum class VersionVerdict {
    Current,  // the program's own version: nothing to say
    TooOld,   // major below 1: the file is refused
    Newer,    // saved by a newer program: warn, then load
    Older,    // saved by an older 1.x program: warn, then load
};
VersionVerdict judgeVersion(SceneVersion version);

// The elements a load needs; any of them may be null. `world` and `layers` are looked up only
// under a present root.
struct SceneParts {
    const XmlElement* root = nullptr;
    const XmlElement* world = nullptr;
    const XmlElement* layers = nullptr;
};
SceneParts findSceneParts(const tinyxml2::XMLDocument& doc);

}  // namespace towerloom
