/*
 * Writes a scene to an XML document and its text, and reads one back in small steps that a caller
 * combines. Reading goes from file to bytes to document: parseSceneFile collects the bytes and
 * hands them to parseSceneText, which sorts failures into outcomes. The other readers then work on
 * the parsed tree without changing it. No state is kept between calls, so the tree in the caller's
 * document is all they share.
 */
#include "persistence/SceneDocument.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "layers/LayerVariable.h"

namespace towerloom {

void buildSceneDocument(tinyxml2::XMLDocument& doc, const Serializable& world, const Serializable& layers) {
    // The text is passed explicitly because tinyxml2's default declaration also carries an
    // encoding attribute.
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\""));
    XmlElement* root = doc.NewElement(kSceneRootName);
    doc.InsertEndChild(root);
    writeInt(*root, kMajorVersionName, kFormatMajorVersion);
    writeInt(*root, kMinorVersionName, kFormatMinorVersion);
    writeChildElement(*root, kWorldElementName, world);
    writeChildElement(*root, kLayerManagerElementName, layers);
}

std::string printSceneDocument(const tinyxml2::XMLDocument& doc) {
    tinyxml2::XMLPrinter printer;  // not compact: the indented, one-element-per-line layout
    doc.Print(&printer);
    // CStrSize counts the terminating zero.
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

ParseOutcome parseSceneFile(const std::string& path, tinyxml2::XMLDocument& doc, int* openError) {
    if (openError != nullptr) *openError = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        if (openError != nullptr) *openError = errno;
        return ParseOutcome::CannotOpen;
    }
    // Read in chunks instead of trusting a size from seeking: directories and devices give none.
    std::string text;
    char chunk[65536];
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        text.append(chunk, got);
        // Checked after each chunk, so an endless source stops at most one chunk past the limit. A
        // file of exactly 16 MiB fills 256 chunks, passes, and ends on the next read of 0 bytes.
        if (static_cast<long>(text.size()) > kMaxSceneFileBytes) return ParseOutcome::Unreadable;
        if (got < sizeof chunk) break;
    }
    // A short read means either end of file or an error; without this test a partly read file
    // would be parsed as if whole.
    if (std::ferror(file.get())) return ParseOutcome::Unreadable;
    return parseSceneText(text.data(), text.size(), doc);
}

ParseOutcome parseSceneText(const char* text, std::size_t size, tinyxml2::XMLDocument& doc) {
    if (size > static_cast<std::size_t>(kMaxSceneFileBytes)) return ParseOutcome::Unreadable;
    // Tested before parsing because tinyxml2 reports an empty document as an error, which the
    // default case below would turn into Unreadable.
    if (std::string_view(text == nullptr ? "" : text, text == nullptr ? 0 : size).find_first_not_of(" \t\r\n") ==
        std::string_view::npos)
        return ParseOutcome::Empty;
    switch (doc.Parse(text, size)) {
        case tinyxml2::XML_SUCCESS: return ParseOutcome::Parsed;
        case tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED: return ParseOutcome::TooDeep;
        default: return ParseOutcome::Unreadable;
    }
}

int deepestSubLayerChain(const XmlElement& element) {
    int deepest = 0;
    for (const XmlElement* child = element.FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        const bool isSubLayer = std::strcmp(child->Name(), kSubLayerElementName) == 0;
        // Other elements in between add nothing but do not break the chain: a SubLayer holding a
        // plain element that holds a SubLayer gives 2.
        deepest = std::max(deepest, deepestSubLayerChain(*child) + (isSubLayer ? 1 : 0));
    }
    return deepest;
}

SceneVersion readSceneVersion(const XmlElement& root) {
    SceneVersion version;
    readInt(root, kMajorVersionName, version.major);
    readInt(root, kMinorVersionName, version.minor);
    // One zero replaces both numbers: major 2 with minor 0 becomes the current major with minor
    // 81.
    if (version.major == 0 || version.minor == 0) version = {kFormatMajorVersion, kUnversionedMinor};
    return version;
}

VersionVerdict judgeVersion(SceneVersion version) {
    if (version.major < kFormatMajorVersion) return VersionVerdict::TooOld;
    if (version.major > kFormatMajorVersion) return VersionVerdict::Newer;
    if (version.minor > kFormatMinorVersion) return VersionVerdict::Newer;
    if (version.minor < kFormatMinorVersion) return VersionVerdict::Older;
    return VersionVerdict::Current;
}

SceneParts findSceneParts(const tinyxml2::XMLDocument& doc) {
    SceneParts parts;
    // The returned pointers point into `doc` and are valid only while it lives unchanged.
    parts.root = doc.FirstChildElement(kSceneRootName);
    if (parts.root == nullptr) return parts;
    parts.world = findChild(*parts.root, kWorldElementName);
    parts.layers = findChild(*parts.root, kLayerManagerElementName);
    return parts;
}

}  // namespace towerloom
