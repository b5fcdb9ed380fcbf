// plix.cfg files for the benchmark: a realistic one as the engine ships it,
// and large ones of many sections with the tool's keys at the end.
#pragma once

#include <cstddef>
#include <string>

// A few dozen lines: comments, blank lines and the tool's four sections.
std::string RealisticCfg();

// Writes a file of about `bytes` bytes (never less): filler sections of
// engine settings, then RealisticCfg(). Streams, so it needs little memory.
// False when the file cannot be written.
bool WriteLargeCfg(const std::string& path, size_t bytes);

bool WriteWholeFile(const std::string& path, const std::string& bytes);
