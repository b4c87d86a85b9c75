/*
 * Turns an ExportScene into the text of an OBJ file and of its material library, both built in
 * memory. Materials come first, then each node becomes an object whose primitives write their
 * vertices, normals and faces in turn. The running index base ties faces to vertices, so it has to
 * advance by exactly the vertices written.
 */
#include <charconv>
#include <string>

#include "export/SceneWriters.h"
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

ObjFiles writeObj(const ExportScene& scene, const std::string& mtlName) {
    ObjFiles files;
    files.mtl = std::string("# Towerloom ") + kVersionText + " materials\n";
    for (const ExportMaterial& m : scene.materials) {
        files.mtl += "\nnewmtl " + objName(m.name) + "\n";
        appendTriple(files.mtl, "Kd", m.colour[0], m.colour[1], m.colour[2]);
        files.mtl += "Ka 0 0 0\nKs 0 0 0\nillum 1\n";
    }

    std::string& obj = files.obj;
    obj = std::string("# Towerloom ") + kVersionText + ", y up, one cell = one metre\nmtllib " + mtlName + "\n";
    size_t base = 1;  // OBJ indices count from 1 across the whole file
    for (const ExportNode& node : scene.nodes) {
        obj += "o " + objName(node.name) + "\n";
        for (const ExportPrimitive& p : node.primitives) {
            // Skipped before its vertices are written, so base rightly stays where it is.
            if (p.indices.empty()) continue;
            const size_t n = p.vertexCount();
            for (size_t v = 0; v < n; ++v)
                appendTriple(obj, "v", p.positions[3 * v], p.positions[3 * v + 2], -p.positions[3 * v + 1]);
            for (size_t v = 0; v < n; ++v)
                appendTriple(obj, "vn", p.normals[3 * v], p.normals[3 * v + 2], -p.normals[3 * v + 1]);
            // at() throws for a material index outside the scene's list, a negative one included.
            obj += "usemtl " + objName(scene.materials.at(static_cast<size_t>(p.material)).name) + "\n";
            for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
                obj += 'f';
                for (int k = 0; k < 3; ++k) {
                    // Position and normal share an index, as both have one entry per vertex: after
                    // a first primitive of 4 vertices base is 5, so index 0 gives "5//5".
                    const std::string index = std::to_string(base + p.indices[t + k]);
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
