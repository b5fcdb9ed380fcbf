/*
 * Maps the exe as data, without running its code, and copies resources out by type, id and
 * language for the dialog and string parsers; both lookups share one module handle.
 */
#include "tests/e2e/tool_resources.h"

#include <cstdio>

#include "app/resource.h"
#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/tool_process.h"

namespace {

// The exe's resources, opened once: the cases all drive the same exe.
HMODULE ToolModule() {
  // A failed load is kept too: the null stays and each later lookup fails.
  static const HMODULE module =
      ::LoadLibraryExW(ToolExePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  return module;
}

bool ResourceBytes(const wchar_t* type, int id, LANGID language, std::string* bytes) {
  const HMODULE module = ToolModule();
  if (!module) return false;
  HRSRC found = ::FindResourceExW(module, type, MAKEINTRESOURCEW(id), language);
  if (!found) return false;
  const void* data = ::LockResource(::LoadResource(module, found));
  if (!data) return false;
  bytes->assign(static_cast<const char*>(data), ::SizeofResource(module, found));
  return true;
}

}  // namespace

bool ToolDialog(LANGID language, DialogTemplate* dialog, std::string* error) {
  if (!ToolModule()) {
    *error = "cannot open the resources of " + Narrow(ToolExePath());
    return false;
  }
  std::string bytes;
  char hex[8];
  // A LANGID has 16 bits, so four digits and the NUL fit: 0x411 gives "0411".
  std::snprintf(hex, sizeof hex, "%04X", language);
  if (!ResourceBytes(RT_DIALOG, IDD_SETTINGS, language, &bytes)) {
    *error = "the exe has no dialog 102 in language " + std::string(hex);
    return false;
  }
  if (!ParseDialogTemplate(bytes, dialog)) {
    *error = "dialog 102 in language " + std::string(hex) + " does not parse";
    return false;
  }
  return true;
}

bool ToolString(LANGID language, int id, std::wstring* text) {
  std::string bytes;
  std::u16string block[16];
  // String tables come in blocks of 16, numbered from 1: id 102 is in block 102 / 16 + 1 = 7, at
  // index 102 % 16 = 6.
  if (!ResourceBytes(RT_STRING, id / 16 + 1, language, &bytes) || !ParseStringBlock(bytes, block)) return false;
  *text = Wide(block[id % 16]);
  // A missing id has an empty entry in its block.
  return !text->empty();
}
