// SettingsSession: one run of the tool over plix.cfg, the layer between the
// dialog and the store. It finds the file (the current directory first,
// then the exe's folder), puts right a save cut short there, loads it, shows
// its values on the dialog's buttons and applies what changed through the
// catalogue, has the store write the file once, and gives the system's
// reason when that failed. The dialog only shows, collects and reports.
#pragma once

#include <string>

#include "app/catalogue.h"

class SettingsSession {
 public:
  enum class Opened {
    kLoaded,      // its values can be shown and applied
    kMissing,     // no plix.cfg in either place
    kUnreadable,  // there, but it could not be read: it is never written
  };

  // Resets the store, then finds and loads the file. Once per run.
  Opened Open();

  // After kLoaded: the file's values on the buttons.
  void ShowLoaded(SettingControls& controls);
  // Every row's default on the buttons; nothing is written.
  void ShowDefaults(SettingControls& controls) const;
  // Every setting the buttons show other than as loaded goes into the
  // store's cache; nothing reaches the disk before Save.
  void ApplyShown(const SettingControls& controls) const;

  // Has the store write the file, once per run: a later call changes
  // nothing and says the same. False when a file that was loaded could not
  // be written (a missing or unreadable one never is).
  bool Save();
  bool SaveFailed() const { return saveFailed; }
  // Why the last save failed, as the system says it, in the shown language
  // where the system has it; empty when the store kept no reason.
  std::wstring SaveFailureReason() const;

  // The file's path as the player reads it; empty before Open found one.
  std::wstring FilePath() const;

 private:
  static constexpr int kPathRoom = 2048;

  bool Locate();

  bool fileFound = false;
  bool saved = false;
  bool saveFailed = false;
  char folder[kPathRoom] = {};   // UTF-8, ends in '\'
  char cfgPath[kPathRoom] = {};  // UTF-8: folder + "plix.cfg"
  LoadedValues loaded;
};
