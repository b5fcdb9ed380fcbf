// The profile store on a real file holding arbitrary bytes, driven by a
// sequence of reads, writes, flushes and outside changes decoded from the
// input, and compared with a plain model after every step:
//   - every read gives what the model gives; a value just written reads back
//     wherever its section and key can be read at all;
//   - a flush leaves on disk exactly the model's lines (so lines the writes
//     did not touch keep their bytes), or nothing new when it must not write,
//     and no temporary file behind;
//   - after a flush, reloading gives the same reads as before it.
//
// Input: two bytes (little-endian) giving the file's length, the file, then
// operations, each an op byte followed by its operands (see Run below).
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cfgstore/profile.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/profile_model.h"
#include "textutil/sjis.h"

namespace {

const char* const kNames[] = {
    "WINDOW_STATUS", "SYSTEM_INFO", "SOUND_INFO", "RESOLVING_POWER_INFO", "WINDOW_MODE",
    "MAP_X", "MAP_Y", "DRAW_BLT_MODE", "WINDOW_POS_SAVE", "PACK_HEADER_CHECK",
    "PACK_DATA_CHECK", "SOUND_QUALITY", "DIRECT_SOUND_USE", "SOUND_BUFFER", "SOUND_STREAM",
    "RESOLVING_POWER_MODE", "RESOLVING_ZOOM_MODE", "RESOLVING_ZOOM_SURFACE", "", "K", "S",
    "A B", "[X"};
const size_t kNameCount = sizeof kNames / sizeof kNames[0];

std::string folder, mainPath, otherPath;

void RemoveFiles() {
  unlink(mainPath.c_str());
  unlink(otherPath.c_str());
}

void RemoveFolder() {
  RemoveFiles();
  rmdir(folder.c_str());
}

std::optional<std::string> ReadDisk(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  close(fd);
  return bytes;
}

void WriteDisk(const std::optional<std::string>& bytes) {
  if (!bytes) {
    unlink(mainPath.c_str());
    return;
  }
  const int fd = open(mainPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  FUZZ_CHECK(fd >= 0, "cannot write the test file");
  FUZZ_CHECK(write(fd, bytes->data(), bytes->size()) == static_cast<ssize_t>(bytes->size()),
             "short write of the test file");
  close(fd);
}

// The names in the folder besides the test file: a save must leave none.
std::string Leftovers() {
  std::string names;
  DIR* dir = opendir(folder.c_str());
  FUZZ_CHECK(dir != nullptr, "test folder gone");
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && name != "plix.cfg") names += name + " ";
  }
  closedir(dir);
  return names;
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool more() const { return pos_ < size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::string Bytes(size_t n) {
    n = std::min(n, size_ - pos_);
    std::string s(reinterpret_cast<const char*>(data_) + pos_, n);
    pos_ += n;
    return s;
  }
  // C strings end at a NUL, so the store can only ever see that much.
  std::string Text(size_t n) {
    std::string s = Bytes(n);
    s.resize(std::strlen(s.c_str()));
    return s;
  }
  // A name from the tool's own (in either case), or up to 31 raw bytes.
  std::string Name() {
    const uint8_t sel = Byte();
    if (sel & 0x80) return Text(sel & 0x1F);
    std::string name = kNames[sel % kNameCount];
    if (sel & 0x40) {
      for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
      }
    }
    return name;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

std::string Extract(const std::string& text, const char* delimiters, char* stopByte) {
  std::string token(text.size() + 1, '\0');
  const char* stop = ExtractToken(text.c_str(), &token[0], delimiters, true);
  *stopByte = *stop;
  token.resize(std::strlen(token.c_str()));
  return token;
}

// Whether the file format can give back a value written under section and
// key: the header and the key line must read back as the names written.
bool CanReadBack(const std::string& section, const std::string& key) {
  char stop;
  if (section.empty() || Extract(section + "]", "]", &stop) != section || stop != ']') return false;
  if (!key.empty() && key[0] == '[') return false;
  return Extract(key + "=", "=", &stop) == key && stop == '=';
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

struct Triple {
  std::string section, key;
  int defaultValue;
};

enum class Cached { None, Main, Other };

// PLIX_FUZZ_TRACE=1 prints each operation, to read a finding.
bool tracing = false;

std::string Show(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    char hex[8];
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

#define TRACE(...) \
  do {                                      \
    if (tracing) std::fprintf(stderr, __VA_ARGS__); \
  } while (0)

class Run {
 public:
  void Start(const std::optional<std::string>& file) {
    TRACE("file \"%s\"\n", file ? Show(*file).c_str() : "(missing)");
    disk_ = file;
    WriteDisk(disk_);
  }

  // Brings the model to the file the store is about to cache.
  void Use(Cached which) {
    if (cached_ == which) return;
    cached_ = which;
    model_.Load(which == Cached::Main ? disk_ : std::nullopt);
    asked_.clear();
    keyStartsHeader_ = false;
    lineBreakWritten_ = false;
  }

  void Read(const std::string& section, const std::string& key, int defaultValue) {
    Use(Cached::Main);
    const int got = CfgReadInt(section.c_str(), key.c_str(), defaultValue, mainPath.c_str());
    const int want = model_.Read(section, key, defaultValue);
    TRACE("read [%s] \"%s\" default %d: %d\n", Show(section).c_str(), Show(key).c_str(),
          defaultValue, got);
    FUZZ_CHECK(got == want, "read [%s] %s gave %d, expected %d", section.c_str(), key.c_str(), got,
               want);
    FUZZ_CHECK(CfgReadFailed() == model_.readFailed(), "CfgReadFailed is %d", CfgReadFailed());
    asked_.push_back({section, key, defaultValue});
  }

  void ReadOther(const std::string& section, const std::string& key) {
    Use(Cached::Other);
    TRACE("read another file\n");
    FUZZ_CHECK(CfgReadInt(section.c_str(), key.c_str(), 77, otherPath.c_str()) == 77,
               "read of a missing file gave a value");
  }

  void Write(const std::string& section, const std::string& key, const std::string& value) {
    Use(Cached::Main);
    TRACE("write [%s] \"%s\" = \"%s\"\n", Show(section).c_str(), Show(key).c_str(),
          Show(value).c_str());
    FUZZ_CHECK(CfgWriteString(section.c_str(), key.c_str(), value.c_str(), mainPath.c_str()) == 1,
               "CfgWriteString did not return 1");
    model_.Write(section, key, value);
    if (!key.empty() && key[0] == '[') keyStartsHeader_ = true;  // a key line that is a header
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) lineBreakWritten_ = true;
    if (!keyStartsHeader_ && CanReadBack(section, key)) {
      int want = 13579;
      if (!value.empty()) ParseInteger(value.c_str(), &want);
      const int got = CfgReadInt(section.c_str(), key.c_str(), 13579, mainPath.c_str());
      FUZZ_CHECK(got == want, "[%s] %s=%s reads back as %d", section.c_str(), key.c_str(),
                 value.c_str(), got);
    }
    Read(section, key, 13579);
  }

  void FreeLines() {
    TRACE("CfgFreeLines\n");
    CfgFreeLines();
    if (cached_ == Cached::Main) model_.FreeLines();
    asked_.clear();
  }

  void ChangeOutside(const std::optional<std::string>& bytes) {
    TRACE("outside: file \"%s\"\n", bytes ? Show(*bytes).c_str() : "(deleted)");
    disk_ = bytes;
    WriteDisk(disk_);
  }

  void Flush() {
    // What the reads were, to be asked again after the reload.
    std::vector<int> before;
    for (const Triple& t : asked_) before.push_back(model_.Read(t.section, t.key, t.defaultValue));

    bool wantOk = true;
    std::optional<std::string> wantDisk = disk_;
    std::optional<std::string> alsoDisk = disk_;  // a second acceptable outcome
    bool reloadSame = false;
    if (cached_ == Cached::Main) {
      const bool changed = model_.loadedUnknown() || disk_ != model_.loaded();
      if (model_.readFailed()) {
        wantOk = false;
      } else if (model_.empty()) {
        // nothing to write
      } else if (!changed) {
        wantDisk = model_.Join();
        // With nothing written, leaving the file as it was is fine too.
        if (!model_.writes().empty()) alsoDisk = wantDisk;
        reloadSame = !lineBreakWritten_;
      } else if (!disk_) {
        wantOk = model_.writes().empty();  // deleted since the load: not made anew
      } else if (!model_.writes().empty()) {
        model_.Rebase(disk_);
        if (model_.readFailed()) {
          wantOk = false;
        } else {
          wantDisk = alsoDisk = model_.Join();
        }
      }
    }

    const bool ok = CfgFlush();
    const std::optional<std::string> now = ReadDisk(mainPath);
    TRACE("flush: %d, file \"%s\"\n", ok, now ? Show(*now).c_str() : "(missing)");
    FUZZ_CHECK(ok == wantOk, "CfgFlush returned %d", ok);
    FUZZ_CHECK(now == wantDisk || now == alsoDisk,
               "file after flush: %zu bytes (%s), expected %zu bytes", now ? now->size() : 0,
               now ? "present" : "missing", wantDisk ? wantDisk->size() : 0);
    FUZZ_CHECK(!ReadDisk(otherPath), "a read-only cache created a file");
    const std::string left = Leftovers();
    FUZZ_CHECK(left.empty(), "left in the folder: %s", left.c_str());
    disk_ = now;
    cached_ = Cached::None;

    // The reads reload the file into the store's cache, and so the model.
    if (reloadSame && !asked_.empty()) {
      const std::vector<Triple> asked = asked_;
      for (size_t i = 0; i < asked.size(); ++i) {
        const Triple& t = asked[i];
        const int got =
            CfgReadInt(t.section.c_str(), t.key.c_str(), t.defaultValue, mainPath.c_str());
        FUZZ_CHECK(got == before[i], "after reload [%s] %s reads %d, before the flush %d",
                   t.section.c_str(), t.key.c_str(), got, before[i]);
      }
      Use(Cached::Main);
    }
  }

 private:
  std::optional<std::string> disk_;
  Cached cached_ = Cached::None;
  ProfileModel model_;
  std::vector<Triple> asked_;
  bool keyStartsHeader_ = false;
  bool lineBreakWritten_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = TempRoot() + "/plix-fuzz-profile-XXXXXX";
  FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "no temp folder");
  folder = pattern;
  mainPath = folder + "/plix.cfg";
  otherPath = folder + "/other.cfg";
  std::atexit(RemoveFolder);
  tracing = std::getenv("PLIX_FUZZ_TRACE") != nullptr;
  CfgReset();
  return 0;
}

// Operations: the op byte's low three bits choose
//   0-2 read: name, name, default (signed byte)
//   3-5 write: name, name, value length (low 6 bits), value
//   6   flush
//   7   by bits 3-4: 0 change the file outside (length byte, 255 deletes
//       it, then the bytes), 1 read another (missing) file, 2 CfgFreeLines,
//       3 flush
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const size_t fileLength = in.Byte() | (static_cast<size_t>(in.Byte()) << 8);
  Run run;
  RemoveFiles();
  run.Start(in.Bytes(fileLength));
  while (in.more()) {
    const uint8_t op = in.Byte();
    switch (op & 7) {
      case 0:
      case 1:
      case 2: {
        const std::string section = in.Name(), key = in.Name();
        run.Read(section, key, static_cast<int8_t>(in.Byte()));
        break;
      }
      case 3:
      case 4:
      case 5: {
        const std::string section = in.Name(), key = in.Name();
        run.Write(section, key, in.Text(in.Byte() & 0x3F));
        break;
      }
      case 6:
        run.Flush();
        break;
      default:
        switch ((op >> 3) & 3) {
          case 0: {
            const uint8_t n = in.Byte();
            run.ChangeOutside(n == 255 ? std::nullopt : std::optional<std::string>(in.Bytes(n)));
            break;
          }
          case 1: {
            const std::string section = in.Name(), key = in.Name();
            run.ReadOther(section, key);
            break;
          }
          case 2:
            run.FreeLines();
            break;
          default:
            run.Flush();
            break;
        }
    }
  }
  // A flush may reload to compare reads; the second one then empties the
  // cache for the next input.
  run.Flush();
  run.Flush();
  return 0;
}
