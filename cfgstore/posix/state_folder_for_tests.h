// The saver's own folder ($XDG_STATE_HOME), where the POSIX half keeps its
// journals, in a fresh folder for the tests instead of the user's home.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// Points XDG_STATE_HOME at a new folder of the caller's (mode 0700, under
// /tmp) while it lives; a child process that changed its user makes its own.
class StateFolder {
 public:
  StateFolder() {
    char made[] = "/tmp/plixcfg-state-XXXXXX";
    if (mkdtemp(made)) {
      folder_ = made;
      setenv("XDG_STATE_HOME", made, 1);
    }
  }
  ~StateFolder() {
    if (folder_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  StateFolder(const StateFolder&) = delete;
  StateFolder& operator=(const StateFolder&) = delete;
  bool Ok() const { return !folder_.empty(); }
  // The folder the journals go in.
  std::string Journals() const { return folder_ + "/plixcfg"; }

 private:
  std::string folder_;
};
