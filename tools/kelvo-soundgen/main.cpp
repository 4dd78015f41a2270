// kelvo-soundgen: writes the game's sound effects and title music (Ogg Vorbis) from our own
// synthesiser, and optionally the world music tracks the sound server hands out.
//
//   kelvo-soundgen --out content/sounds              16 effects + Title.ogg
//   kelvo-soundgen --out DIR --worlds               also <out>/world: World0..World8.ogg,
//                                                   World9_BGM.mp3 and the course tracks, which the
//                                                   reference server hands out
#include "engine/cli/Options.h"
#include "tools/kelvo-soundgen/Mp3Writer.h"
#include "tools/kelvo-soundgen/OggWriter.h"
#include "tools/kelvo-soundgen/Synth.h"

#include <fmt/core.h>

#include <filesystem>

int main(int argc, char** argv) {
  engine::cli::App app{"Writes Kelvoshot's sound effects and music as Ogg Vorbis files"};
  std::string out = "content/sounds";
  bool worlds = false, noEffects = false;
  float quality = 0.3f;
  app.add_option("--out", out, "Output folder (effects go to <out>/se)");
  app.add_flag("--worlds", worlds, "Also write the world music tracks (for the sound server)");
  app.add_flag("--no-effects", noEffects, "Skip the effects and the title track");
  app.add_option("--quality", quality, "Vorbis quality -0.1 .. 1")->check(engine::cli::Range(-0.1f, 1.0f));
  if (auto code = app.parse(argc, argv)) return *code;

  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(out) / "se", ec);
  if (ec) {
    fmt::print(stderr, "kelvo-soundgen: cannot create {}: {}\n", out, ec.message());
    return 1;
  }
  int written = 0;
  auto write = [&](const std::filesystem::path& path, const soundgen::Pcm& pcm) {
    std::string error;
    if (!soundgen::WriteOggVorbis(path.string(), pcm, quality, &error)) {
      fmt::print(stderr, "kelvo-soundgen: {}\n", error);
      return false;
    }
    ++written;
    fmt::print("wrote {} ({:.2f} s)\n", path.string(), static_cast<double>(pcm.frames()) / pcm.rate);
    return true;
  };
  if (!noEffects) {
    for (const auto& name : soundgen::EffectNames())
      if (!write(std::filesystem::path(out) / "se" / (name + ".ogg"), soundgen::MakeEffect(name))) return 1;
    if (!write(std::filesystem::path(out) / "Title.ogg", soundgen::MakeTune(0, 16))) return 1;
  }
  if (worlds) {
    // The sound server hands out World9's track as an MP3, the others as Ogg Vorbis.
    const char* names[] = {"World0.ogg", "World1.ogg", "World2.ogg", "World3.ogg", "World4.ogg",
                           "World5.ogg", "World6.ogg", "World7.ogg", "World8.ogg", "World9_BGM.mp3",
                           "farm_9311.ogg", "island_8428.ogg", "suburb_12942_2.ogg"};
    std::filesystem::create_directories(std::filesystem::path(out) / "world", ec);
    for (int i = 0; i < 13; ++i) {
      const std::filesystem::path path = std::filesystem::path(out) / "world" / names[i];
      if (path.extension() == ".mp3") {
        const soundgen::Pcm pcm = soundgen::MakeTune(i + 1, 8);
        std::string error;
        if (!soundgen::WriteMp3(path.string(), pcm, 4, &error)) {
          fmt::print(stderr, "kelvo-soundgen: {}\n", error);
          return 1;
        }
        ++written;
        fmt::print("wrote {} ({:.2f} s)\n", path.string(), static_cast<double>(pcm.frames()) / pcm.rate);
      } else if (!write(path, soundgen::MakeTune(i + 1, 8))) {
        return 1;
      }
    }
  }
  fmt::print("kelvo-soundgen: {} files written to {}\n", written, out);
  return 0;
}
