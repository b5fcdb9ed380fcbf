// A plain model of the profile store's contract, for the fuzz target to
// compare the real store against: a vector of lines, scanned afresh on every
// call. Names compare and split with the real text helpers, which have fuzz
// targets of their own.
#pragma once

#include <optional>
#include <string>
#include <vector>

class ProfileModel {
 public:
  // The state the store has after loading a file holding bytes (nullopt: no
  // such file).
  void Load(const std::optional<std::string>& bytes);
  int Read(const std::string& section, const std::string& key, int defaultValue) const;
  void Write(const std::string& section, const std::string& key, const std::string& value);
  // The file text a save writes: every line followed by CR LF.
  std::string Join() const;

  // Loads bytes (the file as it now is) and replays the writes onto it, as
  // a flush does when the file changed on disk.
  void Rebase(const std::optional<std::string>& bytes);

  struct Change {
    std::string section, key, value;
  };
  const std::vector<Change>& writes() const { return writes_; }
  bool readFailed() const { return readFailed_; }
  bool empty() const { return lines_.empty(); }
  // What the file held at load, nullopt when it was missing.
  const std::optional<std::string>& loaded() const { return loaded_; }
  // Drops the lines and the writes (the store's CfgFreeLines); what the file
  // held is then unknown.
  void FreeLines();
  bool loadedUnknown() const { return unknown_; }

 private:
  void Apply(const Change& w);

  std::vector<std::string> lines_;  // empty string: an empty line
  std::vector<Change> writes_;
  std::optional<std::string> loaded_;
  bool readFailed_ = false;
  bool unknown_ = false;
};

// Splits a file image at CR LF pairs, as the line list does.
std::vector<std::string> SplitLines(const std::string& bytes);
