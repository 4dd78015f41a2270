/*
 * Runs the preference store against real files: typed values under string keys, held in one
 * enciphered file that each save replaces whole. The fixture gives every test its own folder and a
 * fixed key, and many tests judge a change by opening a second store on the same file. The damage
 * tests write the file first, then open it, and expect an empty store with the old bytes set aside
 * under a name containing ".corrupt-". ForgeStoreFile enciphers chosen contents correctly, so bad
 * entries get past the authentication and reach the parser.
 */
#include "engine/store/PreferenceStore.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;
using engine::PreferenceStore;

namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncating matters when the new bytes are fewer than the old ones. The stream closes on return,
// so a store opened next sees all of them.
void WriteFile(const fs::path& p, const std::vector<uint8_t>& data) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::vector<fs::path> AsideFiles(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) found.push_back(e.path());
  }
  // Directory order is unspecified, so the paths are sorted to give the same list for the same
  // files.
  std::sort(found.begin(), found.end());
  return found;
}

class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter tells apart the tests of one process and the process id tells apart runs side by
    // side. The folder is still cleared first, in case an earlier process with the same id left
    // one.
    static int counter = 0;
    dir_ = fs::temp_directory_path() /
           ("kelvo-store-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "prefs.bin";
    // The bytes run 1, 8, 15 and so on up to 31 * 7 + 1 = 218, so none overflows. The key is the
    // same each time, which lets a reopened store read what an earlier one wrote.
    for (size_t i = 0; i < key_.size(); ++i) key_[i] = static_cast<uint8_t>(i * 7 + 1);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A failed open is recorded as a test failure and gives null. Tests that expect opening to fail
  // call PreferenceStore::Open themselves.
  std::unique_ptr<PreferenceStore> Open(const PreferenceStore::Key& key) {
    auto r = PreferenceStore::Open(file_, key);
    EXPECT_TRUE(r) << r.error();
    return r ? std::move(r).value() : nullptr;
  }
  std::unique_ptr<PreferenceStore> Open() { return Open(key_); }

  fs::path dir_, file_;
  PreferenceStore::Key key_{};
};

TEST_F(PreferenceStoreTest, OpenCreatesAnEmptyStoreFile) {
  auto s = Open();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->size(), 0u);
  EXPECT_TRUE(fs::exists(file_));
  EXPECT_FALSE(fs::exists(s->TempPath()));
  // Folders on the way are created too.
  auto nested = PreferenceStore::Open(dir_ / "a" / "b" / "prefs.bin", key_);
  ASSERT_TRUE(nested) << nested.error();
  EXPECT_TRUE(fs::exists(dir_ / "a" / "b" / "prefs.bin"));
}

TEST_F(PreferenceStoreTest, ValuesSurviveReopenWithTheirTypes) {
  const std::string longText(100000, 'x');
  // The length is given because a string built from the literal alone would stop at the zero byte.
  const std::string binaryKey("k\0ey", 4);
  {
    auto s = Open();
    s->SetInt("KeyPlayCnt", 3);
    s->SetInt("min", INT_MIN);
    s->SetInt("max", INT_MAX);
    s->SetFloat("KeySEVolume", 0.7f);
    s->SetFloat("negzero", -0.0f);
    s->SetFloat("nan", std::nanf(""));
    s->SetFloat("inf", INFINITY);
    s->SetString("KeyUserID", "12345");
    s->SetString("empty", "");
    s->SetString("utf8", "\xe6\x97\xa5\xe6\x9c\xac");
    s->SetString("long", longText);
    s->SetString(binaryKey, std::string("v\0v", 3));
    s->SetInt("", 9);  // an empty key is still a key
  }
  auto s = Open();
  // Thirteen different keys were set, the empty one and the one with a zero byte included.
  EXPECT_EQ(s->size(), 13u);
  EXPECT_EQ(s->GetInt("KeyPlayCnt"), 3);
  EXPECT_EQ(s->GetInt("min"), INT_MIN);
  EXPECT_EQ(s->GetInt("max"), INT_MAX);
  // Exact equality is meant here: a float must come back unchanged, without a detour through
  // rounded decimal text.
  EXPECT_EQ(s->GetFloat("KeySEVolume"), 0.7f);
  // -0.0f compares equal to 0.0f, so only the sign bit shows that it survived.
  EXPECT_TRUE(std::signbit(s->GetFloat("negzero")));
  EXPECT_TRUE(std::isnan(s->GetFloat("nan")));
  EXPECT_EQ(s->GetFloat("inf"), INFINITY);
  EXPECT_EQ(s->GetString("KeyUserID"), "12345");
  EXPECT_TRUE(s->HasKey("empty"));
  // A stored empty string is a value and wins over the default.
  EXPECT_EQ(s->GetString("empty", "default"), "");
  EXPECT_EQ(s->GetString("utf8"), "\xe6\x97\xa5\xe6\x9c\xac");
  EXPECT_EQ(s->GetString("long"), longText);
  EXPECT_EQ(s->GetString(binaryKey), std::string("v\0v", 3));
  EXPECT_EQ(s->GetInt(""), 9);
}

TEST_F(PreferenceStoreTest, AnotherTypeOrAMissingKeyReadsAsTheDefault) {
  auto s = Open();
  s->SetInt("i", 1);
  s->SetFloat("f", 2.5f);
  s->SetString("s", "3");
  // Nothing is converted between types: the int 1 does not read as 1.0, and the string "3" does
  // not read as 3.
  EXPECT_EQ(s->GetFloat("i", -1), -1);
  EXPECT_EQ(s->GetString("i", "d"), "d");
  EXPECT_EQ(s->GetInt("f", -1), -1);
  EXPECT_EQ(s->GetString("f", "d"), "d");
  EXPECT_EQ(s->GetInt("s", -1), -1);
  EXPECT_EQ(s->GetFloat("s", -1), -1);
  EXPECT_EQ(s->GetInt("missing", 42), 42);
  EXPECT_EQ(s->GetFloat("missing", 0.7f), 0.7f);
  EXPECT_EQ(s->GetString("missing", "url"), "url");
  EXPECT_FALSE(s->HasKey("missing"));

  // Writing another type replaces the value and its type, and that survives a reopen.
  s->SetFloat("i", 4.5f);
  // The old store must be closed first. A plain s = Open() would open the new one while the old
  // one was still alive.
  s.reset();
  s = Open();
  PreferenceStore::ValueType type{};
  ASSERT_TRUE(s->TypeOf("i", &type));
  EXPECT_EQ(type, PreferenceStore::ValueType::Float);
  EXPECT_EQ(s->GetInt("i", -1), -1);
  EXPECT_EQ(s->GetFloat("i"), 4.5f);
}

TEST_F(PreferenceStoreTest, EveryChangeIsOnDiskAtOnceWithAutoSave) {
  auto writer = Open();
  // Each call opens a fresh store on the file while the writer stays open, so it sees what was
  // saved and not the writer's memory.
  auto onDisk = [&] { return Open(); };
  writer->SetInt("a", 1);
  EXPECT_EQ(onDisk()->GetInt("a"), 1);
  writer->SetString("b", "x");
  EXPECT_EQ(onDisk()->GetString("b"), "x");
  writer->DeleteKey("a");
  EXPECT_FALSE(onDisk()->HasKey("a"));
  writer->DeleteAll();
  EXPECT_EQ(onDisk()->size(), 0u);
  EXPECT_FALSE(writer->dirty());
}

TEST_F(PreferenceStoreTest, UnsyncedSavesStillReplaceTheStoreAndItsMirrorWhole) {
  auto r = PreferenceStore::Open(file_, key_, /*syncWrites=*/false);
  ASSERT_TRUE(r) << r.error();
  auto s = std::move(r).value();
  // The folder "keep" does not exist yet; the store has to create it for the mirror.
  s->SetMirrorFile(dir_ / "keep" / "prefs.bin");
  s->SetInt("a", 1);
  s->SetString("b", "x");
  EXPECT_EQ(Open()->GetString("b"), "x");
  // Each save takes a new nonce, so equal bytes mean that the mirror gets the very same enciphered
  // data and is not enciphered a second time.
  EXPECT_EQ(ReadFile(file_), ReadFile(dir_ / "keep" / "prefs.bin"));
  EXPECT_FALSE(fs::exists(s->TempPath()));
}

TEST_F(PreferenceStoreTest, WithoutAutoSaveChangesWaitForSaveOrClose) {
  auto s = Open();
  s->SetAutoSave(false);
  s->SetInt("a", 1);
  s->SetInt("b", 2);
  EXPECT_TRUE(s->dirty());
  // The second store reads the file, where the pending change has not arrived.
  EXPECT_FALSE(Open()->HasKey("a"));
  ASSERT_TRUE(s->Save());
  EXPECT_EQ(Open()->GetInt("b"), 2);
  s->SetInt("c", 3);
  s.reset();  // closing saves what is pending
  EXPECT_EQ(Open()->GetInt("c"), 3);
}

TEST_F(PreferenceStoreTest, FileIsEncipheredAndFreshEachSave) {
  auto s = Open();
  s->SetString("KeyPDataWP", "0123456789abcdef0123456789abcdef");
  const auto first = ReadFile(file_);
  const std::string text(first.begin(), first.end());
  EXPECT_EQ(text.find("KeyPDataWP"), std::string::npos);
  EXPECT_EQ(text.find("0123456789abcdef"), std::string::npos);
  // Nothing has changed since the automatic save, yet an explicit Save writes the file again.
  ASSERT_TRUE(s->Save());
  EXPECT_NE(ReadFile(file_), first);  // new nonce every save
  struct stat st {};
  ASSERT_EQ(::stat(file_.c_str(), &st), 0);
  // Only the owner may read or write the file; the mask drops the file type bits.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PreferenceStoreTest, LeftoverTempFileFromACrashIsIgnored) {
  {
    auto s = Open();
    s->SetInt("level", 7);
  }
  // A save that died before its rename leaves a partial temporary file behind.
  const fs::path temp = file_.string() + ".tmp";
  std::vector<uint8_t> partial = ReadFile(file_);
  partial.resize(partial.size() / 2);
  // Half a file would not decipher, so the checks below show that opening reads only the real
  // store, sets nothing aside and clears the leftover away.
  WriteFile(temp, partial);
  auto s = Open();
  EXPECT_EQ(s->GetInt("level"), 7);
  EXPECT_TRUE(AsideFiles(dir_).empty());
  EXPECT_FALSE(fs::exists(temp));
}

TEST_F(PreferenceStoreTest, FailedSaveLeavesTheOldStoreWhole) {
  auto s = Open();
  s->SetInt("a", 1);
  const auto before = ReadFile(file_);
  // A folder in the temporary file's place makes the next save fail before the rename.
  fs::create_directory(s->TempPath());
  s->SetInt("a", 2);
  // SetInt does not report a failed automatic save; the sign of it is that dirty() stays true.
  EXPECT_TRUE(s->dirty());
  EXPECT_FALSE(s->Save());
  EXPECT_EQ(ReadFile(file_), before);
  EXPECT_EQ(s->GetInt("a"), 2);  // the change is kept in memory
  fs::remove(s->TempPath());
  // The value kept in memory is enough for a later Save to succeed once the obstacle is gone.
  ASSERT_TRUE(s->Save());
  EXPECT_EQ(Open()->GetInt("a"), 2);
}

TEST_F(PreferenceStoreTest, DamagedFilesAreKeptAsideAndTheStoreStartsEmpty) {
  {
    auto s = Open();
    s->SetInt("a", 1);
    s->SetString("b", "two");
  }
  const auto good = ReadFile(file_);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Flips one bit in a copy of the good file. That file has 5 + 12 bytes of header and nonce, 27
  // of cipher text and 16 of tag, 60 in all. Offset 30, the middle, therefore falls in the cipher
  // text and offset 59 in the tag.
  auto flipped = [&](size_t at) {
    auto v = good;
    v[at] ^= 0x40;
    return v;
  };
  const Case cases[] = {
      {"empty file", {}},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 5)},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
      {"flipped magic", flipped(0)},
      {"flipped version", flipped(4)},
      {"flipped cipher text", flipped(good.size() / 2)},
      {"flipped tag", flipped(good.size() - 1)},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Copies from the case before are removed, so the single file counted below belongs to this
    // case.
    for (const auto& p : AsideFiles(dir_)) fs::remove(p);
    WriteFile(file_, c.bytes);
    auto s = Open();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->size(), 0u);
    const auto aside = AsideFiles(dir_);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), c.bytes);  // kept byte for byte
    s->SetInt("fresh", 1);
    EXPECT_EQ(Open()->GetInt("fresh"), 1);   // and the new store works
  }
}

// Enciphers `plain` as a store file under `key` ("KVPS", version 1, nonce, cipher text, tag;
// the first five bytes authenticated), so the contents parser can be fed anything.
std::vector<uint8_t> ForgeStoreFile(const PreferenceStore::Key& key, const std::vector<uint8_t>& plain) {
  std::vector<uint8_t> out = {'K', 'V', 'P', 'S', 1};
  // The nonce is stored in the file, so the reader takes it from there and any 12 bytes will do.
  const std::vector<uint8_t> nonce(12, 0x5a);
  out.insert(out.end(), nonce.begin(), nonce.end());
  // GCM cipher text is as long as the plain text, and the 16 extra bytes hold the tag.
  std::vector<uint8_t> ct(plain.size() + 16);
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  int len = 0;
  EXPECT_EQ(EVP_EncryptInit_ex(c, EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()), 1);
  // A null output buffer marks these five bytes as authenticated only. They must go in before any
  // text to encipher.
  EXPECT_EQ(EVP_EncryptUpdate(c, nullptr, &len, out.data(), 5), 1);
  // Empty contents are allowed: the step is skipped and the file holds a tag with no cipher text
  // before it.
  if (!plain.empty()) {
    EXPECT_EQ(EVP_EncryptUpdate(c, ct.data(), &len, plain.data(), static_cast<int>(plain.size())), 1);
  }
  // This writes no bytes in GCM, but it completes the tag and so must come before the tag is
  // fetched.
  EXPECT_EQ(EVP_EncryptFinal_ex(c, ct.data() + plain.size(), &len), 1);
  EXPECT_EQ(EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, 16, ct.data() + plain.size()), 1);
  EVP_CIPHER_CTX_free(c);
  out.insert(out.end(), ct.begin(), ct.end());
  return out;
}

TEST_F(PreferenceStoreTest, ContentsAreCheckedAfterDeciphering) {
  // count, then type, key length, key, value — little-endian.
  const std::vector<uint8_t> oneInt = {1, 0, 0, 0, 1, 1, 0, 0, 0, 'a', 7, 0, 0, 0};
  // A well-formed file comes first. If the forged layout were wrong, every case below would be
  // refused while deciphering and would pass without reaching the parser.
  WriteFile(file_, ForgeStoreFile(key_, oneInt));
  EXPECT_EQ(Open()->GetInt("a"), 7);  // the forged layout is the real one
  ASSERT_TRUE(AsideFiles(dir_).empty());

  struct Case {
    const char* what;
    std::vector<uint8_t> plain;
  };
  // Edits single bytes and then cuts the end. In oneInt bytes 0 to 3 are the count, 4 the type, 5
  // to 8 the key length, 9 the key and 10 to 13 the value. Setting byte 3 to 0xff makes the count
  // 0xff000001, or 4278190081, and the same at byte 8 gives a key length at which a 32-bit offset
  // sum could wrap.
  auto with = [&](std::initializer_list<std::pair<size_t, uint8_t>> edits, size_t cut = 0) {
    auto v = oneInt;
    for (auto [at, b] : edits) v[at] = b;
    v.resize(v.size() - cut);
    return v;
  };
  const Case cases[] = {
      {"no count", {}},
      {"count larger than entries", with({{0, 2}})},
      {"huge count", with({{3, 0xff}})},
      {"unknown type", with({{4, 9}})},
      {"key longer than the data", with({{5, 0xff}})},
      {"key length near 4 GiB", with({{8, 0xff}})},
      {"value cut short", with({}, 2)},
      {"extra bytes", [&] { auto v = oneInt; v.push_back(0); return v; }()},
      {"repeated key", {2, 0, 0, 0, 1, 1, 0, 0, 0, 'a', 7, 0, 0, 0, 1, 1, 0, 0, 0, 'a', 8, 0, 0, 0}},
      {"string longer than the data", {1, 0, 0, 0, 3, 1, 0, 0, 0, 's', 9, 0, 0, 0, 'x'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& p : AsideFiles(dir_)) fs::remove(p);
    WriteFile(file_, ForgeStoreFile(key_, c.plain));
    auto s = Open();
    ASSERT_TRUE(s);
    // One bad entry refuses the whole file. With a repeated key even the first, well-formed entry
    // is not kept.
    EXPECT_EQ(s->size(), 0u);
    EXPECT_EQ(AsideFiles(dir_).size(), 1u);
  }
}

TEST_F(PreferenceStoreTest, WrongKeyKeepsTheOldStoreRecoverable) {
  {
    auto s = Open();
    s->SetString("KeyUserID", "u1");
  }
  auto otherKey = key_;
  // A single changed bit makes another key. The file then fails authentication just as a damaged
  // one does, so it is set aside and not overwritten.
  otherKey[0] ^= 1;
  auto s = Open(otherKey);
  EXPECT_FALSE(s->HasKey("KeyUserID"));
  const auto aside = AsideFiles(dir_);
  ASSERT_EQ(aside.size(), 1u);
  // With the right key the set-aside file still reads.
  auto recovered = PreferenceStore::Open(aside[0], key_);
  ASSERT_TRUE(recovered) << recovered.error();
  EXPECT_EQ((*recovered)->GetString("KeyUserID"), "u1");
}

TEST_F(PreferenceStoreTest, RepeatedCorruptionNeverOverwritesAnEarlierCopy) {
  WriteFile(file_, {1, 2, 3});
  // The returned store is dropped at once. Opening alone moves the bad bytes aside and puts a new
  // store in their place, which the next WriteFile damages again.
  Open();
  WriteFile(file_, {4, 5, 6});
  Open();
  const auto aside = AsideFiles(dir_);
  ASSERT_EQ(aside.size(), 2u);
  // Compared as a set, since the sorted names need not follow the order in which the files were
  // damaged.
  std::set<std::vector<uint8_t>> contents{ReadFile(aside[0]), ReadFile(aside[1])};
  EXPECT_EQ(contents, (std::set<std::vector<uint8_t>>{{1, 2, 3}, {4, 5, 6}}));
}

TEST_F(PreferenceStoreTest, OpenFailsWhenTheFolderCannotExist) {
  WriteFile(dir_ / "plain-file", {1});
  // A plain file stands where a folder is needed, so the path cannot be created and Open returns
  // an error.
  auto r = PreferenceStore::Open(dir_ / "plain-file" / "prefs.bin", key_);
  EXPECT_FALSE(r);
  EXPECT_FALSE(PreferenceStore::Open("", key_));
}

TEST_F(PreferenceStoreTest, KeyFileIsCreatedOnceAndPrivate) {
  const fs::path keyFile = dir_ / "keys" / "prefs.key";
  auto a = PreferenceStore::LoadOrCreateKeyFile(keyFile);
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(fs::file_size(keyFile), 32u);
  struct stat st {};
  ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The second call finds the file and must return the key in it. A new key would leave stores
  // written under the first one unreadable.
  auto b = PreferenceStore::LoadOrCreateKeyFile(keyFile);
  ASSERT_TRUE(b);
  EXPECT_EQ(*a, *b);
  EXPECT_NE(*a, PreferenceStore::Key{});
  // No stray temporary files next to it.
  EXPECT_EQ(std::distance(fs::directory_iterator(keyFile.parent_path()), fs::directory_iterator()), 1);

  // A second install gets another key.
  auto other = PreferenceStore::LoadOrCreateKeyFile(dir_ / "other.key");
  ASSERT_TRUE(other);
  EXPECT_NE(*a, *other);
}

TEST_F(PreferenceStoreTest, KeyFileOfTheWrongSizeIsAnErrorAndLeftAlone) {
  const fs::path keyFile = dir_ / "prefs.key";
  // The sizes lie on both sides of the 32 bytes a key needs. An empty file counts as wrong too and
  // not as missing, so no new key is written over it.
  for (size_t size : {0u, 16u, 31u, 33u}) {
    std::vector<uint8_t> bytes(size, 0xab);
    WriteFile(keyFile, bytes);
    auto r = PreferenceStore::LoadOrCreateKeyFile(keyFile);
    EXPECT_FALSE(r) << size;
    EXPECT_EQ(ReadFile(keyFile), bytes);
  }
}

TEST(PreferenceStoreInMemory, BehavesLikeTheFileStore) {
  auto s = PreferenceStore::InMemory();
  EXPECT_TRUE(s->path().empty());
  s->SetInt("a", 1);
  s->SetString("b", "x");
  EXPECT_EQ(s->GetInt("a"), 1);
  EXPECT_EQ(s->GetFloat("a", 5), 5);
  // There is no file behind this store, and Save still reports success, so callers need no special
  // case for it.
  EXPECT_TRUE(s->Save());
  s->DeleteKey("a");
  EXPECT_FALSE(s->HasKey("a"));
  EXPECT_EQ(s->Keys(), std::vector<std::string>{"b"});
  s->DeleteAll();
  EXPECT_EQ(s->size(), 0u);
}

}  // namespace
