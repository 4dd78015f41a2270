#pragma once
// GLSL sources. Written to the common subset of GLSL 3.30 core and GLSL ES 3.00; the
// renderer puts the right #version line (and precision) in front.
namespace engine::shaders {

// Lighting is worked out per vertex (flat and smooth low-poly pieces light exactly the same
// under one directional light), so the fragment stage stays cheap on software GL; only the
// picture and the shadow lookup are per fragment. The vertex stage hands the fragment stage the
// colour already split into the part the shadow darkens and the part it leaves, with the fog
// folded in:
//   colour = picture * (vBase + shadow * vLit) + shadow * vHighlight + vFogAdd
// which is the same as mix(fog, picture * colour * (ambient + light * diffuse * shadow) +
// light * specular * shadow, fogFactor), worked out once a vertex instead of once a pixel.
// Without a picture the terms that are only added are summed in the vertex stage as well:
//   colour = vBase + shadow * vLit
// (vBase then holds the fog, vLit the highlight), two colours to interpolate instead of four.
//
// A software rasteriser runs every branch of a shader whatever the uniforms say, so the
// renderer builds the lit program in variants (lines put in front of the source):
//   SHADOWS   the piece receives the shadow map's shadows (one filtered lookup)
//   SOFT      with SHADOWS: four filtered lookups, for soft edges
//   TEXTURED  the material has a picture (without it the picture is white and not sampled)
//   UNLIT     the material's colour as it is
inline const char* kLitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform mat4 uLightVP;
uniform vec4 uUVST;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uSkyTint;
uniform vec3 uGroundTint;
uniform vec3 uCamPos;
uniform float uSpecular;
uniform float uShadowBias;
uniform vec3 uFog;  // mode (0 none, 1 linear, 2 exp), start or density, end
uniform vec4 uFogColor;
uniform int uTwoSided;
#ifdef TEXTURED
out vec2 vUV;
#endif
#ifndef UNLIT
out vec3 vBase;
#ifdef TEXTURED
out vec3 vFogAdd;
#endif
#endif
#ifdef SHADOWS
out vec3 vLit;
#ifdef TEXTURED
out vec3 vHighlight;
#endif
out vec3 vShadowPos;
#endif
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
#ifdef TEXTURED
  vUV = aUV * uUVST.xy + uUVST.zw;
  vUV.y = 1.0 - vUV.y;  // pictures are stored top row first
#endif
#ifndef UNLIT
  vec3 n = normalize(uNormalMat * aNormal);
  vec3 v = normalize(uCamPos - world.xyz);
  if (uTwoSided == 1 && dot(n, v) < 0.0) n = -n;
  float diffuse = max(dot(n, uToLight), 0.0);
  vec3 ambient = uAmbient * mix(uGroundTint, uSkyTint, n.y * 0.5 + 0.5);
  float shine = 0.0;
  if (uSpecular > 0.0 && diffuse > 0.0) {
    vec3 h = normalize(v + uToLight);
    shine = uSpecular * pow(max(dot(n, h), 0.0), 48.0);
  }
  float d = length(uCamPos - world.xyz);
  float fog = 1.0;
  if (uFog.x > 0.5)
    fog = uFog.x < 1.5 ? clamp((uFog.z - d) / max(uFog.z - uFog.y, 0.001), 0.0, 1.0) : exp(-uFog.y * d);
  vec3 base = fog * uColor.rgb * ambient;
  vec3 lit = fog * uColor.rgb * uLightColor * diffuse;
  vec3 highlight = fog * uLightColor * shine;
  vec3 fogAdd = (1.0 - fog) * uFogColor.rgb;
#if defined(SHADOWS) && defined(TEXTURED)
  vBase = base;
  vLit = lit;
  vHighlight = highlight;
  vFogAdd = fogAdd;
#elif defined(SHADOWS)
  vBase = base + fogAdd;
  vLit = lit + highlight;
#elif defined(TEXTURED)
  vBase = base + lit;
  vFogAdd = fogAdd + highlight;
#else
  vBase = base + lit + highlight + fogAdd;
#endif
#ifdef SHADOWS
  // The light's projection is orthographic (w is 1), so the map position and the biased depth
  // are linear over the triangle and can be interpolated. Faces turned away from the light get
  // more bias.
  vec3 p = (uLightVP * world).xyz * 0.5 + 0.5;
  vShadowPos = vec3(p.xy, p.z - uShadowBias * (1.0 + 2.0 * (1.0 - diffuse)));
#endif
#endif
  gl_Position = uViewProj * world;
}
)";

inline const char* kLitFS = R"(
#ifdef TEXTURED
in vec2 vUV;
uniform sampler2D uTex;
#endif
#ifndef UNLIT
in vec3 vBase;
#ifdef TEXTURED
in vec3 vFogAdd;
#endif
#endif
#ifdef SHADOWS
in vec3 vLit;
#ifdef TEXTURED
in vec3 vHighlight;
#endif
in vec3 vShadowPos;
uniform highp sampler2DShadow uShadow;
uniform float uShadowStrength;
#ifdef SOFT
uniform vec2 uShadowTexel;
#endif
#endif
uniform vec4 uColor;
out vec4 fragColor;

#ifdef SHADOWS
float shadowFactor() {
  vec3 p = vShadowPos;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#ifdef SOFT
  // Four filtered taps on a rotated grid: soft edges for the price of four lookups.
  vec2 o1 = vec2(0.9, 0.35) * uShadowTexel, o2 = vec2(-0.35, 0.9) * uShadowTexel;
  return 0.25 * (texture(uShadow, vec3(p.xy + o1, p.z)) + texture(uShadow, vec3(p.xy - o1, p.z)) +
                 texture(uShadow, vec3(p.xy + o2, p.z)) + texture(uShadow, vec3(p.xy - o2, p.z)));
#else
  return texture(uShadow, p);
#endif
}
#endif

void main() {
#ifdef TEXTURED
  vec4 picture = texture(uTex, vUV);
#else
  vec4 picture = vec4(1.0);
#endif
#ifdef UNLIT
  fragColor = picture * uColor;
#else
#ifdef SHADOWS
  float s = mix(1.0, shadowFactor(), uShadowStrength);
#ifdef TEXTURED
  vec3 colour = picture.rgb * (vBase + s * vLit) + s * vHighlight + vFogAdd;
#else
  vec3 colour = vBase + s * vLit;
#endif
#else
#ifdef TEXTURED
  vec3 colour = picture.rgb * vBase + vFogAdd;
#else
  vec3 colour = vBase;
#endif
#endif
  fragColor = vec4(colour, picture.a * uColor.a);
#endif
}
)";

inline const char* kDepthVS = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uMVP;
void main() { gl_Position = uMVP * vec4(aPos, 1.0); }
)";

inline const char* kDepthFS = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

inline const char* kSolidVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMVP;
uniform mat3 uNormalView;
out vec3 vN;
void main() {
  vN = uNormalView * aNormal;
  gl_Position = uMVP * vec4(aPos, 1.0);
}
)";

// Silhouette behind geometry: a rim-lit flat colour.
inline const char* kSolidFS = R"(
in vec3 vN;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vN);
  float rim = 1.0 - abs(n.z);
  fragColor = vec4(uColor.rgb, uColor.a * (0.55 + 0.45 * rim));
}
)";

// The sky: a grid over the screen whose vertices work out the gradient along their view ray;
// the fragment stage only writes the interpolated colour (the sky fills much of the screen).
inline const char* kSkyVS = R"(
layout(location = 0) in vec2 aPos;
uniform mat4 uInvVP;
uniform vec4 uSky;
uniform vec4 uHorizon;
uniform vec4 uGround;
out vec3 vColor;
void main() {
  vec4 a = uInvVP * vec4(aPos, -1.0, 1.0);
  vec4 b = uInvVP * vec4(aPos, 1.0, 1.0);
  vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
  float t = d.y;
  vColor = t >= 0.0 ? mix(uHorizon.rgb, uSky.rgb, pow(clamp(t, 0.0, 1.0), 0.6))
                    : mix(uHorizon.rgb, uGround.rgb, clamp(-t * 4.0, 0.0, 1.0));
  gl_Position = vec4(aPos, 0.999, 1.0);
}
)";

inline const char* kSkyFS = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

inline const char* kUiVS = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline const char* kUiFS = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUV) * vColor; }
)";

}  // namespace engine::shaders
