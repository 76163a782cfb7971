// Model files: glTF 2.0 binary (.glb) meshes, materials, node hierarchies and
// animation clips, read into plain data in the engine's own frame.
//
// glTF is right-handed (+Y up, +Z forward, +X to the model's left); the engine
// is left-handed with +X to the right. Reading mirrors X (positions, normals,
// translations; a rotation (x, y, z, w) becomes (x, -y, -z, w)) and reverses
// each triangle, so the picture is the same and triangles come out clockwise
// seen from the front, as MeshData expects. glTF colours are linear; they are
// converted to the sRGB values the engine's materials and shaders work in.
//
// readModelFile is a pure function over bytes: it checks every offset, length,
// accessor, view and index against the buffer and never reads outside it, so
// hostile files give an error, never a crash. Errors start with the file's
// name and say where: "content/models/bus1.glb: accessor 3: count 5000 exceeds
// its buffer view".
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/visual/mesh_data.h"

namespace sk {

struct ModelMaterial {
    std::string name;
    Color baseColor{1, 1, 1, 1};   // sRGB, alpha as written
    Color emission{0, 0, 0, 1};    // sRGB
    std::string texture;           // the base colour image's name (or uri), if any
};

// One drawable part of a mesh: triangles with one material.
struct ModelPrimitive {
    std::shared_ptr<const MeshData> mesh;
    int material = -1;  // index into ModelFile::materials; -1: none given
};

struct ModelMesh {
    std::string name;
    std::vector<ModelPrimitive> primitives;
};

struct ModelNode {
    std::string name;   // the glTF name, or "node<i>" if it has none
    std::string path;   // "Body/DoorFront": names from the model's root down
    int parent = -1;
    std::vector<int> children;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    int mesh = -1;      // index into ModelFile::meshes
    // The camera distances its mesh is drawn at, [x, y) metres (y = 0: no
    // limit), from the naming rule of far versions: a node "Walls@far60" is
    // drawn from 60 m on in place of its sibling "Walls", which stops there
    // (several far versions each stop where the next one starts); in a model
    // of one part the far versions are children of the part's node.
    Vec2 lodRange{0, 0};
};

enum class ClipProperty { Position, Rotation, Scale };
enum class ClipInterpolation { Linear, Step };

// Keys of one property of one node. Positions and scales use xyz of each
// value; rotations are quaternions stored (x, y, z, w). Times are seconds,
// non-decreasing, one per value.
struct ClipChannel {
    std::string nodePath;  // as ModelNode::path
    int node = -1;
    ClipProperty property = ClipProperty::Position;
    ClipInterpolation interpolation = ClipInterpolation::Linear;
    std::vector<float> times;
    std::vector<Vec4> values;
};

struct ModelClip {
    std::string name;
    float length = 0;  // the last key time of any channel
    std::vector<ClipChannel> channels;
};

struct ModelFile {
    std::vector<ModelNode> nodes;     // parents before their children
    std::vector<int> roots;           // the scene's root nodes, in order
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<ModelClip> clips;

    int findNode(std::string_view path) const;   // -1 if none
    int findMesh(std::string_view name) const;   // -1 if none
    const ModelClip* findClip(std::string_view name) const;
    size_t triangleCount() const;                // of every mesh once
};

// Reads a .glb held in memory; `name` starts every error. False with `error`
// set if anything in it is malformed, out of range or unsupported.
bool readModelFile(std::span<const uint8_t> bytes, const std::string& name, ModelFile& out, std::string& error);

// Reads the file at `path` (named `path` in errors) and parses it.
bool loadModelFile(const std::string& path, ModelFile& out, std::string& error);

}  // namespace sk
