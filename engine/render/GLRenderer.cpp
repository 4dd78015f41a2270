// The OpenGL 3.3 core renderer in an SDL2 window (its GL functions: GlFunctions.h).
//
// A frame, one function a pass: the shadow map from the directional light (when shadows are
// on), then for each camera by depth: clear, opaque meshes front to back, the sky gradient
// where nothing was drawn, blended meshes back to front, then the see-through silhouettes of
// marked objects where they are hidden; then the overlay (the UI); then the picture goes to the
// window.
//
// Software GL pays for every pixel and every draw, so the frame does no work it can keep:
// - The shadow map is kept while nothing that casts moves. Casters that stood still for two
//   frames are drawn into it once; while something moves, only the texels under the moving
//   casters are kept aside (on the CPU) before they are drawn over, and put back the next frame.
//   The light's box snaps to a grid so a turning camera does not redraw it.
// - A visible window is drawn into straight, without an off-screen copy; a frame that must be
//   read back (screenshots, the share picture, hidden windows, multisampling) goes through an
//   off-screen framebuffer.
// - The sky is a grid whose colours come from its vertices; the fragment stage only writes them.
// - A software rasteriser runs every branch of a shader for every pixel, whatever a uniform
//   says, so the lit program comes in variants: with or without the shadow
//   lookup (one filtered tap, or four for soft shadows), with or without a picture to sample,
//   or unlit. A piece pays only for what it shows.
// - Vectors and uniform locations are kept from frame to frame.
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/platform/AppLifecycle.h"
#include "engine/render/Camera.h"
#include "engine/render/GlFunctions.h"
#include "engine/render/Input.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderEnvironment.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Shaders.h"

#include <SDL.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

namespace engine {

// Every gl* call in this file goes through the pointers loaded once the context is current.
using namespace gl;

namespace {

bool gContextAlive = false;
unsigned gContextGen = 0;  // names from an older context are not valid in a newer one

struct GpuMesh : GpuResource {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  unsigned ctx = gContextGen;
  ~GpuMesh() override {
    if (!gContextAlive || ctx != gContextGen) return;
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
  }
};

struct GpuTexture : GpuResource {
  GLuint tex = 0;
  unsigned ctx = gContextGen;
  ~GpuTexture() override {
    if (gContextAlive && ctx == gContextGen) glDeleteTextures(1, &tex);
  }
};

GLuint Compile(GLenum type, const char* body, const char* defines, std::string& err) {
  const std::string src = std::string("#version 330 core\n") + defines + body;
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    err += log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

struct Program {
  GLuint id = 0;
  bool Build(const char* vs, const char* fs, std::string& err, const char* defines = "") {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, defines, err), f = Compile(GL_FRAGMENT_SHADER, fs, defines, err);
    if (!v || !f) return false;
    id = glCreateProgram();
    glAttachShader(id, v);
    glAttachShader(id, f);
    glLinkProgram(id);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048];
      glGetProgramInfoLog(id, sizeof log, nullptr, log);
      err += log;
      return false;
    }
    return true;
  }
  GLint U(const char* name) const { return glGetUniformLocation(id, name); }
};

struct LitUniforms {
  GLint model, viewProj, normalMat, lightVP, uvst, color, tex, shadow, toLight, lightColor, ambient,
      skyTint, groundTint, camPos, shadowStrength, shadowBias, shadowTexel, specular, fogColor, fog,
      twoSided;
};

// The lit program's variants (see Shaders.h): bit 0 shadows, bit 1 a picture, bit 2 unlit, bit 3
// soft shadows (an unlit variant has no shadows, only a shadowed one soft ones). All are built
// with the window.
enum LitVariantBits { kLitShadows = 1, kLitTextured = 2, kLitUnlit = 4, kLitSoft = 8, kLitVariants = 16 };
constexpr bool LitVariantExists(int bits) {
  return !((bits & kLitUnlit) && (bits & kLitShadows)) && (!(bits & kLitSoft) || (bits & kLitShadows));
}
struct LitVariant {
  Program program;
  LitUniforms u{};
  bool tried = false;     // built, or failed to build (then its draws are left out)
  unsigned passStamp = 0; // the camera pass whose uniforms it holds
};

glm::mat4 ModelMatrix(const Transform* t) { return t->localToWorldMatrix(); }

struct DrawItem {
  const Mesh* mesh;
  const Material* m;
  glm::mat4 model;
  float distance;
  int queue;
  bool receiveShadows;
};

// What the renderer remembers of a mesh renderer between frames: where it was, and for how
// many frames it has not moved (the shadow cache and the static batches go by that).
struct RendererState {
  glm::mat4 model{0.0f};
  const Mesh* mesh = nullptr;
  unsigned meshVersion = 0;
  int stillFrames = 0;
  unsigned frame = 0;
};
constexpr int kStillFramesForStatic = 2;   // a caster that stood this long goes in the cached map
constexpr int kStillFramesForBatch = 30;   // a still piece this long joins its material's batch

// Opaque pieces that stand still and look alike (same material values, layer and shadow flag)
// are drawn as one mesh in world space: software GL pays per draw, and a hole is mostly such
// pieces. A piece that moves, fades or changes leaves its batch, which is made again.
struct BatchKey {
  const Texture* texture;
  glm::vec4 color, uvst;
  float specular;
  int queue, layer;
  bool unlit, doubleSided, receiveShadows;
  bool operator<(const BatchKey& o) const {
    auto t = [](const BatchKey& k) {
      return std::make_tuple(k.texture, k.color.r, k.color.g, k.color.b, k.color.a, k.uvst.x, k.uvst.y,
                             k.uvst.z, k.uvst.w, k.specular, k.queue, k.layer, k.unlit, k.doubleSided,
                             k.receiveShadows);
    };
    return t(*this) < t(o);
  }
};
struct BatchMember {
  const MeshRenderer* r;
  const Mesh* mesh;
  unsigned meshVersion;
  bool operator==(const BatchMember& o) const { return r == o.r && mesh == o.mesh && meshVersion == o.meshVersion; }
};
struct Batch {
  Material material;
  int layer = 0;
  bool receiveShadows = true;
  std::vector<BatchMember> members, pending;
  std::vector<glm::mat4> pendingModels;
  std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
  Bounds bounds;
  unsigned usedFrame = 0;
  bool active = false;  // drawn this frame (two or more members)
};

inline void HashIn(uint64_t& h, uint64_t v) { h = (h ^ v) * 0x100000001b3ull; }
inline void HashIn(uint64_t& h, const glm::mat4& m) {
  const float* f = glm::value_ptr(m);
  for (int i = 0; i < 16; ++i) {
    uint32_t bits;
    std::memcpy(&bits, f + i, 4);
    HashIn(h, bits);
  }
}

// Sky grid: columns x rows of cells over the screen in normalized device coordinates.
constexpr int kSkyCols = 4, kSkyRows = 48;

}  // namespace

struct Renderer::GL {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  Program depth, solid, sky, ui;
  LitVariant lit[kLitVariants];
  unsigned passStamp = 0;
  GLint depthMVP = -1, solidMVP = -1, solidNormalView = -1, solidColor = -1;
  GLint skyInvVP = -1, skySky = -1, skyHorizon = -1, skyGround = -1, uiScreen = -1, uiTex = -1;
  GLuint skyVao = 0, skyVbo = 0, skyIbo = 0;
  GLsizei skyIndexCount = 0;
  bool hiddenWindow = false;
  bool lastFrameOffscreen = false;
  // Kept between frames so a frame allocates nothing.
  std::vector<MeshRenderer*> renderers, casters, dynamicCasters, seeThrough;
  std::vector<glm::mat4> models;          // per entry of `renderers`
  std::vector<int> stillFrames;           // per entry of `renderers`
  std::vector<uint32_t> batchedMaterials; // per entry of `renderers`: bit j, material j is in a batch
  std::map<BatchKey, Batch> batches;
  std::vector<DrawItem> opaque, blended;
  std::vector<Camera*> cameras;
  std::vector<OverlaySource*> overlaySources;
  // Shadow cache.
  std::unordered_map<const MeshRenderer*, RendererState> rendererStates;
  unsigned frameNumber = 0;
  uint64_t staticShadowKey = 0;
  bool staticShadowValid = false;  // the map holds the still casters of staticShadowKey
  // The still casters' depths under the box the moving casters were drawn in last frame
  // (texels x0 y0 x1 y1, empty when x0 >= x1), put back before they are drawn again.
  int savedRect[4] = {0, 0, 0, 0};
  std::vector<uint16_t> savedDepth;
  std::vector<uint16_t> casterDepth;   // the same box with the moving casters drawn on the CPU
  std::vector<glm::i64vec2> casterXY;  // a caster's vertices on the map (1/256 texel)
  std::vector<float> casterZ;          // and their depths
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  // Off-screen targets.
  int fbW = 0, fbH = 0, fbSamples = -1;
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  GLuint resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
  // Shadow map: one map, the still casters with the moving ones drawn over them.
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  std::shared_ptr<Texture> white = Texture::White();
  OverlayDrawList overlay;
  bool drewFrame = false;
  float windowScaleX = 1, windowScaleY = 1;

  void EnsureTargets(int w, int h, int samples) {
    if (w == fbW && h == fbH && samples == fbSamples) return;
    if (msFbo) glDeleteFramebuffers(1, &msFbo), msFbo = 0;
    if (msColor) glDeleteRenderbuffers(1, &msColor), msColor = 0;
    if (msDepth) glDeleteRenderbuffers(1, &msDepth), msDepth = 0;
    if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
    if (resolveColor) glDeleteTextures(1, &resolveColor);
    if (resolveDepth) glDeleteRenderbuffers(1, &resolveDepth);
    fbW = w, fbH = h, fbSamples = samples;
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glGenTextures(1, &resolveColor);
    glBindTexture(GL_TEXTURE_2D, resolveColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
    glGenRenderbuffers(1, &resolveDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              resolveDepth);
    if (samples > 0) {
      GLint maxSamples = 0;
      glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
      const int s = std::min(samples, int(maxSamples));
      if (s > 0) {
        glGenFramebuffers(1, &msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glGenRenderbuffers(1, &msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        glGenRenderbuffers(1, &msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  msDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
          KLOG_WARN("render", "multisampled target incomplete; drawing without MSAA");
          glDeleteFramebuffers(1, &msFbo);
          msFbo = 0;
        }
      }
    }
  }

  GLuint drawFbo() const { return msFbo ? msFbo : resolveFbo; }

  static void MakeDepthTarget(int size, GLuint& fbo, GLuint& tex) {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (tex) glDeleteTextures(1, &tex);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // 16 bits a texel: the light's box is some tens of metres deep, so a step is a millimetre
    // or two, far below the bias; half the memory of a 24-bit map.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    glDrawBuffers(0, nullptr);
    glReadBuffer(GL_NONE);
  }

  void EnsureShadowMap(int size) {
    if (size == shadowSize) return;
    MakeDepthTarget(size, shadowFbo, shadowTex);
    shadowSize = size;
    staticShadowValid = false;
    savedRect[0] = savedRect[2] = 0;
  }

  // The lit variant `bits`, built on first use; null when it cannot be built.
  LitVariant* Lit(int bits) {
    LitVariant& v = lit[bits];
    if (!v.tried) {
      v.tried = true;
      std::string defines, err;
      if (bits & kLitShadows) defines += "#define SHADOWS\n";
      if (bits & kLitTextured) defines += "#define TEXTURED\n";
      if (bits & kLitUnlit) defines += "#define UNLIT\n";
      if (bits & kLitSoft) defines += "#define SOFT\n";
      if (!v.program.Build(shaders::kLitVS, shaders::kLitFS, err, defines.c_str())) {
        KLOG_ERROR("render", "lit shader variant {} failed to build: {}", bits, err);
        v.program.id = 0;
        return nullptr;
      }
      const Program& L = v.program;
      v.u = {L.U("uModel"), L.U("uViewProj"), L.U("uNormalMat"), L.U("uLightVP"), L.U("uUVST"),
             L.U("uColor"), L.U("uTex"), L.U("uShadow"), L.U("uToLight"), L.U("uLightColor"),
             L.U("uAmbient"), L.U("uSkyTint"), L.U("uGroundTint"), L.U("uCamPos"),
             L.U("uShadowStrength"), L.U("uShadowBias"), L.U("uShadowTexel"), L.U("uSpecular"),
             L.U("uFogColor"), L.U("uFog"), L.U("uTwoSided")};
    }
    return v.program.id ? &v : nullptr;
  }

  GpuMesh* Upload(const Mesh& m) {
    auto* g = dynamic_cast<GpuMesh*>(m.gpu.get());
    if (g && g->ctx != gContextGen) m.gpu.reset(), g = nullptr;
    if (g && g->version == m.version()) return g;
    if (!g) {
      auto ng = std::make_unique<GpuMesh>();
      glGenVertexArrays(1, &ng->vao);
      glGenBuffers(1, &ng->vbo);
      glGenBuffers(1, &ng->ibo);
      g = ng.get();
      m.gpu = std::move(ng);
    }
    glBindVertexArray(g->vao);
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(Vertex)), m.vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * 4), m.indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
    g->count = GLsizei(m.indices.size());
    g->version = m.version();
    return g;
  }

  GLuint TextureName(const Texture* t) {
    if (!t || t->empty()) t = white.get();
    auto* g = dynamic_cast<GpuTexture*>(t->gpu.get());
    if (g && g->ctx != gContextGen) t->gpu.reset(), g = nullptr;
    if (g && g->version == t->version()) return g->tex;
    if (!g) {
      auto ng = std::make_unique<GpuTexture>();
      glGenTextures(1, &ng->tex);
      g = ng.get();
      t->gpu = std::move(ng);
    }
    glBindTexture(GL_TEXTURE_2D, g->tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (t->coverageOnly()) {
      // One channel; sampled as white with the coverage as alpha.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t->width(), t->height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                   t->coverage().data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    } else {
      // The pixels first: a picture drawn on first read has its size only once it is drawn.
      const Bitmap& image = t->image();
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   image.pixels.data());
    }
    const bool linear = t->filter == FilterMode::Bilinear;
    if (t->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    t->mipmaps ? GL_LINEAR_MIPMAP_LINEAR : linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = t->wrap == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g->version = t->version();
    return g->tex;
  }
};

bool Renderer::DisplayAvailable(std::string* why) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (why) *why = SDL_GetError();
    return false;
  }
  // SDL falls back to drivers that draw nowhere; those are no display for a player.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string d = driver ? driver : "";
  if (d != "x11" && d != "wayland" && d != "cocoa" && d != "windows" && d != "android" &&
      d != "uikit" && d != "kmsdrm") {
    if (why) *why = "only the '" + d + "' video driver is available";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  KLOG_DEBUG("render", "video driver {}", d);
  return true;
}

Renderer::Renderer(const WindowOptions& options) : gl_(std::make_unique<GL>()) {
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (!DisplayAvailable(&error_)) {
    error_ = "no display: " + error_;
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The window's own buffer is drawn into straight, so it needs depth.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  gl_->hiddenWindow = options.hidden;
  gl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                 SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
  if (!gl_->window) {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    return;
  }
  gl_->context = SDL_GL_CreateContext(gl_->window);
  if (!gl_->context) {
    error_ = std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError();
    return;
  }
  SDL_GL_MakeCurrent(gl_->window, gl_->context);
  SDL_GL_SetSwapInterval(0);  // the main loop paces frames itself
  if (std::string missing; !LoadFunctions(SDL_GL_GetProcAddress, &missing)) {
    error_ = "the OpenGL driver lacks " + missing;
    return;
  }
  gContextAlive = true;
  ++gContextGen;
  std::string err;
  GL& g = *gl_;
  if (!g.depth.Build(shaders::kDepthVS, shaders::kDepthFS, err) ||
      !g.solid.Build(shaders::kSolidVS, shaders::kSolidFS, err) ||
      !g.sky.Build(shaders::kSkyVS, shaders::kSkyFS, err) ||
      !g.ui.Build(shaders::kUiVS, shaders::kUiFS, err)) {
    error_ = "shader build failed: " + err;
    return;
  }
  // Every lit variant now (a few milliseconds: the drawing code is made on first draw), then the
  // compiler's tables of built-in functions are let go: megabytes no later compile needs.
  for (int bits = 0; bits < kLitVariants; ++bits) {
    if (!LitVariantExists(bits)) continue;
    if (!g.Lit(bits)) {
      error_ = "lit shader variant " + std::to_string(bits) + " failed to build";
      return;
    }
  }
  if (glReleaseShaderCompiler) glReleaseShaderCompiler();
  // Rows of pixels are packed tight both ways (pictures, screen reads, the shadow map's depths).
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  g.depthMVP = g.depth.U("uMVP");
  g.solidMVP = g.solid.U("uMVP");
  g.solidNormalView = g.solid.U("uNormalView");
  g.solidColor = g.solid.U("uColor");
  g.skyInvVP = g.sky.U("uInvVP");
  g.skySky = g.sky.U("uSky");
  g.skyHorizon = g.sky.U("uHorizon");
  g.skyGround = g.sky.U("uGround");
  g.uiScreen = g.ui.U("uScreen");
  g.uiTex = g.ui.U("uTex");
  // Sky: a grid over the screen; the gradient is worked out at its vertices.
  {
    std::vector<float> grid;
    std::vector<uint16_t> idx;
    for (int r = 0; r <= kSkyRows; ++r)
      for (int c = 0; c <= kSkyCols; ++c)
        grid.push_back(-1.0f + 2.0f * float(c) / kSkyCols), grid.push_back(-1.0f + 2.0f * float(r) / kSkyRows);
    for (int r = 0; r < kSkyRows; ++r)
      for (int c = 0; c < kSkyCols; ++c) {
        const uint16_t a = uint16_t(r * (kSkyCols + 1) + c), b = uint16_t(a + 1),
                       d = uint16_t(a + kSkyCols + 1), e = uint16_t(d + 1);
        for (uint16_t i : {a, b, e, a, e, d}) idx.push_back(i);
      }
    g.skyIndexCount = GLsizei(idx.size());
    glGenVertexArrays(1, &g.skyVao);
    glBindVertexArray(g.skyVao);
    glGenBuffers(1, &g.skyVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.skyVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(grid.size() * sizeof(float)), grid.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.skyIbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.skyIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  }
  glGenVertexArrays(1, &g.uiVao);
  glBindVertexArray(g.uiVao);
  glGenBuffers(1, &g.uiVbo);
  glGenBuffers(1, &g.uiIbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.uiIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                        (void*)offsetof(OverlayVertex, position));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), (void*)offsetof(OverlayVertex, uv));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(OverlayVertex),
                        (void*)offsetof(OverlayVertex, color));
  glBindVertexArray(0);

  int dw = 0, dh = 0, ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(g.window, &dw, &dh);
  SDL_GetWindowSize(g.window, &ww, &wh);
  g.windowScaleX = ww > 0 ? float(dw) / float(ww) : 1;
  g.windowScaleY = wh > 0 ? float(dh) / float(wh) : 1;
  Screen::SetSize(dw, dh);
  float ddpi = 0;
  if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(g.window), &ddpi, nullptr, nullptr) == 0)
    Screen::SetDpi(ddpi);
  ok_ = true;
  KLOG_INFO("render", "window {} x {}, {}", dw, dh, glInfo());
}

Renderer::~Renderer() {
  if (!gl_) return;
  // Meshes and textures that outlive the context drop their names without touching GL.
  gContextAlive = false;
  if (gl_->context) SDL_GL_DeleteContext(gl_->context);
  if (gl_->window) SDL_DestroyWindow(gl_->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string Renderer::glInfo() const {
  if (!gContextAlive) return "no GL context";
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return std::string("OpenGL ") + (v ? v : "?") + " on " + (r ? r : "?");
}

void Renderer::SetWindowSize(int width, int height) {
  if (!ok_) return;
  SDL_SetWindowSize(gl_->window, width, height);
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(gl_->window, &dw, &dh);
  Screen::SetSize(dw, dh);
}

static Key MapKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE: case SDLK_AC_BACK: return Key::Escape;
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_TAB: return Key::Tab;
    case SDLK_SPACE: return Key::Space;
    default: return Key::Other;
  }
}

void Renderer::OnInput() {
  if (!ok_) {
    Input::BeginFrame();
    return;
  }
  GL& g = *gl_;
  SDL_Event ev;
  const float H = float(Screen::height());
  auto toScreen = [&](int x, int y) {
    return glm::vec2(float(x) * g.windowScaleX, H - float(y) * g.windowScaleY);
  };
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT: Input::QueueQuit(); break;
      case SDL_APP_WILLENTERBACKGROUND: AppLifecycle::SetPaused(true); break;
      case SDL_APP_DIDENTERFOREGROUND: AppLifecycle::SetPaused(false); break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) AppLifecycle::SetPaused(true);
        if (ev.window.event == SDL_WINDOWEVENT_RESTORED) AppLifecycle::SetPaused(false);
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            ev.window.event == SDL_WINDOWEVENT_RESIZED) {
          int dw = 0, dh = 0, ww = 0, wh = 0;
          SDL_GL_GetDrawableSize(g.window, &dw, &dh);
          SDL_GetWindowSize(g.window, &ww, &wh);
          g.windowScaleX = ww > 0 ? float(dw) / float(ww) : 1;
          g.windowScaleY = wh > 0 ? float(dh) / float(wh) : 1;
          Screen::SetSize(dw, dh);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
          Input::QueuePointer(PointerEventType::Down, -1, toScreen(ev.button.x, ev.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
          Input::QueuePointer(PointerEventType::Up, -1, toScreen(ev.button.x, ev.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which != SDL_TOUCH_MOUSEID)
          Input::QueuePointer(PointerEventType::Move, -1, toScreen(ev.motion.x, ev.motion.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const glm::vec2 p{ev.tfinger.x * float(Screen::width()), (1 - ev.tfinger.y) * H};
        const int id = int(ev.tfinger.fingerId & 0x7fffffff);
        const auto type = ev.type == SDL_FINGERDOWN ? PointerEventType::Down
                          : ev.type == SDL_FINGERUP ? PointerEventType::Up
                                                    : PointerEventType::Move;
        Input::QueuePointer(type, id, p);
        break;
      }
      case SDL_KEYDOWN:
        if (!ev.key.repeat || MapKey(ev.key.keysym.sym) == Key::Backspace)
          Input::QueueKey(MapKey(ev.key.keysym.sym), true);
        if (ev.key.repeat && MapKey(ev.key.keysym.sym) == Key::Backspace)
          Input::QueueKey(Key::Backspace, false);
        break;
      case SDL_KEYUP: Input::QueueKey(MapKey(ev.key.keysym.sym), false); break;
      case SDL_TEXTINPUT: Input::QueueText(ev.text.text); break;
      default: break;
    }
  }
  Input::BeginFrame();
  if (Input::quitRequested()) Engine::Current().quitRequested = true;
}

bool Renderer::ReadScreen(Bitmap& out) {
  if (!ok_ || !gl_->drewFrame) return false;
  GL& g = *gl_;
  if (!g.lastFrameOffscreen) {
    KLOG_DEBUG("render", "the last frame went straight to the window; ask for a readable one first");
    return false;
  }
  out.Resize(g.fbW, g.fbH);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.resolveFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, g.fbW, g.fbH, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
  out.FlipVertically();
  for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
  return true;
}

namespace {

// Everything a camera pass needs that does not change between cameras.
struct FrameLight {
  Light* light = nullptr;
  glm::mat4 lightVP{1.0f};
  bool shadowMap = false;
  EnvironmentSettings env;
};

}  // namespace

// Where every renderer is and how long it has stood still.
static void TrackRenderers(Renderer::GL& g);
// Sorts still opaque pieces into batches and makes again the batches whose pieces changed.
static void UpdateBatches(Renderer::GL& g);
// Works out the light's box, then brings the shadow map up to date with as little drawing as
// the casters allow. Returns false when there is no map this frame.
static bool ShadowPass(Renderer::GL& g, const Camera* cam, FrameLight& fl, RenderStats& stats);
// One camera's view: clear, opaque, sky, blended, silhouettes.
static void CameraPass(Renderer::GL& g, Camera* cam, const FrameLight& fl, RenderStats& stats);
static void OverlayPass(Renderer::GL& g, int W, int H, RenderStats& stats);

void Renderer::OnRender() {
  if (!ok_) return;
  GL& g = *gl_;
  stats_ = {};
  ++g.frameNumber;
  const int W = Screen::width(), H = Screen::height();
  const int msaa = QualitySettings::antiAliasing();
  // Straight into the window unless the picture must be read back or resolved.
  const bool offscreen = g.hiddenWindow || msaa > 0 || frameMustBeReadable();
  if (offscreen) g.EnsureTargets(W, H, msaa);

  FrameLight fl;
  fl.env = RenderEnvironment::Current();
  fl.light = Light::main();
  g.cameras = Camera::allCameras();
  g.renderers.clear();
  for (MeshRenderer* r : MeshRenderer::All())
    if (!r->IsDestroyed() && r->isActiveAndEnabled() && r->mesh && r->mesh->valid())
      g.renderers.push_back(r);
  TrackRenderers(g);
  UpdateBatches(g);

  if (fl.light && fl.light->shadows != LightShadows::None && QualitySettings::shadows() && !g.cameras.empty()) {
    const Camera* cam = Camera::main() ? Camera::main() : g.cameras.front();
    fl.shadowMap = ShadowPass(g, cam, fl, stats_);
    stats_.shadowPass = fl.shadowMap;
  }

  glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? g.drawFbo() : 0);
  glViewport(0, 0, W, H);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFrontFace(GL_CW);
  for (Camera* cam : g.cameras) CameraPass(g, cam, fl, stats_);
  OverlayPass(g, W, H, stats_);

  // The picture to the window.
  glDisable(GL_SCISSOR_TEST);
  if (offscreen) {
    if (g.msFbo) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolveFbo);
      glBlitFramebuffer(0, 0, W, H, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, W, H, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  SDL_GL_SwapWindow(g.window);
  g.lastFrameOffscreen = offscreen;
  g.drewFrame = true;
  FrameDrawn();
}

static void DrawCasters(Renderer::GL& g, const std::vector<MeshRenderer*>& list, const glm::mat4& lightVP,
                        RenderStats& stats) {
  for (MeshRenderer* r : list) {
    GpuMesh* gm = g.Upload(*r->mesh);
    const glm::mat4 m = lightVP * ModelMatrix(r->transform());
    glUniformMatrix4fv(g.depthMVP, 1, GL_FALSE, glm::value_ptr(m));
    glBindVertexArray(gm->vao);
    glDrawElements(GL_TRIANGLES, gm->count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
  }
}

// The shadow pass's polygon offset (factor, units), kept the same on the CPU path below.
constexpr float kShadowOffsetFactor = 1.5f, kShadowOffsetUnits = 2.0f;
// Up to this many triangles in all, over a box of up to this many texels, the moving casters
// are drawn on the CPU; beyond, by GL.
constexpr size_t kCpuCasterTriangles = 4096, kCpuCasterTexels = 256 * 256;

// Draws casters' depths into a box of the 16-bit shadow map held on the CPU (`depth`, rows of
// x1 - x0 texels from y0 up) the way the GL pass draws them: back faces only, texel centres
// inside (edges on the top or left count), the same polygon offset, kept where nearer. On
// software GL a pass of its own for a few small moving casters costs more than the drawing:
// every raster thread is woken and waited for before the camera pass may sample the map.
// False (nothing usable drawn) when a caster reaches past the light's near or far plane, which
// GL would clip.
static bool DrawCastersOnCpu(Renderer::GL& g, const std::vector<MeshRenderer*>& list, const glm::mat4& lightVP,
                             int n, const int box[4], uint16_t* depth) {
  const int64_t w = box[2] - box[0];
  const double unitsOffset = double(kShadowOffsetUnits) / 65535.0;  // the smallest step of 16 bits
  for (MeshRenderer* r : list) {
    const Mesh& mesh = *r->mesh;
    const glm::mat4 m = lightVP * ModelMatrix(r->transform());
    g.casterXY.resize(mesh.vertices.size());
    g.casterZ.resize(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
      const glm::vec4 c = m * glm::vec4(mesh.vertices[i].position, 1.0f);  // orthographic: w is 1
      if (!(c.z >= -1.0f && c.z <= 1.0f)) return false;
      // Window position in 1/256 texel, as the rasteriser snaps it.
      g.casterXY[i] = {std::llround((double(c.x) * 0.5 + 0.5) * n * 256.0), std::llround((double(c.y) * 0.5 + 0.5) * n * 256.0)};
      g.casterZ[i] = c.z * 0.5f + 0.5f;
    }
    const std::vector<uint32_t>& idx = mesh.indices;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      const glm::i64vec2 p[3] = {g.casterXY[idx[t]], g.casterXY[idx[t + 1]], g.casterXY[idx[t + 2]]};
      const double z[3] = {g.casterZ[idx[t]], g.casterZ[idx[t + 1]], g.casterZ[idx[t + 2]]};
      const int64_t area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
      // Counter-clockwise on the map (y up) is a back face, the one the GL pass keeps.
      if (area <= 0) continue;
      const int64_t minX = std::min({p[0].x, p[1].x, p[2].x}), maxX = std::max({p[0].x, p[1].x, p[2].x});
      const int64_t minY = std::min({p[0].y, p[1].y, p[2].y}), maxY = std::max({p[0].y, p[1].y, p[2].y});
      // Texels whose centre (x + 0.5) may fall inside, within the box.
      const int tx0 = int(std::max<int64_t>(box[0], (minX - 128 + 255) >> 8));
      const int tx1 = int(std::min<int64_t>(box[2] - 1, (maxX - 128) >> 8));
      const int ty0 = int(std::max<int64_t>(box[1], (minY - 128 + 255) >> 8));
      const int ty1 = int(std::min<int64_t>(box[3] - 1, (maxY - 128) >> 8));
      if (tx0 > tx1 || ty0 > ty1) continue;
      // Depth over the triangle, per texel, and the offset: factor times its steepest slope.
      const double a = double(area) / 65536.0;
      const double x10 = double(p[1].x - p[0].x) / 256, y10 = double(p[1].y - p[0].y) / 256;
      const double x20 = double(p[2].x - p[0].x) / 256, y20 = double(p[2].y - p[0].y) / 256;
      const double dzdx = ((z[1] - z[0]) * y20 - (z[2] - z[0]) * y10) / a;
      const double dzdy = ((z[2] - z[0]) * x10 - (z[1] - z[0]) * x20) / a;
      const double offset = kShadowOffsetFactor * std::max(std::abs(dzdx), std::abs(dzdy)) + unitsOffset;
      const double ox = double(p[0].x) / 256, oy = double(p[0].y) / 256;
      // Edge k runs from vertex k to k + 1; inside is to its left. An edge going down (a left
      // edge) or going left along the top owns the texel centres on it.
      int64_t ex[3], ey[3];
      bool owns[3];
      for (int k = 0; k < 3; ++k) {
        const glm::i64vec2 &from = p[k], &to = p[(k + 1) % 3];
        ex[k] = to.x - from.x, ey[k] = to.y - from.y;
        owns[k] = ey[k] < 0 || (ey[k] == 0 && ex[k] < 0);
      }
      for (int ty = ty0; ty <= ty1; ++ty) {
        const int64_t cy = int64_t(ty) * 256 + 128;
        uint16_t* row = depth + (ty - box[1]) * w - box[0];
        for (int tx = tx0; tx <= tx1; ++tx) {
          const int64_t cx = int64_t(tx) * 256 + 128;
          bool inside = true;
          for (int k = 0; k < 3 && inside; ++k) {
            const int64_t e = ex[k] * (cy - p[k].y) - ey[k] * (cx - p[k].x);
            inside = e > 0 || (e == 0 && owns[k]);
          }
          if (!inside) continue;
          const double zz = z[0] + dzdx * (tx + 0.5 - ox) + dzdy * (ty + 0.5 - oy) + offset;
          const auto q = uint16_t(std::lround(std::clamp(zz, 0.0, 1.0) * 65535.0));
          if (q < row[tx]) row[tx] = q;
        }
      }
    }
  }
  return true;
}

static void BeginShadowDraw(GLuint fbo, int size, bool clear) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, size, size);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  // Back faces only: half the fragments for closed meshes, and no acne on lit faces;
  // one-sided ground planes drop out, as nothing lies under them.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_FRONT);
  if (clear) glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(kShadowOffsetFactor, kShadowOffsetUnits);
}

static void EndShadowDraw() {
  glDisable(GL_POLYGON_OFFSET_FILL);
  glCullFace(GL_BACK);
}

static void TrackRenderers(Renderer::GL& g) {
  const size_t n = g.renderers.size();
  g.models.resize(n);
  g.stillFrames.resize(n);
  for (size_t i = 0; i < n; ++i) {
    MeshRenderer* r = g.renderers[i];
    const glm::mat4 model = ModelMatrix(r->transform());
    RendererState& st = g.rendererStates[r];
    const bool moved = st.frame + 1 != g.frameNumber || st.model != model || st.mesh != r->mesh.get() ||
                       st.meshVersion != r->mesh->version();
    st.stillFrames = moved ? 0 : std::min(st.stillFrames + 1, 1 << 20);
    st.model = model, st.mesh = r->mesh.get(), st.meshVersion = r->mesh->version(), st.frame = g.frameNumber;
    g.models[i] = model;
    g.stillFrames[i] = st.stillFrames;
  }
  // Forget renderers that are gone.
  for (auto it = g.rendererStates.begin(); it != g.rendererStates.end();)
    it = it->second.frame == g.frameNumber ? std::next(it) : g.rendererStates.erase(it);
}

static void RebuildBatch(Batch& b) {
  Mesh& out = *b.mesh;
  out.vertices.clear();
  out.indices.clear();
  for (size_t k = 0; k < b.members.size(); ++k) {
    const Mesh& m = *b.members[k].mesh;
    const glm::mat4& model = b.pendingModels[k];
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
    // A mirrored piece winds its triangles the other way once it is in world space.
    const bool flip = glm::determinant(glm::mat3(model)) < 0.0f;
    const uint32_t base = uint32_t(out.vertices.size());
    for (const Vertex& v : m.vertices)
      out.vertices.push_back({glm::vec3(model * glm::vec4(v.position, 1.0f)), glm::normalize(nm * v.normal), v.uv});
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
      out.indices.push_back(base + m.indices[t]);
      out.indices.push_back(base + m.indices[flip ? t + 2 : t + 1]);
      out.indices.push_back(base + m.indices[flip ? t + 1 : t + 2]);
    }
  }
  out.RecalculateBounds();
  out.MarkChanged();
  b.bounds = out.bounds();
}

static void UpdateBatches(Renderer::GL& g) {
  for (auto& [key, b] : g.batches) b.pending.clear(), b.pendingModels.clear(), b.active = false;
  g.batchedMaterials.assign(g.renderers.size(), 0u);
  for (size_t i = 0; i < g.renderers.size(); ++i) {
    MeshRenderer* r = g.renderers[i];
    if (g.stillFrames[i] < kStillFramesForBatch || r->seeThrough || r->materials.size() > 32) continue;
    const int layer = r->gameObject()->layer;
    for (size_t j = 0; j < r->materials.size(); ++j) {
      const Material& m = r->materials[j];
      if (m.color.a <= 0.001f || m.blends() || m.queue() >= 2500) continue;
      const BatchKey key{m.texture.get(), m.color, glm::vec4(m.textureScale, m.textureOffset), m.specular,
                         m.queue(), layer, m.unlit, m.doubleSided, r->receiveShadows};
      Batch& b = g.batches[key];
      if (b.pending.empty()) b.material = m, b.layer = layer, b.receiveShadows = r->receiveShadows;
      b.pending.push_back({r, r->mesh.get(), r->mesh->version()});
      b.pendingModels.push_back(g.models[i]);
    }
  }
  for (auto it = g.batches.begin(); it != g.batches.end();) {
    Batch& b = it->second;
    if (b.pending.size() < 2) {
      // Nothing to gain: the piece draws on its own. A batch unused for a while is let go.
      if (g.frameNumber - b.usedFrame > 120) {
        it = g.batches.erase(it);
        continue;
      }
      ++it;
      continue;
    }
    if (b.pending != b.members) {
      b.members = b.pending;
      RebuildBatch(b);
    }
    b.active = true;
    b.usedFrame = g.frameNumber;
    ++it;
  }
  // Mark what the batches draw, so the pieces are not drawn twice.
  std::unordered_map<const MeshRenderer*, size_t> index;
  index.reserve(g.renderers.size());
  for (size_t i = 0; i < g.renderers.size(); ++i) index[g.renderers[i]] = i;
  for (auto& [key, b] : g.batches) {
    if (!b.active) continue;
    for (const BatchMember& mem : b.members) {
      const size_t i = index[mem.r];
      const MeshRenderer* r = g.renderers[i];
      for (size_t j = 0; j < r->materials.size(); ++j) {
        const Material& m = r->materials[j];
        if (m.texture.get() == key.texture && m.color == key.color && m.specular == key.specular &&
            m.unlit == key.unlit && m.doubleSided == key.doubleSided && m.queue() == key.queue &&
            glm::vec4(m.textureScale, m.textureOffset) == key.uvst)
          g.batchedMaterials[i] |= 1u << j;
      }
    }
  }
  for (size_t i = 0; i < g.renderers.size(); ++i) {
    const size_t n = g.renderers[i]->materials.size();
    if (n > 0 && n <= 32 && g.batchedMaterials[i] == (n == 32 ? ~0u : (1u << n) - 1u)) g.batchedMaterials[i] = ~0u;
  }
}

static bool ShadowPass(Renderer::GL& g, const Camera* cam, FrameLight& fl, RenderStats& stats) {
  // Casters near what the camera looks at; the focus snaps to a grid so the box (and with it the
  // cached map) stays put while the camera turns or follows the ball a little.
  constexpr float kReach = 40.0f, kSnap = 8.0f;
  const glm::vec3 look = cam->transform()->position() + cam->transform()->forward() * 12.0f;
  const glm::vec3 focus = glm::floor(look / kSnap + 0.5f) * kSnap;
  g.casters.clear();
  g.dynamicCasters.clear();
  Bounds box;
  bool any = false;
  uint64_t key = 1469598103934665603ull;
  for (size_t i = 0; i < g.renderers.size(); ++i) {
    MeshRenderer* r = g.renderers[i];
    if (!r->castShadows) continue;
    bool visible = false;
    for (auto& m : r->materials) visible |= m.color.a > 0.5f;
    if (!visible) continue;
    Bounds b = r->worldBounds();
    b.min = glm::max(b.min, focus - kReach);
    b.max = glm::min(b.max, focus + kReach);
    if (glm::any(glm::greaterThan(b.min, b.max))) continue;
    if (g.stillFrames[i] < kStillFramesForStatic) {
      g.dynamicCasters.push_back(r);
      continue;
    }
    g.casters.push_back(r);
    HashIn(key, uint64_t(reinterpret_cast<uintptr_t>(r)));
    HashIn(key, r->mesh->version());
    HashIn(key, g.models[i]);
    if (!any) box = b, any = true;
    else box.Encapsulate(b.min), box.Encapsulate(b.max);
  }
  // Moving casters widen the box only where they leave it (a ball falling off the course).
  for (MeshRenderer* r : g.dynamicCasters) {
    Bounds b = r->worldBounds();
    b.min = glm::max(b.min, focus - kReach);
    b.max = glm::min(b.max, focus + kReach);
    if (glm::any(glm::greaterThan(b.min, b.max))) continue;
    if (!any) box = b, any = true;
    else box.Encapsulate(b.min), box.Encapsulate(b.max);
  }
  if (!any) return false;

  const glm::vec3 dir = fl.light->direction();
  const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::vec3 c = box.center();
  const glm::mat4 view = glm::lookAt(c - dir * 100.0f, c, up);
  Bounds ls = box.Transformed(view);
  const float pad = 0.5f;
  const glm::mat4 proj = glm::ortho(ls.min.x - pad, ls.max.x + pad, ls.min.y - pad, ls.max.y + pad,
                                    -ls.max.z - 50.0f, -ls.min.z + pad);
  fl.lightVP = proj * view;
  HashIn(key, fl.lightVP);

  const int size = QualitySettings::shadowResolution();
  g.EnsureShadowMap(size);
  const int n = g.shadowSize;
  int* saved = g.savedRect;
  glUseProgram(g.depth.id);
  if (!g.staticShadowValid || key != g.staticShadowKey) {
    BeginShadowDraw(g.shadowFbo, n, true);
    DrawCasters(g, g.casters, fl.lightVP, stats);
    EndShadowDraw();
    g.staticShadowKey = key;
    g.staticShadowValid = true;
    saved[0] = saved[2] = 0;
  } else if (saved[0] < saved[2] && saved[1] < saved[3]) {
    // What the moving casters drew last frame goes: the still depths kept from under them are
    // put back (a copy on the CPU; no drawing).
    glBindTexture(GL_TEXTURE_2D, g.shadowTex);
    glTexSubImage2D(GL_TEXTURE_2D, 0, saved[0], saved[1], saved[2] - saved[0], saved[3] - saved[1],
                    GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, g.savedDepth.data());
    saved[0] = saved[2] = 0;
  }
  if (!g.dynamicCasters.empty()) {
    // The moving casters are drawn inside a scissor box around where their bounds fall on the
    // map, and the still depths in that box are kept first, to be put back next frame.
    Bounds cover;
    bool anyCover = false;
    for (MeshRenderer* r : g.dynamicCasters) {
      const Bounds b = r->worldBounds().Transformed(fl.lightVP);
      if (!anyCover) cover = b, anyCover = true;
      else cover.Encapsulate(b.min), cover.Encapsulate(b.max);
    }
    // Two texels more on each side: filtering, the polygon offset and rounding stay inside.
    auto texel = [n](float c, int pad) { return std::clamp(int(std::floor((c * 0.5f + 0.5f) * float(n))) + pad, 0, n); };
    const int d[4] = {texel(cover.min.x, -2), texel(cover.min.y, -2), texel(cover.max.x, 3), texel(cover.max.y, 3)};
    if (d[0] < d[2] && d[1] < d[3]) {
      g.savedDepth.resize(size_t(d[2] - d[0]) * size_t(d[3] - d[1]));
      glBindFramebuffer(GL_READ_FRAMEBUFFER, g.shadowFbo);
      glReadPixels(d[0], d[1], d[2] - d[0], d[3] - d[1], GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, g.savedDepth.data());
      std::copy(d, d + 4, saved);
      size_t triangles = 0;
      for (MeshRenderer* r : g.dynamicCasters) triangles += r->mesh->indices.size() / 3;
      bool drawn = false;
      if (triangles <= kCpuCasterTriangles && g.savedDepth.size() <= kCpuCasterTexels) {
        g.casterDepth = g.savedDepth;
        if (DrawCastersOnCpu(g, g.dynamicCasters, fl.lightVP, n, d, g.casterDepth.data())) {
          glBindTexture(GL_TEXTURE_2D, g.shadowTex);
          glTexSubImage2D(GL_TEXTURE_2D, 0, d[0], d[1], d[2] - d[0], d[3] - d[1], GL_DEPTH_COMPONENT,
                          GL_UNSIGNED_SHORT, g.casterDepth.data());
          drawn = true;
          stats.castersOnCpu = int(g.dynamicCasters.size());
        }
      }
      if (!drawn) {
        BeginShadowDraw(g.shadowFbo, n, false);
        glEnable(GL_SCISSOR_TEST);
        glScissor(d[0], d[1], d[2] - d[0], d[3] - d[1]);
        DrawCasters(g, g.dynamicCasters, fl.lightVP, stats);
        glDisable(GL_SCISSOR_TEST);
        EndShadowDraw();
      }
    }
  }
  if (saved[0] >= saved[2]) g.savedDepth = {}, g.casterDepth = {};  // nothing kept: its memory goes too
  return true;
}

static void CameraPass(Renderer::GL& g, Camera* cam, const FrameLight& fl, RenderStats& stats) {
  const EnvironmentSettings& env = fl.env;
  Light* light = fl.light;
  const glm::vec4 pr = cam->pixelRect();
  const int vx = int(std::lround(pr.x)), vy = int(std::lround(pr.y));
  const int vw = int(std::lround(pr.z)), vh = int(std::lround(pr.w));
  if (vw <= 0 || vh <= 0) return;
  ++stats.camerasDrawn;
  glViewport(vx, vy, vw, vh);
  glScissor(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  const glm::mat4 view = cam->worldToCameraMatrix(), proj = cam->projectionMatrix();
  const glm::mat4 vp = proj * view;
  switch (cam->clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor: {
      const glm::vec4 c = cam->clearFlags == CameraClearFlags::Skybox ? env.horizonColor : cam->backgroundColor;
      glClearColor(c.r, c.g, c.b, 1);
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClearFlags::Depth:
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing: break;
  }

  // Collect what this camera sees.
  const glm::vec3 camPos = cam->transform()->position();
  g.opaque.clear();
  g.blended.clear();
  g.seeThrough.clear();
  const glm::mat4 vpT = glm::transpose(vp);
  const glm::vec4 planes[6] = {vpT[3] + vpT[0], vpT[3] - vpT[0], vpT[3] + vpT[1],
                               vpT[3] - vpT[1], vpT[3] + vpT[2], vpT[3] - vpT[2]};
  auto visibleIn = [&](const Bounds& b) {
    const glm::vec3 c = b.center(), e = b.extents();
    for (const glm::vec4& p : planes) {
      const float d = glm::dot(glm::vec3(p), c) + p.w;
      const float rad = glm::dot(glm::abs(glm::vec3(p)), e);
      if (d + rad < 0) return false;
    }
    return true;
  };
  for (size_t i = 0; i < g.renderers.size(); ++i) {
    MeshRenderer* r = g.renderers[i];
    if (!(cam->cullingMask & (1u << (r->gameObject()->layer & 31)))) continue;
    const uint32_t batched = g.batchedMaterials[i];
    if (batched == ~0u && !r->seeThrough) continue;  // all of it is drawn by batches
    const Bounds b = r->worldBounds();
    if (!visibleIn(b)) continue;
    const float dist = glm::length(b.center() - camPos);
    for (size_t j = 0; j < r->materials.size(); ++j) {
      const Material& m = r->materials[j];
      if (m.color.a <= 0.001f || (j < 32 && (batched >> j) & 1u)) continue;
      DrawItem it{r->mesh.get(), &m, g.models[i], dist, m.queue(), r->receiveShadows};
      (m.blends() || it.queue >= 2500 ? g.blended : g.opaque).push_back(it);
    }
    if (r->seeThrough) g.seeThrough.push_back(r);
  }
  for (auto& [key, batch] : g.batches) {
    if (!batch.active || !(cam->cullingMask & (1u << (batch.layer & 31))) || !visibleIn(batch.bounds)) continue;
    const float dist = glm::length(batch.bounds.center() - camPos);
    g.opaque.push_back({batch.mesh.get(), &batch.material, glm::mat4(1.0f), dist, batch.material.queue(),
                        batch.receiveShadows});
  }
  std::stable_sort(g.opaque.begin(), g.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.queue != b.queue ? a.queue < b.queue : a.distance < b.distance;
  });
  std::stable_sort(g.blended.begin(), g.blended.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.queue != b.queue ? a.queue < b.queue : a.distance > b.distance;
  });

  // What every lit variant is given once a camera pass, when it is first used in the pass.
  const glm::vec3 toLight = light ? -light->direction() : glm::vec3(0, 1, 0);
  const glm::vec3 lc = light ? glm::vec3(light->color) * light->intensity : glm::vec3(0);
  const glm::vec3 skyTint = glm::mix(glm::vec3(1), glm::vec3(env.skyColor) * 1.2f, 0.35f);
  const glm::vec3 groundTint = glm::mix(glm::vec3(1), glm::vec3(env.groundColor), 0.4f) * 0.75f;
  const bool soft = light && light->shadows == LightShadows::Soft && g.shadowSize > 0;
  const float texel = soft ? 1.0f / float(g.shadowSize) : 0.0f;
  const unsigned pass = ++g.passStamp;
  auto passUniforms = [&](const LitUniforms& u) {
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(vp));
    glUniformMatrix4fv(u.lightVP, 1, GL_FALSE, glm::value_ptr(fl.lightVP));
    glUniform3fv(u.camPos, 1, glm::value_ptr(camPos));
    glUniform3fv(u.toLight, 1, glm::value_ptr(toLight));
    glUniform3fv(u.lightColor, 1, glm::value_ptr(lc));
    glUniform3fv(u.ambient, 1, glm::value_ptr(glm::vec3(env.ambientColor)));
    glUniform3fv(u.skyTint, 1, glm::value_ptr(skyTint));
    glUniform3fv(u.groundTint, 1, glm::value_ptr(groundTint));
    glUniform1f(u.shadowStrength, light ? light->shadowStrength : 0);
    glUniform1f(u.shadowBias, light ? light->shadowBias : 0);
    glUniform2f(u.shadowTexel, texel, texel);
    glUniform4fv(u.fogColor, 1, glm::value_ptr(env.fogColor));
    glUniform3f(u.fog, env.fog ? (env.fogMode == FogMode::Linear ? 1.0f : 2.0f) : 0.0f,
                env.fogMode == FogMode::Linear ? env.fogStart : env.fogDensity, env.fogEnd);
    glUniform1i(u.tex, 0);
    glUniform1i(u.shadow, 1);
  };
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, fl.shadowMap ? g.shadowTex : 0);
  glActiveTexture(GL_TEXTURE0);

  GLuint current = 0;
  auto draw = [&](const DrawItem& it) {
    const Material& m = *it.m;
    const Texture* tex = m.texture.get();
    const bool textured = tex && !tex->empty() && tex != g.white.get();
    int bits = (textured ? kLitTextured : 0);
    if (m.unlit) bits |= kLitUnlit;
    else if (fl.shadowMap && it.receiveShadows) bits |= soft ? kLitShadows | kLitSoft : kLitShadows;
    LitVariant* v = g.Lit(bits);
    if (!v) return;
    const LitUniforms& u = v->u;
    if (v->program.id != current) glUseProgram(current = v->program.id);
    if (v->passStamp != pass) v->passStamp = pass, passUniforms(u);
    GpuMesh* gm = g.Upload(*it.mesh);
    glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(it.model));
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
    glUniformMatrix3fv(u.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
    glUniform4fv(u.color, 1, glm::value_ptr(m.color));
    glUniform1f(u.specular, m.specular);
    glUniform1i(u.twoSided, m.doubleSided ? 1 : 0);
    if (textured) {
      glUniform4f(u.uvst, m.textureScale.x, m.textureScale.y, m.textureOffset.x, m.textureOffset.y);
      glBindTexture(GL_TEXTURE_2D, g.TextureName(tex));
    }
    if (m.doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    glBindVertexArray(gm->vao);
    glDrawElements(GL_TRIANGLES, gm->count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += gm->count / 3;
  };

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glCullFace(GL_BACK);
  for (const DrawItem& it : g.opaque) draw(it);
  // The sky goes in after opaque geometry, so the depth test skips every covered pixel.
  if (cam->clearFlags == CameraClearFlags::Skybox) {
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(g.sky.id);
    const glm::mat4 inv = glm::inverse(vp);
    glUniformMatrix4fv(g.skyInvVP, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform4fv(g.skySky, 1, glm::value_ptr(env.skyColor));
    glUniform4fv(g.skyHorizon, 1, glm::value_ptr(env.horizonColor));
    glUniform4fv(g.skyGround, 1, glm::value_ptr(env.groundColor));
    glBindVertexArray(g.skyVao);
    glDrawElements(GL_TRIANGLES, g.skyIndexCount, GL_UNSIGNED_SHORT, nullptr);
    ++stats.drawCalls;
    current = g.sky.id;
  }
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const DrawItem& it : g.blended) draw(it);

  // Silhouettes where the object is behind something already drawn.
  if (!g.seeThrough.empty()) {
    glUseProgram(g.solid.id);
    glDepthFunc(GL_GREATER);
    glEnable(GL_CULL_FACE);
    // Pulled toward the camera, so the object's own visible surface never counts as hidden.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2.0f, -8.0f);
    for (MeshRenderer* r : g.seeThrough) {
      GpuMesh* gm = g.Upload(*r->mesh);
      const glm::mat4 model = ModelMatrix(r->transform());
      const glm::mat4 mvp = vp * model;
      const glm::mat3 nv = glm::mat3(view) * glm::transpose(glm::inverse(glm::mat3(model)));
      glUniformMatrix4fv(g.solidMVP, 1, GL_FALSE, glm::value_ptr(mvp));
      glUniformMatrix3fv(g.solidNormalView, 1, GL_FALSE, glm::value_ptr(nv));
      glUniform4fv(g.solidColor, 1, glm::value_ptr(r->seeThroughColor));
      glBindVertexArray(gm->vao);
      glDrawElements(GL_TRIANGLES, gm->count, GL_UNSIGNED_INT, nullptr);
      ++stats.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthFunc(GL_LEQUAL);
  }
  glDepthMask(GL_TRUE);
}

static void OverlayPass(Renderer::GL& g, int W, int H, RenderStats& stats) {
  g.overlay.Clear();
  g.overlaySources.assign(OverlaySources().begin(), OverlaySources().end());
  for (OverlaySource* src : g.overlaySources) src->BuildOverlay(g.overlay);
  if (g.overlay.indices.empty()) return;
  glViewport(0, 0, W, H);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(g.ui.id);
  glUniform2f(g.uiScreen, float(W), float(H));
  glUniform1i(g.uiTex, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(g.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.overlay.vertices.size() * sizeof(OverlayVertex)),
               g.overlay.vertices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.uiIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(g.overlay.indices.size() * 4), g.overlay.indices.data(),
               GL_STREAM_DRAW);
  for (const OverlayCommand& c : g.overlay.commands) {
    if (c.indexCount == 0) continue;
    if (c.clip) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(int(std::floor(c.clipRect.x)), int(std::floor(c.clipRect.y)),
                std::max(0, int(std::ceil(c.clipRect.width))), std::max(0, int(std::ceil(c.clipRect.height))));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, g.TextureName(c.texture));
    glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT, (void*)(uintptr_t(c.firstIndex) * 4));
    ++stats.drawCalls;
  }
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace engine
