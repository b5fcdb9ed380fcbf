// Pictures of the tool's windows, the suite's artifacts.
#pragma once

#include <windows.h>

#include <string>

// Copies the window as the screen shows it into a 24-bit BMP at path; false
// when it cannot be read or written. colours (when given) receives how many
// distinct colours it has, counted up to 16, so a blank picture shows.
bool SaveWindowPicture(HWND window, const std::wstring& path, std::size_t* colours = nullptr);
