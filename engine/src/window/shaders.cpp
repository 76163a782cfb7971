#include "shaders.h"

namespace sk::gfx::shaders {

// Meshes: a sun with soft shadows, a sky-to-ground ambient so faces that
// turn away from the sun still read, up to four point lights, and distance
// fog towards the sky's horizon colour. Without shadows or point lights
// (SK_VERTEX_LIT) the sun is worked out per vertex, which is exact for the
// flat faces of roads and boxes and saves a software rasteriser most of its
// per-pixel work. SK_TEXTURED and SK_SHADOWS pick the variants with a texture
// and with the shadow map: a software rasteriser works out both sides of
// every branch for every pixel, so what a draw does not use is compiled out.
// The fog is worked out per pixel from the offset to the camera (linear
// across a triangle, so a road's two far corners do not fog its near end), or
// lit per vertex, from the pixel's depth and place on the screen;
// SK_NO_FOG leaves it out of draws that lie wholly before the fog starts.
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
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uLit;
out vec3 vRel;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
out vec3 vLight;
out vec4 vColor;  // the whole colour before fog and its alpha, for untextured surfaces lit per vertex
out vec4 vTint;   // the vertex colour (palette and baked occlusion), white for shapes

vec3 shoulder(vec3 c) {
    // A soft shoulder instead of a hard clip, so sunlit pale surfaces keep
    // their shading; colours below 0.7 are left as they are.
    vec3 over = max(c - 0.7, 0.0);
    return min(c, 0.7) + 0.3 * (1.0 - exp(-over / 0.3));
}

void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vRel = w.xyz - uCamPos;
    vNormal = uNormalMat * aNormal;
    vUv = aUv;
    vTint = aColor;
#ifdef SK_SHADOWS
    vShadow = uShadowMat * w;
#else
    vShadow = vec4(0.0);
#endif
#ifdef SK_VERTEX_LIT
    vec3 n = normalize(vNormal);
    vLight = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uSunColor * max(dot(n, -uSunDir), 0.0);
    vec3 base = uColor.rgb * aColor.rgb;
    vColor = vec4(uLit == 1 ? shoulder(base * vLight + uEmission) : base + uEmission, uColor.a * aColor.a);
#else
    vLight = vec3(0.0);
    vColor = vec4(0.0);
#endif
    gl_Position = uViewProj * w;
}
)";

const char* const kMeshFragment = R"(
in vec3 vRel;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
in vec3 vLight;
in vec4 vColor;
in vec4 vTint;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uLit;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
uniform sampler2D uTex;
uniform vec3 uFogColor;
uniform vec2 uFog;  // fog = clamp(distance * x + y, 0, 1), eased; 0 for unlit surfaces
uniform vec4 uFogRay;  // window pixel to the tangents of its view ray: xy * scale + offset
uniform vec3 uCamPos;
uniform int uPointCount;
uniform vec4 uPointPos[4];
uniform vec3 uPointColor[4];
layout(location = 0) out vec4 fragColor;

#ifdef SK_SHADOWS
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

vec3 fogged(vec3 c) {
#ifdef SK_NO_FOG
    return c;
#else
#ifdef SK_VERTEX_LIT
    // The distance from the pixel's view depth (1 / gl_FragCoord.w) along
    // its ray through the screen: no offset to interpolate.
    vec2 ray = gl_FragCoord.xy * uFogRay.xy + uFogRay.zw;
    float dist = sqrt(1.0 + dot(ray, ray)) / gl_FragCoord.w;
#else
    float dist = sqrt(dot(vRel, vRel));
#endif
    float f = clamp(dist * uFog.x + uFog.y, 0.0, 1.0);
    return mix(c, uFogColor, f * f * (3.0 - 2.0 * f));
#endif
}

void main() {
#if defined(SK_VERTEX_LIT) && !defined(SK_TEXTURED)
    fragColor = vec4(fogged(vColor.rgb), vColor.a);
#else
    vec4 base = uColor * vTint;
#ifdef SK_TEXTURED
    base *= texture(uTex, vUv);
#endif
#ifdef SK_VERTEX_LIT
    vec3 light = vLight;
#else
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, -uSunDir), 0.0);
    float sh = 1.0;
#ifdef SK_SHADOWS
    sh = sunShadow(n);
#endif
    vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uSunColor * ndl * sh;
    vec3 world = vRel + uCamPos;
    for (int i = 0; i < 4; ++i) {
        if (i >= uPointCount) break;
        vec3 d = uPointPos[i].xyz - world;
        float len = length(d);
        float att = clamp(1.0 - len / uPointPos[i].w, 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, d / max(len, 0.0001)), 0.0) * att * att;
    }
#endif
    vec3 col = uLit == 1 ? shoulder(base.rgb * light + uEmission) : base.rgb + uEmission;
    fragColor = vec4(fogged(col), base.a);
#endif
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

// The sky's bake: one triangle over a cube face; each texel works out the
// sky in its own direction (gradient, clouds) or looks the sky image up. The
// sun's glow is left out: it does not turn with the sky.
const char* const kSkyBakeVertex = R"(
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kSkyBakeFragment = R"(
uniform mat3 uFace;
uniform float uSize;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunColor;
uniform int uHasTex;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;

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
    vec2 st = gl_FragCoord.xy / uSize * 2.0 - 1.0;
    vec3 r = normalize(uFace * vec3(st, 1.0));
    vec3 col;
    if (uHasTex == 1) {
        vec2 uv = vec2(atan(r.x, r.z) / 6.2831853 + 0.5, asin(clamp(r.y, -1.0, 1.0)) / 3.1415927 + 0.5);
        col = texture(uTex, uv).rgb;
    } else if (r.y >= 0.0) {
        col = mix(uHorizon, uZenith, pow(r.y, 0.6));
        vec2 p = r.xz / (r.y + 0.12) * 1.4;
        float cover = smoothstep(0.5, 0.8, clouds(p)) * smoothstep(0.0, 0.15, r.y);
        col = mix(col, vec3(1.0) * (0.75 + 0.25 * uSunColor), cover * 0.8);
    } else {
        col = mix(uHorizon, uGround, pow(min(-r.y * 4.0, 1.0), 0.5));
    }
    fragColor = vec4(col, 1.0);
}
)";

// The sky each frame: one triangle over the screen at the far plane. The view
// direction, unnormalised, is linear across the screen, so it is worked out at
// the corners only; it is turned about the vertical by the sky's rotation and
// looks the baked cube up. The sun's glow (powers by squaring: a software
// rasteriser pays dearly for pow) is added where the light is; SK_NO_SUN
// leaves it out for views that look more than 60 degrees away from the sun
// everywhere (the glow there is below a thousandth).
const char* const kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform float uRotation;
out vec3 vDir;
void main() {
    vec2 ndc = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInvViewProj * vec4(ndc, 1.0, 1.0);
    vec3 d = far.xyz - uCamPos * far.w;
    if (far.w < 0.0) d = -d;
    float c = cos(uRotation);
    float s = sin(uRotation);
    vDir = vec3(c * d.x - s * d.z, d.y, s * d.x + c * d.z);
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec3 vDir;
uniform samplerCube uSky;
uniform vec3 uToSun;
uniform vec3 uSunColor;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 col = texture(uSky, vDir).rgb;
#ifndef SK_NO_SUN
    float sun = max(dot(vDir, uToSun) * inversesqrt(dot(vDir, vDir)), 0.0);
    float s2 = sun * sun;
    float s4 = s2 * s2;
    float s8 = s4 * s4;
    float s16 = s8 * s8;
    float s64 = s16 * s16;
    s64 *= s64;
    col += uSunColor * (s64 * 0.5 + s8 * s4 * 0.18);
#endif
    fragColor = vec4(col, 1.0);
}
)";

// Blob shadows: black, as dark as the blob's strength at its centre and
// fading smoothly to nothing at the quad's inscribed ellipse.
const char* const kBlobVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in float aStrength;
uniform mat4 uViewProj;
out vec2 vLocal;
out float vStrength;
void main() {
    vLocal = aLocal;
    vStrength = aStrength;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kBlobFragment = R"(
in vec2 vLocal;
in float vStrength;
layout(location = 0) out vec4 fragColor;
void main() {
    float k = max(1.0 - dot(vLocal, vLocal), 0.0);
    fragColor = vec4(0.0, 0.0, 0.0, vStrength * k * k);
}
)";

// The canvas, text (signed distance field), flares and 3D text share one
// vertex layout; each look (plain colour, image, text, glow) is a program of
// its own, since a software rasteriser works out every branch of a shader
// for every pixel.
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
#if defined(SK_UI_GLOW)
    // A soft round glow: lens flares and the frame-time graph's dots.
    float r2 = dot(vUv * 2.0 - 1.0, vUv * 2.0 - 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * exp(-r2 * 4.0) * step(r2, 1.0));
#elif defined(SK_UI_TEXT)
    // Four distance samples a pixel (a rotated grid): a stroke thinner than a
    // pixel, as small text in a small window has, still covers the pixels it
    // crosses instead of falling between their centres; large text keeps a
    // one-pixel edge.
    vec2 dx = dFdx(vUv), dy = dFdy(vUv);
    float w = max(fwidth(texture(uFont, vUv).r) * 0.5, 0.002);
    float a = 0.0;
    a += smoothstep(0.5 - w, 0.5 + w, texture(uFont, vUv + dx * 0.125 + dy * 0.375).r);
    a += smoothstep(0.5 - w, 0.5 + w, texture(uFont, vUv - dx * 0.125 - dy * 0.375).r);
    a += smoothstep(0.5 - w, 0.5 + w, texture(uFont, vUv + dx * 0.375 - dy * 0.125).r);
    a += smoothstep(0.5 - w, 0.5 + w, texture(uFont, vUv - dx * 0.375 + dy * 0.125).r);
    fragColor = vec4(vColor.rgb, vColor.a * a * 0.25);
#elif defined(SK_UI_FLAT)
    fragColor = vColor;
#else
    fragColor = vColor * texture(uTex, vUv);
#endif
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
