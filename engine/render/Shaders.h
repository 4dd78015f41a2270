#pragma once
// GLSL sources. Written to the common subset of GLSL 3.30 core and GLSL ES 3.00; the
// renderer puts the right #version line (and precision) in front.
namespace engine::shaders {

inline const char* kLitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform mat4 uLightVP;
uniform vec4 uUVST;
out vec3 vNormal;
out vec2 vUV;
out vec4 vLightPos;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMat * aNormal;
  vUV = aUV * uUVST.xy + uUVST.zw;
  vUV.y = 1.0 - vUV.y;  // pictures are stored top row first
  vLightPos = uLightVP * world;
  gl_Position = uViewProj * world;
}
)";

inline const char* kLitFS = R"(
in vec3 vNormal;
in vec2 vUV;
in vec4 vLightPos;
in vec3 vWorld;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform highp sampler2DShadow uShadow;
uniform int uUseShadow;
uniform int uUnlit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uSkyTint;
uniform vec3 uGroundTint;
uniform vec3 uCamPos;
uniform float uShadowStrength;
uniform float uShadowBias;
uniform vec2 uShadowTexel;
uniform float uSpecular;
uniform vec4 uFogColor;
uniform vec3 uFog;  // mode (0 none, 1 linear, 2 exp), start or density, end
out vec4 fragColor;

float shadowFactor(float ndl) {
  vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = uShadowBias * (1.0 + 2.0 * (1.0 - ndl));
  float z = p.z - bias;
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      sum += texture(uShadow, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel * 1.25, z));
  return sum / 9.0;
}

void main() {
  vec4 base = texture(uTex, vUV) * uColor;
  if (uUnlit == 1) {
    fragColor = base;
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float ndl = max(dot(n, uToLight), 0.0);
  float lit = ndl;
  if (uUseShadow == 1 && ndl > 0.0) lit *= mix(1.0, shadowFactor(ndl), uShadowStrength);
  vec3 ambient = uAmbient * mix(uGroundTint, uSkyTint, n.y * 0.5 + 0.5);
  vec3 colour = base.rgb * (ambient + uLightColor * lit);
  if (uSpecular > 0.0) {
    vec3 v = normalize(uCamPos - vWorld);
    vec3 h = normalize(v + uToLight);
    colour += uLightColor * uSpecular * pow(max(dot(n, h), 0.0), 48.0) * (lit > 0.0 ? 1.0 : 0.0);
  }
  if (uFog.x > 0.5) {
    float d = length(uCamPos - vWorld);
    float f = uFog.x < 1.5 ? clamp((uFog.z - d) / max(uFog.z - uFog.y, 0.001), 0.0, 1.0)
                           : exp(-uFog.y * d);
    colour = mix(uFogColor.rgb, colour, f);
  }
  fragColor = vec4(colour, base.a);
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

inline const char* kSkyVS = R"(
layout(location = 0) in vec2 aPos;
out vec2 vNdc;
void main() {
  vNdc = aPos;
  gl_Position = vec4(aPos, 0.999, 1.0);
}
)";

inline const char* kSkyFS = R"(
in vec2 vNdc;
uniform mat4 uInvVP;
uniform vec4 uSky;
uniform vec4 uHorizon;
uniform vec4 uGround;
out vec4 fragColor;
void main() {
  vec4 a = uInvVP * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvVP * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
  float t = d.y;
  vec3 c = t >= 0.0 ? mix(uHorizon.rgb, uSky.rgb, pow(clamp(t, 0.0, 1.0), 0.6))
                    : mix(uHorizon.rgb, uGround.rgb, clamp(-t * 4.0, 0.0, 1.0));
  fragColor = vec4(c, 1.0);
}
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
