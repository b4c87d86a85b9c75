#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "export/SceneWriters.h"
#include "export/VertexPacking.h"
#include "serial/Version.h"

namespace towerloom {
namespace {

// Shortest text that reads back as the same float, whatever the process's locale.
void appendNumber(std::string& out, float value) {
    // Turning y into -y for the y-up frame makes -0 out of 0; it compares equal to 0 and is
    // replaced here.
    if (value == 0.0f) value = 0.0f;  // no "-0"
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void appendTriple(std::string& out, const char* tag, float a, float b, float c) {
    out += tag;
    out += ' ';
    appendNumber(out, a);
    out += ' ';
    appendNumber(out, b);
    out += ' ';
    appendNumber(out, c);
    out += '\n';
}

// OBJ names end at white space: "storey 3" becomes "storey_3".
std::string objName(std::string name) {
    for (char& c : name)
        if (c == ' ' || c == '\t') c = '_';
    return name;
}

}  // namespace

// A linear colour channel to four significant digits, as the material library reads it.
void appendColour(std::string& out, double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4);
    out.append(text, result.ptr);
}

ObjFiles writeObj(const ExportScene& scene, const std::string& mtlName) {
    ObjFiles files;
    files.mtl = std::string("# Towerloom ") + kVersionText + " materials\n";
    std::vector<bool> used(scene.materials.size(), false);
    for (const ExportNode& node : scene.nodes)
        for (const ExportPrimitive& p : node.primitives)
            if (!p.indices.empty() && p.material >= 0 && static_cast<size_t>(p.material) < used.size())
                used[static_cast<size_t>(p.material)] = true;
    for (size_t k = 0; k < scene.materials.size(); ++k) {
        if (!used[k]) continue;
        const ExportMaterial& m = scene.materials[k];
        files.mtl += "\nnewmtl " + objName(m.name) + "\nKd";
        // Kd is linear, like the renderers that read it; the program's texels are sRGB.
        for (const float c : m.colour) {
            files.mtl += ' ';
            appendColour(files.mtl, linearFromSrgb(c));
        }
        files.mtl += "\nKa 0 0 0\nKs 0 0 0\nillum 1\n";
    }

    std::string& obj = files.obj;
    obj = std::string("# Towerloom ") + kVersionText + ", y up, one cell = one metre\nmtllib " + mtlName + "\n";
    size_t base = 1;  // OBJ indices count from 1 across the whole file
    std::vector<std::uint32_t> remap;
    for (const ExportNode& node : scene.nodes) {
        if (node.role == ExportRole::Cars && node.triangleCount() == 0) continue;  // no cars: no group for them
        obj += "o " + objName(node.name) + "\n";
        for (const ExportPrimitive& p : node.primitives) {
            if (p.indices.empty()) continue;
            // Equal corners become one vertex; each is written where it first appears.
            const size_t n = mergeVertices(p, remap);
            std::vector<std::uint32_t> first(n, UINT32_MAX);
            for (size_t v = 0; v < p.vertexCount(); ++v)
                if (first[remap[v]] == UINT32_MAX) first[remap[v]] = static_cast<std::uint32_t>(v);
            for (size_t u = 0; u < n; ++u) {
                const float* q = &p.positions[3 * first[u]];
                appendTriple(obj, "v", q[0], q[2], -q[1]);
            }
            for (size_t u = 0; u < n; ++u) {
                const float* q = &p.normals[3 * first[u]];
                appendTriple(obj, "vn", q[0], q[2], -q[1]);
            }
            obj += "usemtl " + objName(scene.materials.at(static_cast<size_t>(p.material)).name) + "\n";
            for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
                obj += 'f';
                for (int k = 0; k < 3; ++k) {
                    const std::string index = std::to_string(base + remap[p.indices[t + k]]);
                    obj += ' ' + index + "//" + index;
                }
                obj += '\n';
            }
            base += n;
        }
    }
    return files;
}

}  // namespace towerloom
