/*
 * Turns the bytes of compiled resources into plain structures that tests can compare. The parsers
 * read through a Reader whose failure is sticky, so they can take a run of fields and ask ok()
 * once afterwards. ParseResFile splits a file into entries; an entry's data then goes to
 * ParseDialogTemplate, or through StringsOf to ParseStringBlock. After a false result the output
 * may be partly filled.
 */
#include "tests/dialog_resource.h"

#include <vector>

#include "app/ui_language.h"

namespace {

// Little-endian reads at a position that only moves forward; a read past the
// end marks the reader failed and gives 0.
class Reader {
 public:
  explicit Reader(const std::string& bytes, std::size_t at = 0) : bytes_(bytes), at_(at) {}

  bool ok() const { return ok_; }
  std::size_t at() const { return at_; }
  bool Skip(std::size_t n) {
    // at_ stays within the bytes, so the subtraction cannot wrap, whereas at_ + n could for a huge
    // n read from the input. The starting position must keep to this too.
    if (!ok_ || n > bytes_.size() - at_) return ok_ = false;
    at_ += n;
    return true;
  }
  // To the next multiple of four from the start of the bytes.
  void Align() {
    // The outer remainder turns a pad of 4 into 0: position 5 needs 3 bytes, position 8 none.
    const std::size_t pad = (4 - at_ % 4) % 4;
    if (pad > bytes_.size() - at_) at_ = bytes_.size();  // padding may end the data
    else at_ += pad;
  }
  // n may be 4 at most, the width of the result. The bytes 34 12 give 0x1234; the cast to uint8_t
  // keeps a byte of 0x80 or more from spreading its sign over the higher bits.
  uint32_t Bytes(std::size_t n) {
    if (!ok_ || n > bytes_.size() - at_) {
      ok_ = false;
      return 0;
    }
    uint32_t value = 0;
    for (std::size_t i = 0; i < n; ++i) value |= uint32_t(uint8_t(bytes_[at_ + i])) << (8 * i);
    at_ += n;
    return value;
  }
  uint16_t Word() { return static_cast<uint16_t>(Bytes(2)); }
  uint32_t Dword() { return Bytes(4); }
  int Short() { return static_cast<int16_t>(Word()); }
  std::u16string Text() {
    std::u16string text;
    // A failed read also gives 0, so text without its closing zero ends the loop at the end of the
    // bytes; only ok() tells the two apart.
    for (uint16_t c = Word(); ok_ && c != 0; c = Word()) text += static_cast<char16_t>(c);
    return text;
  }
  // An ordinal (0xFFFF, then the number), or a string.
  ResourceName Name() {
    ResourceName name;
    const std::size_t start = at_;
    if (Word() == 0xFFFF) {
      name.ordinal = Word();
      return name;
    }
    // The word was no ordinal mark but the first character of the string, or its closing zero when
    // the string is empty, so it is read again as text.
    at_ = start;
    name.text = Text();
    return name;
  }
  std::string Take(std::size_t n) {
    const std::size_t start = at_;
    // An empty result can mean a failure or n of 0; callers ask ok().
    return Skip(n) ? bytes_.substr(start, n) : std::string();
  }

 private:
  // Only a reference is held, so the bytes must outlive the reader.
  const std::string& bytes_;
  std::size_t at_;
  bool ok_ = true;
};

// The resource compiler may keep a system class by name ("Button"); the
// dialog manager treats it as the ordinal.
int ClassOrdinal(const ResourceName& name) {
  if (name.ordinal >= 0) return name.ordinal;
  static const char* const kClasses[] = {"button", "edit", "static", "listbox", "scrollbar", "combobox"};
  for (int i = 0; i < 6; ++i) {
    const std::string want = kClasses[i];
    if (name.text.size() != want.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < want.size(); ++k) {
      char16_t c = name.text[k];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      same = same && c == static_cast<char16_t>(want[k]);
    }
    // The order of kClasses sets the result: "edit" at index 1 gives 0x81. Reordering the names
    // would change the ordinals.
    if (same) return 0x80 + i;
  }
  return -1;
}

}  // namespace

bool ParseResFile(const std::string& bytes, std::vector<ResourceEntry>* entries) {
  entries->clear();
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // The reader gets the whole file and a position, not a slice, because Align counts from the
    // start of the bytes.
    Reader r(bytes, pos);
    const uint32_t dataSize = r.Dword();
    const uint32_t headerSize = r.Dword();
    ResourceEntry entry;
    entry.type = r.Name();
    entry.name = r.Name();
    r.Align();
    r.Dword();  // data version
    r.Word();   // memory flags
    entry.language = r.Word();
    // The smallest header has 8 bytes of sizes, 4 each for an ordinal type and name, and 16 of
    // fixed fields: 32. The lower limit also makes pos advance on each round, so the loop ends.
    if (!r.ok() || headerSize < 32 || r.at() - pos > headerSize) return false;
    Reader data(bytes, pos);
    // The data starts where headerSize says, which passes over the header's last fields, left
    // unread above.
    data.Skip(headerSize);
    entry.data = data.Take(dataSize);
    if (!data.ok()) return false;
    data.Align();
    pos = data.at();
    if (entry.type.ordinal != 0 || dataSize != 0) entries->push_back(std::move(entry));
  }
  return true;
}

bool ParseDialogTemplate(const std::string& bytes, DialogTemplate* dialog) {
  *dialog = DialogTemplate();
  Reader r(bytes);
  if (r.Word() != 1 || r.Word() != 0xFFFF) return false;  // the extended form only
  r.Dword();                                               // help id
  dialog->exStyle = r.Dword();
  dialog->style = r.Dword();
  const int count = r.Word();
  dialog->x = r.Short();
  dialog->y = r.Short();
  dialog->w = r.Short();
  dialog->h = r.Short();
  // An absent menu or class is a single zero word, which Name reads as an empty string, so one
  // call covers absent, ordinal and named.
  r.Name();  // menu
  r.Name();  // class
  dialog->caption = r.Text();
  constexpr uint32_t kSetFont = 0x40;  // DS_SETFONT (DS_SHELLFONT includes it)
  // The font fields are there only when this bit is set; reading them without it would eat into
  // the first control.
  if (dialog->style & kSetFont) {
    dialog->fontSize = r.Word();
    dialog->fontWeight = r.Word();
    dialog->fontItalic = static_cast<int>(r.Bytes(1));
    dialog->fontCharset = static_cast<int>(r.Bytes(1));
    dialog->fontFace = r.Text();
  }
  // Stopping at the first failure keeps a false count from adding up to 65535 empty controls. The
  // control being read when it fails is still added, but the result is then false.
  for (int i = 0; i < count && r.ok(); ++i) {
    r.Align();
    DialogControl c;
    r.Dword();  // help id
    c.exStyle = r.Dword();
    c.style = r.Dword();
    c.x = r.Short();
    c.y = r.Short();
    c.w = r.Short();
    c.h = r.Short();
    c.id = static_cast<int32_t>(r.Dword());
    c.windowClass = r.Name();
    c.windowClass.ordinal = ClassOrdinal(c.windowClass);
    c.text = r.Name();
    // The word holds the number of bytes that follow it.
    r.Skip(r.Word());  // creation data
    dialog->controls.push_back(std::move(c));
  }
  return r.ok();
}

bool ParseStringBlock(const std::string& bytes, std::u16string (&strings)[16]) {
  // Read with the tool's own reader of a block.
  std::vector<uint16_t> words(bytes.size() / 2);
  for (std::size_t i = 0; i < words.size(); ++i) {
    words[i] = static_cast<uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  for (unsigned i = 0; i < 16; ++i) {
    const uint16_t* text = nullptr;
    std::size_t length = 0;
    if (!StringFromBlock(words.data(), words.size(), i, &text, &length)) return false;
    strings[i].assign(text, text + length);
  }
  return true;
}

std::vector<std::pair<int, std::u16string>> StringsOf(const std::vector<ResourceEntry>& entries,
                                                      uint16_t language) {
  std::vector<std::pair<int, std::u16string>> strings;
  for (const ResourceEntry& e : entries) {
    // A block named by a string has the ordinal -1 and so no ids to derive; the test for less than
    // 1 drops it.
    if (e.type.ordinal != kResourceString || e.language != language || e.name.ordinal < 1) continue;
    std::u16string block[16];
    if (!ParseStringBlock(e.data, block)) continue;
    for (int i = 0; i < 16; ++i) {
      // Block 1 holds the ids 0 to 15, so entry 3 of block 7 is (7 - 1) * 16 + 3 = 99.
      if (!block[i].empty()) strings.emplace_back((e.name.ordinal - 1) * 16 + i, block[i]);
    }
  }
  return strings;
}

// The pointer leads into entries and holds only while that vector is neither changed nor
// destroyed.
const ResourceEntry* FindEntry(const std::vector<ResourceEntry>& entries, int type, int id,
                               uint16_t language) {
  for (const ResourceEntry& e : entries) {
    if (e.type.ordinal == type && e.name.ordinal == id && e.language == language) return &e;
  }
  return nullptr;
}

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}
