// Rotation keys to quaternion keys. The pose a span should show is worked out
// in double precision (the Euler angles blended one by one, or the spherical
// blend of two quaternions). A turn about one axis is cut into equal pieces
// small enough for a normalised lerp; a turn about several axes (not a great
// circle) is cut the same way and then halved until the lerp of the stored
// keys stays within the tolerance at a few points of every piece.
#include "anim/anim_rotation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace sk::detail {

namespace {

constexpr double kPiD = 3.14159265358979323846;
// A span is cut into at most this many pieces, and a piece of a turn about
// several axes halved at most kMaxDepth times.
constexpr int kMaxPieces = 1024;
constexpr int kMaxDepth = 8;
// A normalised lerp over a turn of this many degrees about one axis strays at
// most kRotationTolerance from the turn.
constexpr double kGeodesicPiece = 20;

struct Q {
    double x, y, z, w;
};

Q mul(const Q& a, const Q& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

double dot(const Q& a, const Q& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Q normalized(const Q& q) {
    const double n = std::sqrt(dot(q, q));
    return n > 0 ? Q{q.x / n, q.y / n, q.z / n, q.w / n} : Q{0, 0, 0, 1};
}

// As quatFromEuler: Z first, then X, then Y.
Q fromEuler(double xDeg, double yDeg, double zDeg) {
    const double h = kPiD / 360.0;
    const Q qx{std::sin(xDeg * h), 0, 0, std::cos(xDeg * h)};
    const Q qy{0, std::sin(yDeg * h), 0, std::cos(yDeg * h)};
    const Q qz{0, 0, std::sin(zDeg * h), std::cos(zDeg * h)};
    return mul(mul(qy, qx), qz);
}

Q slerp(const Q& a, const Q& b, double u) {
    const double c = std::clamp(dot(a, b), -1.0, 1.0);
    const double theta = std::acos(c);
    if (theta < 1e-9) return a;
    const double s = std::sin(theta);
    const double wa = std::sin((1 - u) * theta) / s, wb = std::sin(u * theta) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// Degrees between two rotations, from the vector part of a^-1 b (an arc cosine
// of the dot product would lose small angles in rounding).
double angleBetween(const Q& a, const Q& b) {
    const Q r = mul(Q{-a.x, -a.y, -a.z, a.w}, b);
    return std::atan2(std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z), std::fabs(r.w)) * 360.0 / kPiD;
}

// The pose along one span of the written keys, for s in [0, 1].
struct SpanPose {
    bool euler;
    const float* a;  // the key's values
    const float* b;
    Q qa, qb;  // quaternion keys, normalised, b on a's side

    Q at(double s) const {
        if (!euler) return slerp(qa, qb, s);
        auto e = [&](int i) { return a[i] + (static_cast<double>(b[i]) - a[i]) * s; };
        return fromEuler(e(0), e(1), e(2));
    }
};

// A float quaternion that glm::normalize leaves as it is, on the side of `prev`.
Quat stored(const Q& q, const Quat* prev) {
    Quat f(static_cast<float>(q.w), static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z));
    for (int i = 0; i < 4; ++i) {
        Quat n = glm::normalize(f);
        if (n == f) break;
        f = n;
    }
    if (prev && glm::dot(*prev, f) < 0) f = -f;
    return f;
}

Q widen(const Quat& q) { return {q.x, q.y, q.z, q.w}; }

class Emitter {
public:
    Emitter(std::vector<float>& times, std::vector<float>& values) : times_(times), values_(values) {}

    void emit(float t, const Quat& q) {
        times_.push_back(t);
        for (float v : {q.x, q.y, q.z, q.w}) values_.push_back(v);
        last_ = q;
    }
    const Quat& last() const { return last_; }

    // Emits keys for (sa, sb] of a span from ta to tb; the key at sa is `fa`.
    void span(const SpanPose& pose, float ta, float tb, double sa, double sb, const Quat& fa, const Quat& fb,
              int depth) {
        const float a[4] = {fa.x, fa.y, fa.z, fa.w}, b[4] = {fb.x, fb.y, fb.z, fb.w};
        bool fits = true;
        for (double u : {0.25, 0.5, 0.75}) {
            const Quat got = blendRotation(a, b, static_cast<float>(u));
            if (angleBetween(widen(got), pose.at(sa + (sb - sa) * u)) > kRotationTolerance) {
                fits = false;
                break;
            }
        }
        if (fits || depth >= kMaxDepth) {
            emit(sb >= 1 ? tb : ta + static_cast<float>((tb - ta) * sb), fb);
            return;
        }
        const double sm = (sa + sb) / 2;
        const Quat fm = stored(pose.at(sm), &fa);
        span(pose, ta, tb, sa, sm, fa, fm, depth + 1);
        Quat fb2 = fb;
        if (glm::dot(fm, fb2) < 0) fb2 = -fb2;
        span(pose, ta, tb, sm, sb, fm, fb2, depth + 1);
    }

private:
    std::vector<float>& times_;
    std::vector<float>& values_;
    Quat last_{1, 0, 0, 0};
};


// Pieces of at most `step` degrees for a turn (keys of any size, even not numbers).
int pieces(double turn, double step) {
    const double n = std::ceil(turn / step);
    return n >= 1 ? static_cast<int>(std::min(n, double(kMaxPieces))) : 1;
}

void compileKeys(const Array<Array<float>>& keys, bool euler, bool stepped, std::vector<float>& times,
                 std::vector<float>& values) {
    Emitter out(times, values);
    auto keyPose = [&](size_t k) {
        const float* v = keys.at(k).data() + 1;
        return euler ? fromEuler(v[0], v[1], v[2]) : normalized(Q{v[0], v[1], v[2], v[3]});
    };
    Q prev = keyPose(0);
    out.emit(keys.at(0).at(0), stored(prev, nullptr));
    for (size_t k = 1; k < keys.size(); ++k) {
        Q q = keyPose(k);
        // Quaternion keys turn the short way from the key before.
        if (!euler && dot(prev, q) < 0) q = Q{-q.x, -q.y, -q.z, -q.w};
        const float ta = keys.at(k - 1).at(0), tb = keys.at(k).at(0);
        if (stepped || !(tb > ta)) {
            out.emit(tb, stored(q, &out.last()));
            prev = q;
            continue;
        }
        const float* va = keys.at(k - 1).data() + 1;
        const float* vb = keys.at(k).data() + 1;
        SpanPose pose{euler, va, vb, prev, q};
        int moving = 0;
        double turn = 0;
        if (euler) {
            for (int i = 0; i < 3; ++i) {
                moving += va[i] != vb[i];
                turn += std::fabs(double(vb[i]) - va[i]);
            }
        } else {
            turn = angleBetween(prev, q);
        }
        if (!euler || moving <= 1) {
            // A turn about one axis: the lerp's error depends on the angle alone,
            // so equal pieces of kGeodesicPiece degrees are enough.
            const int n = pieces(turn, kGeodesicPiece);
            for (int i = 1; i <= n; ++i) {
                const double sb = double(i) / n;
                out.emit(i == n ? tb : ta + static_cast<float>((tb - ta) * sb), stored(pose.at(sb), &out.last()));
            }
        } else {
            // The same pieces (the sum of the angles bounds the turn, so each key's
            // side can be picked from the one before), then halves where the
            // blend strays from the blended angles.
            const int n = pieces(turn, kGeodesicPiece);
            for (int i = 1; i <= n; ++i) {
                const double sa = double(i - 1) / n, sb = double(i) / n;
                const Quat fa = out.last();
                out.span(pose, ta, tb, sa, sb, fa, stored(pose.at(sb), &fa), 0);
            }
        }
        prev = q;
    }
}

// Compiled tracks by their keys: a prefab's clips are compiled once, not once
// per copy of it.
struct CachedTrack {
    bool euler, stepped;
    std::vector<float> keys;  // the rows, one after the other
    std::vector<float> times, values;
};

struct TrackCache {
    std::mutex mutex;
    std::unordered_map<uint64_t, std::vector<CachedTrack>> tracks;
    size_t count = 0;
};

TrackCache& cache() {
    static TrackCache c;
    return c;
}

// Distinct tracks kept at most; past this the cache starts again.
constexpr size_t kMaxCached = 4096;

uint64_t hashOf(const Array<Array<float>>& keys, bool euler, bool stepped) {
    uint64_t h = 1469598103934665603ull ^ (euler ? 1 : 2) ^ (stepped ? 4 : 8);
    for (const Array<float>& row : keys)
        for (float f : row) {
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    return h;
}

bool sameKeys(const CachedTrack& c, const Array<Array<float>>& keys, bool euler, bool stepped) {
    if (c.euler != euler || c.stepped != stepped) return false;
    size_t i = 0;
    for (const Array<float>& row : keys)
        for (float f : row)
            if (i >= c.keys.size() || std::memcmp(&c.keys[i++], &f, sizeof f) != 0) return false;
    return i == c.keys.size();
}

}  // namespace

void compileRotationKeys(const Array<Array<float>>& keys, bool euler, bool stepped, std::vector<float>& times,
                         std::vector<float>& values) {
    TrackCache& c = cache();
    const uint64_t h = hashOf(keys, euler, stepped);
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.tracks.find(h);
    if (it != c.tracks.end())
        for (const CachedTrack& t : it->second)
            if (sameKeys(t, keys, euler, stepped)) {
                times.insert(times.end(), t.times.begin(), t.times.end());
                values.insert(values.end(), t.values.begin(), t.values.end());
                return;
            }
    if (c.count >= kMaxCached) {
        c.tracks.clear();
        c.count = 0;
    }
    CachedTrack t{euler, stepped, {}, {}, {}};
    for (const Array<float>& row : keys) t.keys.insert(t.keys.end(), row.begin(), row.end());
    compileKeys(keys, euler, stepped, t.times, t.values);
    times.insert(times.end(), t.times.begin(), t.times.end());
    values.insert(values.end(), t.values.begin(), t.values.end());
    c.tracks[h].push_back(std::move(t));
    ++c.count;
}

}  // namespace sk::detail
