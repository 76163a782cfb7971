/*
 * Builds triangle meshes on the CPU and keeps their uploaded copies. The shape builders append to
 * two caller-supplied vectors, taking the current vertex count as their index base, and addTri
 * settles the winding from the normals. init fills the primitive table, while inlineMesh converts
 * scene data through vertices, uploads it and caches it by the data's address. collect sets the
 * frame number that inlineMesh stamps on entries, so it has to run as frames advance for old
 * entries to be freed. The OpenGL calls need a current context, in the destructor too.
 */
#include "meshes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace sk::gfx {

namespace {

// Keeps every triangle clockwise seen from outside: the outward direction is
// the vertices' normal.
void addTri(std::vector<MeshVertex>& v, std::vector<uint32_t>& idx, uint32_t a, uint32_t b, uint32_t c) {
    // The three vertices must already be in v with their normals set. For the box's +X face the
    // first triangle gives a cross product of (1, 0, 0) and summed normals of (3, 0, 0); the dot
    // product is 3, so the order stays. A negative one swaps the last two corners.
    Vec3 n = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
    Vec3 out = v[a].normal + v[b].normal + v[c].normal;
    if (glm::dot(n, out) < 0) std::swap(b, c);
    idx.push_back(a);
    idx.push_back(b);
    idx.push_back(c);
}

// u and w are half-edges, so the face measures twice their length each way. The four vertices are
// its own, which keeps the normal flat and the edges between faces sharp.
void addQuadFace(std::vector<MeshVertex>& v, std::vector<uint32_t>& idx, Vec3 centre, Vec3 n, Vec3 u, Vec3 w) {
    auto base = static_cast<uint32_t>(v.size());
    v.push_back({centre - u - w, n, {0, 0}});
    v.push_back({centre - u + w, n, {0, 1}});
    v.push_back({centre + u + w, n, {1, 1}});
    v.push_back({centre + u - w, n, {1, 0}});
    addTri(v, idx, base, base + 1, base + 2);
    addTri(v, idx, base, base + 2, base + 3);
}

// Rings about the Y axis: profile(t) gives (radius, y, normal.xz scale, normal.y) for t in [0, 1].
template <class Profile>
void addLathe(std::vector<MeshVertex>& v, std::vector<uint32_t>& idx, int rings, int segments, Profile profile) {
    // Rings and segments both store one vertex more than their count: the last column repeats the
    // first column's position so that the texture's u can reach 1 instead of wrapping back to 0. A
    // sphere of 16 by 32 takes 17 * 33 = 561 vertices.
    auto base = static_cast<uint32_t>(v.size());
    for (int r = 0; r <= rings; ++r) {
        float t = static_cast<float>(r) / static_cast<float>(rings);
        Vec4 p = profile(t);
        for (int s = 0; s <= segments; ++s) {
            float a = static_cast<float>(s) / static_cast<float>(segments) * 2 * kPi;
            float ca = std::cos(a), sa = std::sin(a);
            // The tiny upward offset keeps normalize from dividing by zero should a profile return
            // a zero normal.
            Vec3 n = glm::normalize(Vec3(ca * p.z, p.w, sa * p.z) + Vec3(0, 1e-6f, 0));
            v.push_back({Vec3(ca * p.x, p.y, sa * p.x), n, {static_cast<float>(s) / static_cast<float>(segments), t}});
        }
    }
    const auto row = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // a and a + 1 are neighbours on ring r, b and b + 1 the same two columns on ring r +
            // 1.
            uint32_t a = base + static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
            uint32_t b = a + row;
            // Degenerate triangles at the poles are dropped.
            if (glm::length(glm::cross(v[b].position - v[a].position, v[a + 1].position - v[a].position)) > 1e-9f)
                addTri(v, idx, a, b, a + 1);
            // The halves of a cell are tested separately because a pole removes only one of them:
            // on the sphere's first ring a and a + 1 coincide and this half remains, on its last b
            // and b + 1 meet and the other does.
            if (glm::length(glm::cross(v[b].position - v[a + 1].position, v[b + 1].position - v[a + 1].position)) > 1e-9f)
                addTri(v, idx, a + 1, b, b + 1);
        }
}

// A fan around a centre vertex. ny is 1 or -1 for the side the disc faces, and through addTri it
// also decides the winding, so the same loop serves both caps.
void addDisc(std::vector<MeshVertex>& v, std::vector<uint32_t>& idx, float y, float radius, float ny, int segments) {
    auto centre = static_cast<uint32_t>(v.size());
    v.push_back({Vec3(0, y, 0), Vec3(0, ny, 0), {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        float a = static_cast<float>(s) / static_cast<float>(segments) * 2 * kPi;
        v.push_back({Vec3(std::cos(a) * radius, y, std::sin(a) * radius), Vec3(0, ny, 0),
                     {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
    }
    for (int s = 0; s < segments; ++s)
        addTri(v, idx, centre, centre + 1 + static_cast<uint32_t>(s), centre + 2 + static_cast<uint32_t>(s));
}

}  // namespace

// Appends without clearing, so a caller wanting one shape alone must pass empty vectors.
void buildPrimitive(PrimitiveShape shape, std::vector<MeshVertex>& v, std::vector<uint32_t>& idx) {
    const Vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    switch (shape) {
        case PrimitiveShape::Box: {
            const Vec3 normals[6] = {X, -X, Y, -Y, Z, -Z};
            for (Vec3 n : normals) {
                // The up vector must not be parallel to n, or the cross product would be zero and
                // the face would collapse; the top and bottom faces therefore take Z.
                Vec3 up = std::fabs(n.y) > 0.5f ? Z : Y;
                addQuadFace(v, idx, n * 0.5f, n, glm::cross(n, up) * 0.5f, up * 0.5f);
            }
            break;
        }
        case PrimitiveShape::Sphere:
            addLathe(v, idx, 16, 32, [](float t) {
                float phi = t * kPi;
                return Vec4(0.5f * std::sin(phi), -0.5f * std::cos(phi), std::sin(phi), -std::cos(phi));
            });
            break;
        case PrimitiveShape::Cylinder:  // 2 high, 0.5 in radius, as the capsule collider's default
            // One ring step is enough for a straight side. The caps bring their own rim vertices,
            // since a shared rim could not hold both the sideways and the vertical normal.
            addLathe(v, idx, 1, 32, [](float t) { return Vec4(0.5f, -1 + 2 * t, 1, 0); });
            addDisc(v, idx, 1, 0.5f, 1, 32);
            addDisc(v, idx, -1, 0.5f, -1, 32);
            break;
        case PrimitiveShape::Capsule:  // 2 long overall, 0.5 in radius
            addLathe(v, idx, 24, 32, [](float t) {
                // Lower half-sphere, straight side, upper half-sphere.
                if (t < 0.4f) {
                    // phi runs from 0 at the bottom pole to a quarter turn at t = 0.4, where
                    // radius 0.5 and y = -0.5 match the start of the straight side. At t = 0.2 it
                    // is 45 degrees, giving a radius of about 0.354 and y of about -0.854.
                    float phi = t / 0.4f * kPi * 0.5f;
                    return Vec4(0.5f * std::sin(phi), -0.5f - 0.5f * std::cos(phi), std::sin(phi), -std::cos(phi));
                }
                if (t > 0.6f) {
                    float phi = kPi * 0.5f + (t - 0.6f) / 0.4f * kPi * 0.5f;
                    return Vec4(0.5f * std::sin(phi), 0.5f - 0.5f * std::cos(phi), std::sin(phi), -std::cos(phi));
                }
                // Maps t from 0.4 to 0.6 onto y from -0.5 to 0.5; t = 0.5 lands on y = 0.
                return Vec4(0.5f, -0.5f + (t - 0.4f) / 0.2f, 1, 0);
            });
            break;
        case PrimitiveShape::Plane:
            addQuadFace(v, idx, Vec3(0), Y, X * 5.0f, Z * 5.0f);
            break;
        case PrimitiveShape::Quad:
            addQuadFace(v, idx, Vec3(0), -Z, X * 0.5f, Y * 0.5f);
            break;
    }
}

MeshCache::~MeshCache() {
    for (GpuMesh& m : primitives_) release(m);
    for (auto& [k, e] : inline_) release(e.mesh);
}

// The returned names belong to the caller, who must pass them to release once. GpuMesh is a plain
// value, so its copies share the same GL objects.
GpuMesh MeshCache::upload(const std::vector<MeshVertex>& v, const std::vector<uint32_t>& idx) {
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(MeshVertex)), v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.ibo);
    // The index buffer binding is recorded in the vertex array, so it has to be made while that
    // array is bound and is not undone before the array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
    glBindVertexArray(0);
    m.indexCount = static_cast<GLsizei>(idx.size());
    // The sphere is centred on the bounding box and reaches the farthest vertex. The unit box
    // gives centre 0 and radius sqrt(0.75), about 0.866. An empty mesh keeps centre and radius at
    // zero.
    Vec3 lo(1e30f), hi(-1e30f);
    for (const MeshVertex& x : v) {
        lo = glm::min(lo, x.position);
        hi = glm::max(hi, x.position);
    }
    if (!v.empty()) {
        m.centre = (lo + hi) * 0.5f;
        for (const MeshVertex& x : v) m.radius = std::max(m.radius, glm::length(x.position - m.centre));
    }
    return m;
}

// Resetting the names to zero makes a second release of the same object harmless.
void MeshCache::release(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m = GpuMesh{};
}

// The loop number is both the enum value and the table slot, which is how primitive() finds a
// shape again.
void MeshCache::init() {
    for (int s = 0; s < 6; ++s) {
        scratchV_.clear();
        scratchI_.clear();
        buildPrimitive(static_cast<PrimitiveShape>(s), scratchV_, scratchI_);
        primitives_[s] = upload(scratchV_, scratchI_);
    }
}

// Replaces whatever the output vectors held. Optional arrays count only when they have one element
// per vertex; otherwise colours stay white and normals are computed.
void MeshCache::vertices(const MeshData& data, std::vector<MeshVertex>& v, std::vector<uint32_t>& idx) {
    // Normals are made smooth where the scene gave none.
    v.assign(data.vertices.size(), MeshVertex{});
    for (size_t i = 0; i < data.vertices.size(); ++i) {
        v[i].position = data.vertices[i];
        if (data.uvs.size() == data.vertices.size()) v[i].uv = data.uvs[i];
        if (data.colors.size() == data.vertices.size()) {
            const Color& c = data.colors[i];
            v[i].color = Vec4(c.r, c.g, c.b, c.a);
        }
    }
    idx.clear();
    for (int i : data.indices) idx.push_back(static_cast<uint32_t>(i));
    if (data.normals.size() == data.vertices.size()) {
        for (size_t i = 0; i < data.vertices.size(); ++i) v[i].normal = data.normals[i];
    } else {
        // The cross product is left unnormalised, so its length, twice the triangle's area,
        // weights the sum: larger triangles pull a shared normal harder. Its direction follows the
        // index order, which is not corrected here. Leftover indices short of a triangle add
        // nothing.
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            MeshVertex& a = v[idx[t]];
            MeshVertex& b = v[idx[t + 1]];
            MeshVertex& c = v[idx[t + 2]];
            Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
            a.normal += n;
            b.normal += n;
            c.normal += n;
        }
        // A vertex used by no triangle still has a zero sum, which a plain normalize could not
        // handle.
        for (MeshVertex& x : v) x.normal = normalizedOrZero(x.normal);
    }
}

// The reference survives later insertions, as unordered_map does not move its elements, but ends
// when collect erases the entry.
const GpuMesh& MeshCache::inlineMesh(const MeshData& data) {
    auto it = inline_.find(&data);
    Vec3 first = data.vertices.empty() ? Vec3(0) : data.vertices.front();
    if (it != inline_.end()) {
        Entry& e = it->second;
        // These four values stand in for comparing the whole contents on each call. The first
        // vertex helps where a new array of equal size occupies the old address.
        if (e.vertexData == data.vertices.data() && e.vertexCount == data.vertices.size() &&
            e.indexCount == data.indices.size() && e.first == first) {
            e.lastUsed = frame_;
            return e.mesh;
        }
        // The old GL objects must go before insert_or_assign overwrites their names below.
        release(e.mesh);
    }
    vertices(data, scratchV_, scratchI_);
    Entry e;
    e.vertexData = data.vertices.data();
    e.vertexCount = data.vertices.size();
    e.indexCount = data.indices.size();
    e.first = first;
    e.lastUsed = frame_;
    e.mesh = upload(scratchV_, scratchI_);
    auto [pos, inserted] = inline_.insert_or_assign(&data, e);
    (void)inserted;
    return pos->second.mesh;
}

void MeshCache::collect(uint64_t frame) {
    frame_ = frame;
    if (frame % 300 != 0) return;
    for (auto it = inline_.begin(); it != inline_.end();) {
        // An entry last stamped 310 survives the sweep at 600, being 290 frames old, and goes at
        // 900. Exactly 300 frames is still kept.
        if (frame - it->second.lastUsed > 300) {
            release(it->second.mesh);
            it = inline_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace sk::gfx
