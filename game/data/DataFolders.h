#pragma once
// Where the data singleton keeps its files and where the shipped database templates are.
// Defaults come from the engine's folders (persistent data, and content/db for the shipped
// database files); tests and tools point them elsewhere with Set().
#include <memory>
#include <string>

namespace kelvo {

class SqliteConnections;

struct DataFolders {
  std::string persistent;  // writable: databases, preference store, record backups
  std::string shipped;     // read-only database templates; a plain folder or "scheme://..."
  // Every save is synced to the disk before it counts as done (the game). Tools that play
  // holes by the thousand on throwaway data turn it off: the files are still replaced whole,
  // only a crash of the machine may lose the last saves.
  bool syncWrites = true;
  // Null (the game): every statement opens its database and closes it again. Set (tools that
  // play holes by the thousand): the statements of every data object holding these folders
  // share one open connection per database file, kept while the file is as they left it.
  std::shared_ptr<SqliteConnections> connections{};

  // The process-wide folders (engine defaults on first use).
  static const DataFolders& Get();
  static void Set(DataFolders folders);
  // The defaults computed from engine::Folders now.
  static DataFolders Defaults();

  // The folder joined with a file name ("a/b" + "pdata" → "a/b/pdata"; a URL keeps its
  // slashes).
  static std::string Join(const std::string& folder, std::string_view name);
  // The location lies inside an application package and is read through the web loader.
  static bool IsPackageLocation(const std::string& path);
};

}  // namespace kelvo
