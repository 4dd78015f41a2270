// kelvoshot: the game's entry point.
#include "engine/core/Log.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
  CLI::App app{"Kelvoshot, a 3D mini-golf game"};
  bool headless = false, verbose = false;
  long maxFrames = -1;
  std::string dataDir, contentDir;
  app.add_flag("--headless", headless, "Run without window or audio");
  app.add_option("--max-frames", maxFrames, "Stop after this many frames");
  app.add_option("--data-dir", dataDir, "Folder for the player's saved data");
  app.add_option("--content-dir", contentDir, "Folder of the shipped game content");
  app.add_flag("--verbose", verbose, "Print debug output");
  CLI11_PARSE(app, argc, argv);
  engine::log::SetVerbose(verbose);
  KLOG_INFO("app", "kelvoshot starting");
  return 0;
}
