/*
 * Keeps typed settings in a sorted map and persists them as one sealed file. A save runs
 * Serialize, Seal, a temporary file and a rename; Open goes back through ReadWholeFile, Unseal and
 * Parse. A failure in the contents makes Open move the file aside and write an empty store, while
 * an I/O error goes back to the caller. Setters and deletions raise dirty_ only when the map
 * really changes, then call Changed, which saves while auto-save is on. For a store with a file,
 * dirty_ falls only after the rename has succeeded, so a failed save stays pending for the next
 * change, Save or the destructor.
 */
#include "engine/store/PreferenceStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/base/Log.h"
#include "engine/crypto/AesGcm.h"
#include "engine/crypto/Random.h"
#include "engine/crypto/Wipe.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// File layout: magic "KVPS", format version, GCM nonce, cipher text, GCM tag.
// The magic and version are authenticated as associated data.
constexpr uint8_t kMagic[4] = {'K', 'V', 'P', 'S'};
constexpr uint8_t kVersion = 1;
// Five bytes: four of magic and one of version. Seal and Unseal both pass exactly this range as
// associated data, so altering either field makes authentication fail.
constexpr size_t kHeaderSize = sizeof kMagic + 1;
constexpr size_t kNonceSize = kAesGcmNonceSize;
constexpr size_t kTagSize = kAesGcmTagSize;
constexpr size_t kMaxFileSize = 64u << 20;  // far above any real settings file

// Reads the global errno, so call it before any clean-up such as close or unlink, which may
// overwrite the value. That is why the error paths below store the text first.
std::string ErrnoText() { return std::strerror(errno); }

// ---- little-endian plain-text encoding ----------------------------------------------------

void PutU32(Bytes& out, uint32_t v) {
  // Lowest byte first, whatever the machine's own byte order: 0x01020304 is appended as 04 03 02
  // 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Cursor over the decrypted bytes. Each read checks the remaining length before touching data_, so
// pos_ never passes data_.size() and the subtractions below cannot wrap. The span does not own its
// bytes; they must outlive the reader.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> data) : data_(data) {}
  bool U8(uint8_t* v) {
    if (pos_ + 1 > data_.size()) return false;
    *v = data_[pos_++];
    return true;
  }
  bool U32(uint32_t* v) {
    if (data_.size() - pos_ < 4) return false;
    *v = 0;
    // The uint32_t widening comes before the shift, so a top byte of 0x80 or more does not shift
    // into the sign bit of a promoted int.
    for (int i = 0; i < 4; ++i) *v |= uint32_t{data_[pos_ + i]} << (8 * i);
    pos_ += 4;
    return true;
  }
  bool Str(std::string* s) {
    uint32_t n = 0;
    // Comparing n with what is left, rather than pos_ + n with the size, keeps a huge length from
    // overflowing the sum. With 10 bytes left after the length, n = 11 fails and n = 10 is
    // accepted. On failure the length itself may already be consumed, so callers give up instead
    // of reading on.
    if (!U32(&n) || data_.size() - pos_ < n) return false;
    s->assign(reinterpret_cast<const char*>(data_.data() + pos_), n);
    pos_ += n;
    return true;
  }
  size_t left() const { return data_.size() - pos_; }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

// ---- files --------------------------------------------------------------------------------

Result<Bytes> ReadWholeFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Result<Bytes>::Fail("cannot open " + path.string() + ": " + ErrnoText());
  Bytes data;
  uint8_t buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal can interrupt the read before any data arrives; that is retried and not reported as
    // an error.
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string err = ErrnoText();
      ::close(fd);
      return Result<Bytes>::Fail("cannot read " + path.string() + ": " + err);
    }
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
    // Checked after each chunk of at most 8192 bytes, so an enormous file is abandoned soon after
    // passing the limit instead of filling memory. The empty result then fails the length check in
    // Unseal, or the size check of the key file.
    if (data.size() > kMaxFileSize) {
      ::close(fd);
      // Too large to be ours; treated as unreadable content rather than an I/O error.
      return Result<Bytes>::Ok(Bytes{});
    }
  }
  ::close(fd);
  return Result<Bytes>::Ok(std::move(data));
}

// Loops because write may take only part of the buffer: if 4096 of 10000 bytes are taken, p moves
// on by 4096 and 5904 remain. On false, errno still holds the cause for the caller, and part of
// the data may already be in the file.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Makes a rename or link inside `dir` durable (nothing when `sync` is off).
void SyncFolder(const fs::path& dir, bool sync = true) {
  if (!sync) return;
  // The parent path of a bare file name is empty, which means the current folder, hence ".". A
  // folder that cannot be opened is skipped silently: by then the rename or link has already
  // happened, and only its durability is at stake.
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Writes `data` to a new file `path` (mode 0600) and syncs it (unless `sync` is off).
// `exclusive`: fail if it exists.
Result<void> WriteSyncedFile(const fs::path& path, std::span<const uint8_t> data, bool exclusive,
                             bool sync = true) {
  // O_TRUNC reuses an existing file, and the mode given to open applies only to a newly created
  // one, masked by the umask. The fchmod after it sets 0600 in both cases.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) return Result<void>::Fail("cannot create " + path.string() + ": " + ErrnoText());
  ::fchmod(fd, 0600);
  // The sync must finish before the caller renames the file into place; otherwise a machine crash
  // could leave the final name pointing at incomplete data. On failure the partial file is
  // removed, so a failed call leaves nothing under this name.
  if (!WriteAll(fd, data.data(), data.size()) || (sync && ::fsync(fd) != 0)) {
    const std::string err = ErrnoText();
    ::close(fd);
    ::unlink(path.c_str());
    return Result<void>::Fail("cannot write " + path.string() + ": " + err);
  }
  // Some file systems report a delayed write error only at close, so its result counts as part of
  // the write.
  if (::close(fd) != 0) {
    const std::string err = ErrnoText();
    ::unlink(path.c_str());
    return Result<void>::Fail("cannot write " + path.string() + ": " + err);
  }
  return Result<void>::Ok();
}

Result<void> EnsureFolder(const fs::path& file) {
  const fs::path dir = file.parent_path();
  // A bare file name has no parent and lives in the current folder, so there is nothing to create.
  // A folder that already exists is no error either.
  if (dir.empty()) return Result<void>::Ok();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return Result<void>::Fail("cannot create folder " + dir.string() + ": " + ec.message());
  return Result<void>::Ok();
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  // Gives 15 characters, eight digits, a dash and six digits, so names of moved files sort by
  // time. The resolution is one second, which is why MoveAside adds a counter.
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Moves an unreadable store out of the way without overwriting an earlier one.
Result<fs::path> MoveAside(const fs::path& file) {
  const std::string base = file.string() + ".corrupt-" + UtcStamp();
  for (int i = 0; i < 1000; ++i) {
    // The first try is the plain stamped name, then "-1", "-2" and so on up to "-999".
    fs::path target = i == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(i));
    std::error_code ec;
    // Skips names known to be taken. This matters most for the rename fallback, which would
    // replace an existing target, whereas link refuses with EEXIST.
    if (fs::exists(target, ec)) continue;
    // link + unlink instead of rename so an existing target is never replaced.
    if (::link(file.c_str(), target.c_str()) == 0) {
      ::unlink(file.c_str());
      SyncFolder(file.parent_path());
      return Result<fs::path>::Ok(std::move(target));
    }
    // The name was taken between the check and the link, so the next number is tried.
    if (errno == EEXIST) continue;
    // Some file systems have no hard links; fall back to rename into the free name.
    if (::rename(file.c_str(), target.c_str()) == 0) {
      SyncFolder(file.parent_path());
      return Result<fs::path>::Ok(std::move(target));
    }
    return Result<fs::path>::Fail("cannot move " + file.string() + " aside: " + ErrnoText());
  }
  return Result<fs::path>::Fail("cannot move " + file.string() + " aside: no free name");
}

}  // namespace

// ---- construction -----------------------------------------------------------------------------

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
  std::unique_ptr<PreferenceStore> s(new PreferenceStore());
  s->inMemory_ = true;
  return s;
}

Result<std::unique_ptr<PreferenceStore>> PreferenceStore::Open(fs::path file, Key key, bool syncWrites) {
  using R = Result<std::unique_ptr<PreferenceStore>>;
  if (file.empty()) return R::Fail("preference store: no file given");
  std::unique_ptr<PreferenceStore> s(new PreferenceStore());
  s->file_ = std::move(file);
  s->key_ = key;
  s->syncWrites_ = syncWrites;
  // Returning early from here on is harmless to the disk: dirty_ is still false, so the destructor
  // of s does not try to save.
  if (auto r = EnsureFolder(s->file_); !r) return R::FailFrom(r, "preference store: ");

  // A temporary file left by a save that never reached its rename is not the store.
  std::error_code ec;
  const fs::path temp = s->TempPath();
  if (fs::exists(temp, ec)) {
    KLOG_INFO("store", "removing unfinished save {}", temp.string());
    fs::remove(temp, ec);
  }

  // Saving at once creates the file and shows right away that the location is writable and the
  // store can be sealed, instead of at the first setting changed later.
  if (!fs::exists(s->file_, ec)) {
    if (ec) return R::Fail("preference store: cannot check " + s->file_.string() + ": " + ec.message());
    if (auto r = s->Save(); !r) return R::FailFrom(r, "preference store: ");
    return R::Ok(std::move(s));
  }

  auto data = ReadWholeFile(s->file_);
  // An I/O error says nothing about the contents, so the file stays where it is and the caller
  // gets the error. Only failures of Unseal or Parse lead to moving it aside.
  if (!data) return R::FailFrom(data, "preference store: ");
  auto plain = s->Unseal(*data);
  // When Unseal failed, its error is carried over into values, so the code below handles a wrong
  // key, damage and malformed entries through one result.
  auto values = plain ? Parse(*plain) : Result<std::map<std::string, Value, std::less<>>>::FailFrom(plain);
  if (plain) SecureWipe(plain->data(), plain->size());
  if (values) {
    s->values_ = std::move(*values);
    return R::Ok(std::move(s));
  }

  // Must come before the Save below, whose rename would otherwise replace the unreadable file. If
  // moving it fails, Open fails too and leaves the old contents alone.
  auto aside = MoveAside(s->file_);
  if (!aside) return R::FailFrom(aside, "preference store: " + values.error() + "; ");
  KLOG_WARN("store", "preference store {} could not be read ({}); kept it as {} and started empty",
            s->file_.string(), values.error(), aside->string());
  if (auto r = s->Save(); !r) return R::FailFrom(r, "preference store: ");
  return R::Ok(std::move(s));
}

Result<void> PreferenceStore::CheckFile(const fs::path& file, const Key& key) {
  auto data = ReadWholeFile(file);
  if (!data) return Result<void>::FailFrom(data);
  // A throwaway object that only lends its key to Unseal. Its dirty_ stays false, so its
  // destructor writes nothing and just wipes the key copy.
  PreferenceStore probe;
  probe.key_ = key;
  auto plain = probe.Unseal(*data);
  if (!plain) return Result<void>::FailFrom(plain);
  auto values = Parse(*plain);
  SecureWipe(plain->data(), plain->size());
  if (!values) return Result<void>::FailFrom(values);
  return Result<void>::Ok();
}

PreferenceStore::~PreferenceStore() {
  // Saving comes before the wipe because Seal still needs key_. A destructor cannot return the
  // error, so it is logged.
  if (dirty_ && !inMemory_) {
    if (auto r = Save(); !r) KLOG_ERROR("store", "unsaved preferences lost: {}", r.error());
  }
  SecureWipe(key_.data(), key_.size());
}

Result<PreferenceStore::Key> PreferenceStore::LoadOrCreateKeyFile(const fs::path& keyFile, bool syncWrites) {
  using R = Result<Key>;
  // Used in two places: when the file already exists, and after losing the race to create it. The
  // exact size check rejects a truncated or foreign file instead of padding or cutting it into a
  // key.
  auto readKey = [&]() -> R {
    auto data = ReadWholeFile(keyFile);
    if (!data) return R::FailFrom(data, "key file: ");
    if (data->size() != std::tuple_size_v<Key>) {
      return R::Fail("key file " + keyFile.string() + " holds " + std::to_string(data->size()) +
                     " bytes, expected 32");
    }
    Key key;
    std::copy(data->begin(), data->end(), key.begin());
    SecureWipe(data->data(), data->size());
    return R::Ok(key);
  };

  std::error_code ec;
  if (fs::exists(keyFile, ec)) return readKey();
  if (auto r = EnsureFolder(keyFile); !r) return R::FailFrom(r, "key file: ");

  // Write the new key completely under a private name, then link it into place: the key
  // file is never seen half-written, and if another process made one first, theirs wins.
  Key key;
  RandomFill(key.data(), key.size());
  // The process id keeps two processes starting together from sharing a temporary name. A leftover
  // from an earlier process with the same id is removed first, since the exclusive create would
  // fail on it.
  const fs::path temp = keyFile.string() + ".new-" + std::to_string(::getpid());
  ::unlink(temp.c_str());
  auto written = WriteSyncedFile(temp, key, /*exclusive=*/true, syncWrites);
  if (!written) return R::FailFrom(written, "key file: ");
  const bool linked = ::link(temp.c_str(), keyFile.c_str()) == 0;
  // Kept in a variable because the unlink below can change errno, and the value is needed again to
  // tell a lost race from a success.
  const int linkErr = errno;
  if (!linked && linkErr != EEXIST) {
    // No hard links on this file system: rename, which cannot lose an existing key file
    // only because we checked just above that none exists.
    if (::rename(temp.c_str(), keyFile.c_str()) != 0) {
      const std::string err = ErrnoText();
      ::unlink(temp.c_str());
      return R::Fail("key file: cannot create " + keyFile.string() + ": " + err);
    }
  } else {
    ::unlink(temp.c_str());
  }
  SyncFolder(keyFile.parent_path(), syncWrites);
  // Another process linked its key first. The random key made here was never published, so the one
  // on disk is returned and both processes use the same key.
  if (!linked && linkErr == EEXIST) return readKey();
  KLOG_INFO("store", "created a new preference key file {}", keyFile.string());
  return R::Ok(key);
}

fs::path PreferenceStore::TempPath() const {
  return inMemory_ ? fs::path() : fs::path(file_.string() + ".tmp");
}

// ---- values -----------------------------------------------------------------------------------

bool PreferenceStore::HasKey(std::string_view k) const { return values_.find(k) != values_.end(); }

bool PreferenceStore::TypeOf(std::string_view k, ValueType* type) const {
  auto it = values_.find(k);
  if (it == values_.end()) return false;
  // Relies on the alternatives of Value standing in the same order as ValueType: int32_t has index
  // 0 and becomes Int = 1, float becomes 2, string 3. Serialize writes the same number, so
  // reordering the variant would change the file format. `type` may be null when only presence
  // matters.
  if (type) *type = static_cast<ValueType>(it->second.index() + 1);
  return true;
}

int PreferenceStore::GetInt(std::string_view k, int def) const {
  auto it = values_.find(k);
  if (it == values_.end()) return def;
  // get_if gives null when the key holds another type, so a float stored under k yields def and is
  // not converted.
  const auto* v = std::get_if<int32_t>(&it->second);
  return v ? *v : def;
}

float PreferenceStore::GetFloat(std::string_view k, float def) const {
  auto it = values_.find(k);
  if (it == values_.end()) return def;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string PreferenceStore::GetString(std::string_view k, std::string_view def) const {
  auto it = values_.find(k);
  if (it == values_.end()) return std::string(def);
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(def);
}

std::vector<std::string> PreferenceStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  for (const auto& [k, v] : values_) keys.push_back(k);
  return keys;
}

namespace {
// Stores v under k and returns whether anything changed, which lets setters leave dirty_ alone for
// a repeated value. An entry of another type counts as a change and takes the new type. With
// floats, writing the same NaN twice is no change, while -0 over 0 is one.
template <class Map, class V>
bool Assign(Map& values, std::string_view k, V v) {
  auto it = values.find(k);
  if (it == values.end()) {
    values.emplace(std::string(k), std::move(v));
    return true;
  }
  // Compare bit patterns for floats so NaN and -0 count as the values they are.
  if (const auto* old = std::get_if<V>(&it->second)) {
    if constexpr (std::is_same_v<V, float>) {
      if (std::memcmp(old, &v, sizeof v) == 0) return false;
    } else {
      if (*old == v) return false;
    }
  }
  it->second = std::move(v);
  return true;
}
}  // namespace

void PreferenceStore::SetInt(std::string_view k, int v) {
  if (Assign(values_, k, static_cast<int32_t>(v))) dirty_ = true;
  // Called even when the value is unchanged: if an earlier save failed, dirty_ is still set and
  // this retries it.
  Changed();
}

void PreferenceStore::SetFloat(std::string_view k, float v) {
  if (Assign(values_, k, v)) dirty_ = true;
  Changed();
}

void PreferenceStore::SetString(std::string_view k, std::string_view v) {
  if (Assign(values_, k, std::string(v))) dirty_ = true;
  Changed();
}

void PreferenceStore::DeleteKey(std::string_view k) {
  auto it = values_.find(k);
  if (it != values_.end()) {
    values_.erase(it);
    dirty_ = true;
  }
  Changed();
}

void PreferenceStore::DeleteAll() {
  if (!values_.empty()) {
    values_.clear();
    dirty_ = true;
  }
  Changed();
}

void PreferenceStore::SetAutoSave(bool on) {
  autoSave_ = on;
  // Turning auto-save on writes whatever gathered while it was off; turning it off returns from
  // Changed without saving.
  Changed();
}

void PreferenceStore::Changed() {
  if (!autoSave_ || !dirty_) return;
  if (auto r = Save(); !r) KLOG_ERROR("store", "saving preferences failed: {}", r.error());
}

// ---- saving -----------------------------------------------------------------------------------

Result<void> PreferenceStore::Save() {
  if (inMemory_) {
    dirty_ = false;
    return Result<void>::Ok();
  }
  Bytes plain = Serialize();
  auto sealed = Seal(plain);
  // The clear text is wiped before the result is checked, so it is overwritten on failure as well.
  SecureWipe(plain.data(), plain.size());
  if (!sealed) return Result<void>::FailFrom(sealed);

  const fs::path temp = TempPath();
  if (auto r = WriteSyncedFile(temp, *sealed, /*exclusive=*/false, syncWrites_); !r) return r;
  // The rename swaps the whole file in one step, which needs both names on the same file system;
  // TempPath ensures the same folder by only appending ".tmp". Every return before dirty_ is
  // cleared leaves the changes pending.
  if (::rename(temp.c_str(), file_.c_str()) != 0) {
    const std::string err = ErrnoText();
    ::unlink(temp.c_str());
    return Result<void>::Fail("cannot replace " + file_.string() + ": " + err);
  }
  SyncFolder(file_.parent_path(), syncWrites_);
  dirty_ = false;
  // Runs only once the main file is in place and dirty_ is cleared, so trouble with the mirror is
  // logged and not retried until the next save.
  if (!mirror_.empty()) {
    const fs::path mirrorTemp = mirror_.string() + ".tmp";
    auto folder = EnsureFolder(mirror_);
    auto w = folder ? WriteSyncedFile(mirrorTemp, *sealed, /*exclusive=*/false, syncWrites_) : folder;
    if (w && ::rename(mirrorTemp.c_str(), mirror_.c_str()) != 0) {
      w = Result<void>::Fail("cannot replace " + mirror_.string() + ": " + ErrnoText());
      ::unlink(mirrorTemp.c_str());
    }
    if (w) {
      SyncFolder(mirror_.parent_path(), syncWrites_);
    } else {
      KLOG_ERROR("store", "second copy of the preferences not written: {}", w.error());
    }
  }
  return Result<void>::Ok();
}

// Plain text: entry count, then per entry its type, key and value (little-endian).
Bytes PreferenceStore::Serialize() const {
  // An Int entry "hp" = 7 alone gives 01 00 00 00, 01, 02 00 00 00, 68 70, 07 00 00 00: 15 bytes.
  // The map is sorted, so equal contents give equal bytes.
  Bytes out;
  PutU32(out, static_cast<uint32_t>(values_.size()));
  for (const auto& [k, v] : values_) {
    out.push_back(static_cast<uint8_t>(v.index() + 1));
    PutU32(out, static_cast<uint32_t>(k.size()));
    out.insert(out.end(), k.begin(), k.end());
    if (const auto* i = std::get_if<int32_t>(&v)) {
      PutU32(out, static_cast<uint32_t>(*i));
    } else if (const auto* f = std::get_if<float>(&v)) {
      uint32_t bits;
      // Copies the bit pattern, so NaN payloads and -0 survive the round trip through Parse.
      std::memcpy(&bits, f, sizeof bits);
      PutU32(out, bits);
    } else {
      const auto& s = std::get<std::string>(v);
      PutU32(out, static_cast<uint32_t>(s.size()));
      out.insert(out.end(), s.begin(), s.end());
    }
  }
  return out;
}

Result<std::map<std::string, PreferenceStore::Value, std::less<>>> PreferenceStore::Parse(
    std::span<const uint8_t> plain) {
  using Map = std::map<std::string, Value, std::less<>>;
  using R = Result<Map>;
  Reader in(plain);
  uint32_t count = 0;
  if (!in.U32(&count)) return R::Fail("contents too short");
  Map values;
  // The count is not used to reserve memory; one that is too large simply runs out of data. With a
  // count of 2 and one entry present, the error names entry 1, as entries are numbered from 0.
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t type = 0;
    std::string key;
    if (!in.U8(&type) || !in.Str(&key)) return R::Fail("contents end inside entry " + std::to_string(i));
    Value value;
    uint32_t bits = 0;
    switch (static_cast<ValueType>(type)) {
      case ValueType::Int:
        if (!in.U32(&bits)) return R::Fail("contents end inside entry " + std::to_string(i));
        value = static_cast<int32_t>(bits);
        break;
      case ValueType::Float: {
        if (!in.U32(&bits)) return R::Fail("contents end inside entry " + std::to_string(i));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        value = f;
        break;
      }
      case ValueType::String: {
        std::string s;
        if (!in.Str(&s)) return R::Fail("contents end inside entry " + std::to_string(i));
        value = std::move(s);
        break;
      }
      default:
        return R::Fail("entry " + std::to_string(i) + " has unknown type " + std::to_string(type));
    }
    // Serialize writes each key once, so a repeat means the contents are malformed; emplace would
    // otherwise silently keep the first value.
    if (!values.emplace(std::move(key), std::move(value)).second) {
      return R::Fail("entry " + std::to_string(i) + " repeats a key");
    }
  }
  if (in.left() != 0) return R::Fail("extra bytes after the last entry");
  return R::Ok(std::move(values));
}

Result<Bytes> PreferenceStore::Seal(std::span<const uint8_t> plain) const {
  using R = Result<Bytes>;
  if (plain.size() > kMaxFileSize) return R::Fail("preferences too large to save");
  Bytes out(kHeaderSize + kNonceSize + plain.size() + kTagSize);
  std::memcpy(out.data(), kMagic, sizeof kMagic);
  out[sizeof kMagic] = kVersion;
  uint8_t* nonce = out.data() + kHeaderSize;
  // Each save draws a fresh nonce, even for unchanged contents, because GCM loses its protection
  // when a nonce repeats under the same key.
  RandomFill(nonce, kNonceSize);
  uint8_t* ct = nonce + kNonceSize;

  AesGcmSeal(key_, std::span<const uint8_t, kNonceSize>(nonce, kNonceSize),
             std::span<const uint8_t>(out.data(), kHeaderSize), plain, ct,
             std::span<uint8_t, kTagSize>(ct + plain.size(), kTagSize));
  return R::Ok(std::move(out));
}

Result<Bytes> PreferenceStore::Unseal(std::span<const uint8_t> file) const {
  using R = Result<Bytes>;
  // Must come first: it keeps the header reads within the file and the subtraction for ctLen from
  // wrapping. A file of exactly this size has an empty cipher text, which Parse would then reject
  // as too short.
  if (file.size() < kHeaderSize + kNonceSize + kTagSize) {
    return R::Fail("file of " + std::to_string(file.size()) + " bytes is too short");
  }
  if (std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) return R::Fail("not a preference store");
  if (file[sizeof kMagic] != kVersion) {
    return R::Fail("unknown store version " + std::to_string(file[sizeof kMagic]));
  }
  const uint8_t* nonce = file.data() + kHeaderSize;
  const uint8_t* ct = nonce + kNonceSize;
  const size_t ctLen = file.size() - kHeaderSize - kNonceSize - kTagSize;
  Bytes plain(ctLen);
  if (!AesGcmOpen(key_, std::span<const uint8_t, kNonceSize>(nonce, kNonceSize),
                  std::span<const uint8_t>(file.data(), kHeaderSize), std::span<const uint8_t>(ct, ctLen),
                  std::span<const uint8_t, kTagSize>(ct + ctLen, kTagSize), plain.data())) {
    return R::Fail("authentication failed (wrong key or damaged file)");
  }
  return R::Ok(std::move(plain));
}

}  // namespace engine
