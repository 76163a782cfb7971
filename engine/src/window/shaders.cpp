#include "shaders.h"

namespace sk::gfx::shaders {

// Meshes: a sun with soft shadows, a sky-to-ground ambient so faces that
// turn away from the sun still read, up to four point lights, and a little
// distance haze in the sky's horizon colour. Without shadows or point lights
// (SK_VERTEX_LIT) the sun and haze are worked out per vertex, which is exact
// for the flat faces of roads and boxes and saves a software rasteriser most
// of its per-pixel work.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform mat4 uShadowMat;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCamPos;
uniform float uFogDensity;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uFogColor;
uniform int uLit;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
out vec3 vLight;
out float vFog;
out vec3 vColor;  // the whole colour, for untextured surfaces lit per vertex
out vec4 vTint;   // the vertex colour (palette and baked occlusion), white for shapes

vec3 shoulder(vec3 c) {
    // A soft shoulder instead of a hard clip, so sunlit pale surfaces keep
    // their shading; colours below 0.7 are left as they are.
    vec3 over = max(c - 0.7, 0.0);
    return min(c, 0.7) + 0.3 * (1.0 - exp(-over / 0.3));
}

void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv;
    vTint = aColor;
    vShadow = uShadowMat * w;
    vFog = 1.0 - exp(-uFogDensity * length(w.xyz - uCamPos));
#ifdef SK_VERTEX_LIT
    vec3 n = normalize(vNormal);
    vLight = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uSunColor * max(dot(n, -uSunDir), 0.0);
    vec3 base = uColor.rgb * aColor.rgb;
    vColor = uLit == 1 ? mix(shoulder(base * vLight + uEmission), uFogColor, vFog) : base + uEmission;
#else
    vLight = vec3(0.0);
    vColor = vec3(0.0);
#endif
    gl_Position = uViewProj * w;
}
)";

const char* const kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
in vec3 vLight;
in float vFog;
in vec3 vColor;
in vec4 vTint;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uLit;
uniform int uHasTex;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform int uShadowOn;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
uniform sampler2D uTex;
uniform vec3 uFogColor;
uniform int uPointCount;
uniform vec4 uPointPos[4];
uniform vec3 uPointColor[4];
layout(location = 0) out vec4 fragColor;

#ifndef SK_VERTEX_LIT
float sunShadow(vec3 n) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - clamp(dot(n, -uSunDir), 0.0, 1.0));
    float z = p.z - bias;
    float s = 0.0;
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.75, -0.75) * uShadowTexel, z));
    s += texture(uShadowMap, vec3(p.xy + vec2( 0.75, -0.75) * uShadowTexel, z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.75,  0.75) * uShadowTexel, z));
    s += texture(uShadowMap, vec3(p.xy + vec2( 0.75,  0.75) * uShadowTexel, z));
    return s * 0.25;
}
#endif

vec3 shoulder(vec3 c) {
    vec3 over = max(c - 0.7, 0.0);
    return min(c, 0.7) + 0.3 * (1.0 - exp(-over / 0.3));
}

void main() {
#ifdef SK_VERTEX_LIT
    if (uHasTex == 0) {
        fragColor = vec4(vColor, uColor.a * vTint.a);
        return;
    }
#endif
    vec4 base = uColor * vTint;
    if (uHasTex == 1) base *= texture(uTex, vUv);
    vec3 col;
    if (uLit == 1) {
#ifdef SK_VERTEX_LIT
        vec3 light = vLight;
#else
        vec3 n = normalize(vNormal);
        float ndl = max(dot(n, -uSunDir), 0.0);
        // Decided per draw, not per pixel, so unshadowed frames skip the lookups.
        float sh = 1.0;
        if (uShadowOn == 1) sh = sunShadow(n);
        vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uSunColor * ndl * sh;
        for (int i = 0; i < 4; ++i) {
            if (i >= uPointCount) break;
            vec3 d = uPointPos[i].xyz - vWorld;
            float len = length(d);
            float att = clamp(1.0 - len / uPointPos[i].w, 0.0, 1.0);
            light += uPointColor[i] * max(dot(n, d / max(len, 0.0001)), 0.0) * att * att;
        }
#endif
        col = mix(shoulder(base.rgb * light + uEmission), uFogColor, vFog);
    } else {
        col = base.rgb + uEmission;
    }
    fragColor = vec4(col, base.a);
}
)";

const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uLightMvp;
void main() { gl_Position = uLightMvp * vec4(aPos, 1.0); }
)";

const char* const kDepthFragment = R"(
void main() {}
)";

// The sky: a grid over the whole screen at the far plane. Each grid point
// looks up its own view direction and works out the sky there (gradient,
// clouds, the sun's glow); the pixels between blend the grid's colours, which
// a sky as soft as this one does not show, and costs a software rasteriser
// next to nothing per pixel. A sky image is looked up per pixel instead.
const char* const kSkyVertex = R"(
layout(location = 0) in vec2 aNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform float uRotation;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uToSun;
uniform vec3 uSunColor;
out vec3 vColor;
out vec3 vDir;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
}
float clouds(vec2 p) {
    float v = 0.0;
    float a = 0.5;
    for (int i = 0; i < 4; ++i) {
        v += a * noise(p);
        p = p * 2.03 + vec2(17.0, 9.0);
        a *= 0.5;
    }
    return v;
}

void main() {
    vec4 far = uInvViewProj * vec4(aNdc, 1.0, 1.0);
    vec3 d = normalize(far.xyz / far.w - uCamPos);
    // The sky turns about the vertical; the sun stays where the light is.
    float c = cos(uRotation);
    float s = sin(uRotation);
    vec3 r = vec3(c * d.x - s * d.z, d.y, s * d.x + c * d.z);
    vDir = r;
    vec3 col;
    if (d.y >= 0.0) {
        col = mix(uHorizon, uZenith, pow(d.y, 0.6));
        vec2 p = r.xz / (r.y + 0.12) * 1.4;
        float cover = smoothstep(0.5, 0.8, clouds(p)) * smoothstep(0.0, 0.15, d.y);
        col = mix(col, vec3(1.0) * (0.75 + 0.25 * uSunColor), cover * 0.8);
    } else {
        col = mix(uHorizon, uGround, pow(min(-d.y * 4.0, 1.0), 0.5));
    }
    float sun = max(dot(d, uToSun), 0.0);
    col += uSunColor * (pow(sun, 64.0) * 0.5 + pow(sun, 12.0) * 0.18);
    vColor = col;
    gl_Position = vec4(aNdc, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec3 vColor;
in vec3 vDir;
uniform int uHasTex;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;
void main() {
    if (uHasTex == 1) {
        vec3 r = normalize(vDir);
        vec2 uv = vec2(atan(r.x, r.z) / 6.2831853 + 0.5, asin(clamp(r.y, -1.0, 1.0)) / 3.1415927 + 0.5);
        fragColor = vec4(texture(uTex, uv).rgb, 1.0);
    } else {
        fragColor = vec4(vColor, 1.0);
    }
}
)";

// The canvas, text (signed distance field), flares and 3D text share one
// vertex layout; kind says which look a vertex takes.
const char* const kUiVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aKind;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
out float vKind;
void main() {
    vUv = aUv;
    vColor = aColor;
    vKind = aKind;
    gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vKind;
uniform sampler2D uTex;
uniform sampler2D uFont;
layout(location = 0) out vec4 fragColor;
void main() {
    if (vKind > 1.5) {
        // A soft round glow: lens flares and the frame-time graph's dots.
        float r2 = dot(vUv * 2.0 - 1.0, vUv * 2.0 - 1.0);
        fragColor = vec4(vColor.rgb, vColor.a * exp(-r2 * 4.0) * step(r2, 1.0));
    } else if (vKind > 0.5) {
        // Four distance samples a pixel (a rotated grid): a stroke thinner
        // than a pixel, as small text in a small window has, still covers the
        // pixels it crosses instead of falling between their centres; large
        // text keeps a one-pixel edge.
        vec2 dx = dFdx(vUv), dy = dFdy(vUv);
        float w = max(fwidth(texture(uFont, vUv).r) * 0.5, 0.002);
        float a = 0.0;
        a += smoothstep(0.5 - w, 0.5 + w, texture(uFont, vUv + dx * 0.125 + dy * 0.375).r);
        a += smoothstep(0.5 - w, 0.5 + w, texture(uFont, vUv - dx * 0.125 - dy * 0.375).r);
        a += smoothstep(0.5 - w, 0.5 + w, texture(uFont, vUv + dx * 0.375 - dy * 0.125).r);
        a += smoothstep(0.5 - w, 0.5 + w, texture(uFont, vUv - dx * 0.375 + dy * 0.125).r);
        fragColor = vec4(vColor.rgb, vColor.a * a * 0.25);
    } else {
        fragColor = vColor * texture(uTex, vUv);
    }
}
)";

// A few pixels at a flare's place, depth-tested, to learn whether anything
// hides the light.
const char* const kProbeVertex = R"(
uniform vec4 uAt;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) - 1.0;
    gl_Position = vec4(uAt.xy + corner * uAt.w, uAt.z, 1.0);
}
)";

const char* const kProbeFragment = R"(
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

}  // namespace sk::gfx::shaders
