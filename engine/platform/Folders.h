#pragma once
// The three folders the game works with. Defaults follow the XDG base directories; the
// program's flags (--data-dir, --content-dir) overwrite the fields before the engine starts.
//
//   persistentData  writable, kept: databases, preference store, downloaded music.
//                   $XDG_DATA_HOME/kelvoshot, else ~/.local/share/kelvoshot
//   content         shipped read-only data. $KELVO_CONTENT_DIR, else
//                   <exe dir>/../share/kelvoshot/content when it exists, else the source tree's
//                   content/ folder (development builds), else <exe dir>/content
//   temporaryCache  writable, may be wiped: share pictures, scratch files.
//                   $XDG_CACHE_HOME/kelvoshot, else ~/.cache/kelvoshot
#include <filesystem>

namespace engine {

struct Folders {
  std::filesystem::path persistentData;
  std::filesystem::path content;
  std::filesystem::path temporaryCache;

  // The process-wide folders, filled with Defaults() on first use.
  static Folders& Get();
  // The defaults computed from the environment now.
  static Folders Defaults();

  // Creates persistentData and temporaryCache (with parents). Returns false, and logs why, when
  // either cannot be created.
  bool EnsureCreated() const;
};

}  // namespace engine
