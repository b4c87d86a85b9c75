// The export file formats. Each writer turns an ExportScene into the bytes of a file, so the
// caller decides how they reach the disk (the command line and the panel replace files whole).
// The program's world frame (z up, one cell = one metre) becomes glTF's y-up frame:
// (x, y, z) -> (x, z, -y); OBJ files use the same frame.
#pragma once

#include <string>

#include "export/ExportMesh.h"

namespace towerloom {

enum class ExportFormat { Glb, Gltf, Obj };

// Whose import conventions name the collision and navmesh nodes, so that the engine makes a
// collider and a navigation mesh of them on import (the other nodes keep their names):
//   Default  "collision"          "navmesh"
//   Godot    "collision-colonly"  "navmesh-navmesh"   (Godot's scene importer suffixes)
//   Unreal   "UCX_collision"      "navmesh"           (collision prefix; Unreal builds its own navigation)
//   Unity    "collision_collider" "navmesh_navmesh"   (Unity has no built-in rule: names an asset
//                                                      postprocessor keys on)
enum class EngineNames { Default, Godot, Unreal, Unity };
// The node name `name` of a node of `role` takes under `names`.
std::string engineNodeName(const std::string& name, ExportRole role, EngineNames names);

// How glTF files are written.
struct GltfOptions {
    bool binary = true;     // .glb; otherwise a .gltf with its buffer embedded as a data URI
    bool compress = false;  // EXT_meshopt_compression on every buffer view (readers need its decoder)
    EngineNames names = EngineNames::Default;
};

// glTF 2.0: one node per ExportNode (named as it), one material per ExportMaterial some triangle
// uses. A node built from cells stands at its first cell's centre on its storey's floor (its
// translation), with extras {"storey", "cells": [x0, y0, x1, y1]}; its mesh hangs beneath it in
// a node "<name> mesh" whose scale is the grid step of its 16-bit positions (KHR_mesh_quantization),
// normals 8-bit, equal corners merged. Collision and navmesh nodes keep float positions in the
// file's frame. The cars (scene.cars) are one node each beneath "cars", sharing one body mesh,
// at rest at their home floors; the animation "rides" moves "cars" through the ride, looping, so
// every car rides as the program shows it (running time = animation time). A node of cars
// without any is left out. Empty on failure.
std::string writeGltf(const ExportScene& scene, const GltfOptions& options);
std::string writeGltf(const ExportScene& scene, bool binary);

// A colour channel of the program's 8-bit sRGB texels (0..1) as the linear value files expect.
double linearFromSrgb(float c);

// OBJ with its material library: `mtlName` is the file name the OBJ refers to (beside it).
struct ObjFiles {
    std::string obj;
    std::string mtl;
};
ObjFiles writeObj(const ExportScene& scene, const std::string& mtlName);

}  // namespace towerloom
