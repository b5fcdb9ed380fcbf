// The Unix side of a case under Wine: a file's Unix path, and Unix programs
// (chmod, ln, rm) for what Wine's own calls cannot make.
#pragma once

#include <string>

// Under Wine, the Unix path of a Windows path; empty elsewhere.
std::wstring UnixPath(const std::wstring& path);

// Starts a Unix program by its command line (Z:\bin\...). Under Wine its
// handle tells neither its end nor its exit code, so the caller waits for
// what it makes.
bool StartUnixProgram(std::wstring commandLine);
