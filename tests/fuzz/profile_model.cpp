/*
 * Keeps a config file as a plain list of lines and answers reads and writes by scanning that list
 * from the top. Load fills the list, Write edits it and also logs the change, and Join turns it
 * back into file text. Rebase relies on that log to repeat the edits on newer bytes.
 */
#include "tests/fuzz/profile_model.h"

#include <cstddef>

#include "textutil/sjis.h"

namespace {

std::string Token(const char* text, const char* delimiters, const char** stop) {
  std::string token(std::char_traits<char>::length(text) + 1, '\0');
  *stop = ExtractToken(text, &token[0], delimiters, true);
  token.resize(std::char_traits<char>::length(token.c_str()));
  return token;
}

bool IsHeader(const std::string& line) { return !line.empty() && line[0] == '['; }

std::string SectionOf(const std::string& header) {
  const char* stop;
  return Token(header.c_str() + 1, "]", &stop);
}

// True for a key line; key and value receive its parts.
bool SplitKeyLine(const std::string& line, std::string& key, std::string& value) {
  if (line.empty() || line[0] == '[' || line.find('=') == std::string::npos) return false;
  const char* stop;
  key = Token(line.c_str(), "=", &stop);
  // An '=' inside quotes does not stop the token, so "a=b" in quotes is all key and the value is
  // empty.
  value = *stop == '=' ? stop + 1 : stop;
  return true;
}

bool Same(const std::string& a, const std::string& b) {
  return SjisEqualNoCase(a.c_str(), b.c_str()) != 0;
}

}  // namespace

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t brk = bytes.find("\r\n", pos);
    if (brk == std::string::npos) brk = bytes.size();
    lines.push_back(bytes.substr(pos, brk - pos));
    // Without a final CR LF this passes the end and stops the loop; "a\r\n" gives one line, not
    // two.
    pos = brk + 2;
  }
  return lines;
}

void ProfileModel::Load(const std::optional<std::string>& bytes) {
  lines_.clear();
  writes_.clear();
  loaded_ = bytes;
  unknown_ = false;
  // A file holding a NUL cannot be kept as lines of text: it is not read.
  readFailed_ = bytes && bytes->find('\0') != std::string::npos;
  if (bytes && !readFailed_) lines_ = SplitLines(*bytes);
}

void ProfileModel::FreeLines() {
  lines_.clear();
  writes_.clear();
  // loaded_ keeps its old bytes, so this flag marks them as out of date until the next Load.
  unknown_ = true;
}

void ProfileModel::Rebase(const std::optional<std::string>& bytes) {
  // Copied first because Load clears writes_; each Write below logs its change again.
  std::vector<Change> writes = writes_;
  Load(bytes);
  if (readFailed_) return;
  for (const Change& w : writes) Write(w.section, w.key, w.value);
}

int ProfileModel::Read(const std::string& section, const std::string& key,
                       int defaultValue) const {
  // An empty section name matches the lines before the first header.
  bool inSection = section.empty();
  std::string k, v;
  for (const std::string& line : lines_) {
    if (IsHeader(line)) {
      inSection = Same(SectionOf(line), section);
      continue;
    }
    if (!inSection || !SplitKeyLine(line, k, v) || !Same(k, key)) continue;
    int result = defaultValue;
    // The first matching key decides, and an empty value reads as the default.
    if (!v.empty()) ParseInteger(v.c_str(), &result);
    return result;
  }
  return defaultValue;
}

void ProfileModel::Write(const std::string& section, const std::string& key,
                         const std::string& value) {
  writes_.push_back({section, key, value});
  Apply(writes_.back());
}

void ProfileModel::Apply(const Change& w) {
  size_t header = 0;
  while (header < lines_.size() && !(IsHeader(lines_[header]) && Same(SectionOf(lines_[header]), w.section))) {
    ++header;
  }
  // header now indexes the line just added.
  if (header == lines_.size()) lines_.push_back("[" + w.section + "]");
  std::string k, v;
  for (size_t i = header + 1; i < lines_.size() && !IsHeader(lines_[i]); ++i) {
    if (SplitKeyLine(lines_[i], k, v) && Same(k, w.key)) {
      lines_[i] = w.key + "=" + w.value;
      return;
    }
  }
  // New keys go directly under the header: adding B=2 to [S], A=1 gives [S], B=2, A=1.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(header) + 1, w.key + "=" + w.value);
}

std::string ProfileModel::Join() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\r\n";
  return text;
}
