#pragma once
// The OpenGL functions the renderer calls, looked up through SDL once a context is current.
//
// The list holds only what GLRenderer.cpp uses, all of it in both OpenGL 3.3 core and OpenGL ES
// 3.0, so a call compiles only if it is listed here. The Khronos header gives the types and
// constants; it declares no functions, so every gl* name below is one of these pointers.
#include <GL/glcorearb.h>

#include <cstddef>
#include <iterator>
#include <string>

// X(name, pointer type) for every function the renderer needs.
#define KELVO_GL_FUNCTIONS(X) \
  X(glActiveTexture, PFNGLACTIVETEXTUREPROC) \
  X(glAttachShader, PFNGLATTACHSHADERPROC) \
  X(glBindBuffer, PFNGLBINDBUFFERPROC) \
  X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC) \
  X(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC) \
  X(glBindTexture, PFNGLBINDTEXTUREPROC) \
  X(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC) \
  X(glBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC) \
  X(glBlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC) \
  X(glBufferData, PFNGLBUFFERDATAPROC) \
  X(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC) \
  X(glClear, PFNGLCLEARPROC) \
  X(glClearColor, PFNGLCLEARCOLORPROC) \
  X(glCompileShader, PFNGLCOMPILESHADERPROC) \
  X(glCreateProgram, PFNGLCREATEPROGRAMPROC) \
  X(glCreateShader, PFNGLCREATESHADERPROC) \
  X(glCullFace, PFNGLCULLFACEPROC) \
  X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC) \
  X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC) \
  X(glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC) \
  X(glDeleteShader, PFNGLDELETESHADERPROC) \
  X(glDeleteTextures, PFNGLDELETETEXTURESPROC) \
  X(glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC) \
  X(glDepthFunc, PFNGLDEPTHFUNCPROC) \
  X(glDepthMask, PFNGLDEPTHMASKPROC) \
  X(glDisable, PFNGLDISABLEPROC) \
  X(glDrawBuffers, PFNGLDRAWBUFFERSPROC) \
  X(glDrawElements, PFNGLDRAWELEMENTSPROC) \
  X(glEnable, PFNGLENABLEPROC) \
  X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
  X(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC) \
  X(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC) \
  X(glFrontFace, PFNGLFRONTFACEPROC) \
  X(glGenBuffers, PFNGLGENBUFFERSPROC) \
  X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC) \
  X(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC) \
  X(glGenTextures, PFNGLGENTEXTURESPROC) \
  X(glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC) \
  X(glGenerateMipmap, PFNGLGENERATEMIPMAPPROC) \
  X(glGetIntegerv, PFNGLGETINTEGERVPROC) \
  X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC) \
  X(glGetProgramiv, PFNGLGETPROGRAMIVPROC) \
  X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC) \
  X(glGetShaderiv, PFNGLGETSHADERIVPROC) \
  X(glGetString, PFNGLGETSTRINGPROC) \
  X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC) \
  X(glLinkProgram, PFNGLLINKPROGRAMPROC) \
  X(glPixelStorei, PFNGLPIXELSTOREIPROC) \
  X(glPolygonOffset, PFNGLPOLYGONOFFSETPROC) \
  X(glReadBuffer, PFNGLREADBUFFERPROC) \
  X(glReadPixels, PFNGLREADPIXELSPROC) \
  X(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC) \
  X(glRenderbufferStorageMultisample, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC) \
  X(glScissor, PFNGLSCISSORPROC) \
  X(glShaderSource, PFNGLSHADERSOURCEPROC) \
  X(glTexImage2D, PFNGLTEXIMAGE2DPROC) \
  X(glTexParameteri, PFNGLTEXPARAMETERIPROC) \
  X(glTexSubImage2D, PFNGLTEXSUBIMAGE2DPROC) \
  X(glUniform1f, PFNGLUNIFORM1FPROC) \
  X(glUniform1i, PFNGLUNIFORM1IPROC) \
  X(glUniform2f, PFNGLUNIFORM2FPROC) \
  X(glUniform3f, PFNGLUNIFORM3FPROC) \
  X(glUniform3fv, PFNGLUNIFORM3FVPROC) \
  X(glUniform4f, PFNGLUNIFORM4FPROC) \
  X(glUniform4fv, PFNGLUNIFORM4FVPROC) \
  X(glUniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC) \
  X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC) \
  X(glUseProgram, PFNGLUSEPROGRAMPROC) \
  X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC) \
  X(glViewport, PFNGLVIEWPORTPROC)

// Functions the renderer can do without (it checks for null before calling).
#define KELVO_GL_OPTIONAL_FUNCTIONS(X) \
  X(glReleaseShaderCompiler, PFNGLRELEASESHADERCOMPILERPROC)

namespace engine::gl {

#define KELVO_GL_DECLARE(name, type) inline type name = nullptr;
KELVO_GL_FUNCTIONS(KELVO_GL_DECLARE)
KELVO_GL_OPTIONAL_FUNCTIONS(KELVO_GL_DECLARE)
#undef KELVO_GL_DECLARE

// The names in the order of the lists, needed ones first.
inline constexpr const char* kFunctionNames[] = {
#define KELVO_GL_NAME(name, type) #name,
    KELVO_GL_FUNCTIONS(KELVO_GL_NAME) KELVO_GL_OPTIONAL_FUNCTIONS(KELVO_GL_NAME)
#undef KELVO_GL_NAME
};
inline constexpr size_t kNeededFunctions = 0
#define KELVO_GL_COUNT(name, type) +1
    KELVO_GL_FUNCTIONS(KELVO_GL_COUNT);
#undef KELVO_GL_COUNT

// Fills every pointer through `lookup` (SDL_GL_GetProcAddress) for the current context. When
// the driver lacks needed functions, returns false with their names in `missing` (comma
// separated); the optional ones are left null when absent.
template <typename Lookup>
bool LoadFunctions(Lookup&& lookup, std::string* missing) {
  void* found[std::size(kFunctionNames)];
  std::string absent;
  for (size_t i = 0; i < std::size(kFunctionNames); ++i) {
    found[i] = lookup(kFunctionNames[i]);
    if (found[i] == nullptr && i < kNeededFunctions) {
      if (!absent.empty()) absent += ", ";
      absent += kFunctionNames[i];
    }
  }
  size_t next = 0;
#define KELVO_GL_SET(name, type) name = reinterpret_cast<type>(found[next++]);
  KELVO_GL_FUNCTIONS(KELVO_GL_SET)
  KELVO_GL_OPTIONAL_FUNCTIONS(KELVO_GL_SET)
#undef KELVO_GL_SET
  if (missing) *missing = absent;
  return absent.empty();
}

}  // namespace engine::gl
