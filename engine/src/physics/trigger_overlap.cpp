// Trigger volumes need only whether two shapes overlap, not Bullet's contact
// manifolds (a box-box manifold clips faces and keeps up to four points, for a
// yes or no). Pairs with a volume are answered here in the near callback by
// exact overlap tests of the colliders' true shapes: box-box (separating
// axes), sphere-box, sphere-sphere, capsule-sphere, capsule-capsule and
// capsule-box. Pairs with a mesh go through Bullet's own narrowphase as
// before (their contacts are read in collectEvents). An
// overlap is a true one: shapes that only touch do not overlap, as a contact
// point of zero distance never counted.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "physics/world_impl.h"

namespace sk::phys {

namespace {

constexpr int kMaxParts = 16;

struct Part {
    ColliderState* s;
    btTransform at;
};

// The colliders of one side with their world placements; false if a shape is
// not one we test (a mesh) or there are too many.
bool partsOf(const Proxy& p, const btCollisionObject& o, Part* out, int& n) {
    n = 0;
    if (p.single) {
        if (p.single->kind == ColliderShape::Mesh) return false;
        out[n++] = Part{p.single, o.getWorldTransform()};
        return true;
    }
    const Body& b = *p.body;
    if (b.solids.size() > kMaxParts) return false;
    for (ColliderState* s : b.solids) {
        if (s->kind == ColliderShape::Mesh) return false;
        if (b.compound) {
            if (s->childIndex < 0) continue;
            out[n++] = Part{s, o.getWorldTransform() * b.compound->getChildTransform(s->childIndex)};
        } else if (b.solids.size() == 1) {
            out[n++] = Part{s, o.getWorldTransform()};
        }
    }
    return true;
}

bool supported(ColliderShape a, ColliderShape b) { return a != ColliderShape::Mesh && b != ColliderShape::Mesh; }

bool boxBox(const ColliderState& a, const btTransform& ta, const ColliderState& b, const btTransform& tb) {
    const btMatrix3x3& A = ta.getBasis();
    const btMatrix3x3& B = tb.getBasis();
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    const Vec3& ea = a.halfExtents;
    const Vec3& eb = b.halfExtents;
    float R[3][3], AR[3][3], T[3];
    for (int i = 0; i < 3; ++i) {
        const btVector3 ai = A.getColumn(i);
        for (int j = 0; j < 3; ++j) {
            R[i][j] = ai.dot(B.getColumn(j));
            AR[i][j] = std::fabs(R[i][j]) + 1e-6f;  // near-parallel edges give no false axis
        }
        T[i] = d.dot(ai);
    }
    for (int i = 0; i < 3; ++i) {
        const float rb = eb.x * AR[i][0] + eb.y * AR[i][1] + eb.z * AR[i][2];
        if (std::fabs(T[i]) >= ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea.x * AR[0][j] + ea.y * AR[1][j] + ea.z * AR[2][j];
        const float t = T[0] * R[0][j] + T[1] * R[1][j] + T[2] * R[2][j];
        if (std::fabs(t) >= ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * AR[i2][j] + ea[i2] * AR[i1][j];
            const float rb = eb[j1] * AR[i][j2] + eb[j2] * AR[i][j1];
            const float t = T[i2] * R[i1][j] - T[i1] * R[i2][j];
            if (std::fabs(t) >= ra + rb) return false;
        }
    }
    return true;
}

bool sphereBox(const btVector3& c, float r, const ColliderState& box, const btTransform& tb) {
    const btVector3 p = tb.invXform(c);
    const Vec3& e = box.halfExtents;
    const btVector3 q(std::clamp(p.x(), -e.x, e.x), std::clamp(p.y(), -e.y, e.y), std::clamp(p.z(), -e.z, e.z));
    return (p - q).length2() < r * r;
}

// The capsule's straight part as a segment p + s d, s in [0, 1].
void segmentOf(const ColliderState& c, const btTransform& t, btVector3& p, btVector3& d) {
    const btVector3 axis = t.getBasis().getColumn(c.axis);
    p = t.getOrigin() - axis * c.halfHeight;
    d = axis * (2 * c.halfHeight);
}

float pointSegment2(const btVector3& x, const btVector3& p, const btVector3& d) {
    const float dd = d.length2();
    const float s = dd > 0 ? std::clamp((x - p).dot(d) / dd, 0.0f, 1.0f) : 0.0f;
    return (x - (p + d * s)).length2();
}

// Squared distance between segments p1 + s d1 and p2 + t d2 (s, t in [0, 1]).
float segmentSegment2(const btVector3& p1, const btVector3& d1, const btVector3& p2, const btVector3& d2) {
    const btVector3 r = p1 - p2;
    const float a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    float s = 0, t = 0;
    if (a <= 1e-12f && e <= 1e-12f) return r.length2();
    if (a <= 1e-12f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = d1.dot(r);
        if (e <= 1e-12f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = d1.dot(d2), den = a * e - b * b;
            s = den > 0 ? std::clamp((b * f - c * e) / den, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Squared distance from the segment p + s d (s in [0, 1]) to the box of half
// extents e at the origin. The distance to a box along a line is convex and
// piecewise quadratic, its pieces cut where the line crosses a face plane:
// the least of each piece's minimum is the answer.
float segmentBox2(const btVector3& p, const btVector3& d, const Vec3& e) {
    float cuts[8];
    int n = 0;
    cuts[n++] = 0;
    cuts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) continue;
        for (float bound : {-e[i], e[i]}) {
            const float s = (bound - p[i]) / d[i];
            if (s > 0 && s < 1) cuts[n++] = s;
        }
    }
    for (int i = 1; i < n; ++i)  // a handful: insertion sort
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    float best = FLT_MAX;
    for (int k = 0; k + 1 < n; ++k) {
        const float a = cuts[k], b = cuts[k + 1], mid = 0.5f * (a + b);
        // On this piece each axis is below, inside or above its slab.
        float A = 0, B = 0, C = 0;
        for (int i = 0; i < 3; ++i) {
            const float x = p[i] + mid * d[i];
            const float bound = x < -e[i] ? -e[i] : x > e[i] ? e[i] : x;
            if (bound == x) continue;
            const float q = p[i] - bound;  // (q + s d)^2
            A += d[i] * d[i];
            B += 2 * q * d[i];
            C += q * q;
        }
        float s = A > 0 ? std::clamp(-B / (2 * A), a, b) : a;
        best = std::min({best, A * s * s + B * s + C, A * a * a + B * a + C, A * b * b + B * b + C});
    }
    return std::max(best, 0.0f);
}

bool capsuleBox(const ColliderState& cap, const btTransform& tc, const ColliderState& box, const btTransform& tb) {
    btVector3 p, d;
    segmentOf(cap, tc, p, d);
    const btVector3 lp = tb.invXform(p);
    const btVector3 ld = tb.getBasis().transpose() * d;
    return segmentBox2(lp, ld, box.halfExtents) < cap.radius * cap.radius;
}

bool overlap(const Part& x, const Part& y) {
    const ColliderState& a = *x.s;
    const ColliderState& b = *y.s;
    using S = ColliderShape;
    if (a.kind == S::Box && b.kind == S::Box) return boxBox(a, x.at, b, y.at);
    if (a.kind == S::Sphere && b.kind == S::Box) return sphereBox(x.at.getOrigin(), a.radius, b, y.at);
    if (a.kind == S::Box && b.kind == S::Sphere) return sphereBox(y.at.getOrigin(), b.radius, a, x.at);
    if (a.kind == S::Sphere && b.kind == S::Sphere) {
        const float r = a.radius + b.radius;
        return (x.at.getOrigin() - y.at.getOrigin()).length2() < r * r;
    }
    if (a.kind == S::Capsule && b.kind == S::Box) return capsuleBox(a, x.at, b, y.at);
    if (a.kind == S::Box && b.kind == S::Capsule) return capsuleBox(b, y.at, a, x.at);
    btVector3 p1, d1, p2, d2;
    if (a.kind == S::Capsule && b.kind == S::Capsule) {
        segmentOf(a, x.at, p1, d1);
        segmentOf(b, y.at, p2, d2);
        const float r = a.radius + b.radius;
        return segmentSegment2(p1, d1, p2, d2) < r * r;
    }
    const bool capsuleFirst = a.kind == S::Capsule;
    const Part& cap = capsuleFirst ? x : y;
    const Part& sph = capsuleFirst ? y : x;
    segmentOf(*cap.s, cap.at, p1, d1);
    const float r = cap.s->radius + sph.s->radius;
    return pointSegment2(sph.at.getOrigin(), p1, d1) < r * r;
}

}  // namespace

bool WorldImpl::overlapVolumes(const btCollisionObject& o0, const Proxy& p0, const btCollisionObject& o1,
                               const Proxy& p1) {
    Part a[kMaxParts], b[kMaxParts];
    int na = 0, nb = 0;
    if (!partsOf(p0, o0, a, na) || !partsOf(p1, o1, b, nb)) return false;
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j)
            if (!supported(a[i].s->kind, b[j].s->kind)) return false;
    for (int i = 0; i < na; ++i) {
        ColliderState* x = a[i].s;
        if (!x->collider) continue;
        for (int j = 0; j < nb; ++j) {
            ColliderState* y = b[j].s;
            if (!y->collider || x->body == y->body || !collidersMeet(*x, *y)) continue;
            if (!overlap(a[i], b[j])) continue;
            ColliderState* lo = x->id < y->id ? x : y;
            ColliderState* hi = lo == x ? y : x;
            volumeHits.push_back(Hit{PairTable::keyOf(lo->id, hi->id), lo, hi, -1});
        }
    }
    return true;
}

}  // namespace sk::phys
