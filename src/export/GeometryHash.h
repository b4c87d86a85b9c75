// GeometryHash: one 64-bit number for the geometry of an export, so that any producer of a piece
// (a bake, the runtime library, another machine) can show it made the same piece: FNV-1a (64-bit)
// over every node in order (its name and a 0 byte), then every primitive that has triangles
// (material, vertex count and index count as uint32, positions and normals as float32, indices as
// uint32, all little-endian). The positions are those of the export, in the program's frame.
#pragma once

#include <cstdint>
#include <string>

#include "export/ExportMesh.h"

namespace towerloom {

std::uint64_t geometryHash(const ExportScene& scene);

// The hash as 16 lower-case hexadecimal digits, as the command line prints it.
std::string geometryHashText(std::uint64_t hash);

}  // namespace towerloom
