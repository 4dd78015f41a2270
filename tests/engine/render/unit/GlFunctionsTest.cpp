// The GL function table: a driver without some needed function is refused with every missing
// name, an optional one may be absent, and the pointers are the ones the lookup gave.
#include "engine/render/GlFunctions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Stands in for SDL_GL_GetProcAddress: a distinct fake address for every name it knows.
struct FakeDriver {
  std::set<std::string> absent;
  void* operator()(const char* name) const {
    if (absent.count(name)) return nullptr;
    return const_cast<char*>(name);  // never called, only compared
  }
};

TEST(GlFunctions, LoadNamesWhatTheDriverLacks) {
  struct Case {
    std::set<std::string> absent;
    bool loads;
    std::string missing;
  };
  const Case cases[] = {
      {{}, true, ""},
      {{"glReleaseShaderCompiler"}, true, ""},
      {{"glBlitFramebuffer"}, false, "glBlitFramebuffer"},
      {{"glReadPixels", "glActiveTexture", "glReleaseShaderCompiler"}, false, "glActiveTexture, glReadPixels"},
  };
  for (const auto& c : cases) {
    std::string missing = "left over";
    EXPECT_EQ(engine::gl::LoadFunctions(FakeDriver{c.absent}, &missing), c.loads) << c.missing;
    EXPECT_EQ(missing, c.missing);
  }
}

TEST(GlFunctions, PointersComeFromTheLookup) {
  ASSERT_TRUE(engine::gl::LoadFunctions(FakeDriver{}, nullptr));
  EXPECT_STREQ(reinterpret_cast<const char*>(engine::gl::glDrawElements), "glDrawElements");
  EXPECT_STREQ(reinterpret_cast<const char*>(engine::gl::glReleaseShaderCompiler), "glReleaseShaderCompiler");
  ASSERT_TRUE(engine::gl::LoadFunctions(FakeDriver{{"glReleaseShaderCompiler"}}, nullptr));
  EXPECT_EQ(engine::gl::glReleaseShaderCompiler, nullptr);
}

}  // namespace
