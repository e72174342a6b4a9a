#pragma once
// Operating-system services: the one place that knows which system we run on.
// Error numbers keep their Windows meaning, because connection modules report
// them and the error model names them ("SysErr_<n>").

#include <cstdint>
#include <ctime>
#include <string>

namespace Velto::PelluxApi::Platform {

// Windows error numbers the loader reports.
inline constexpr std::uint32_t kErrorModuleNotFound = 126;
inline constexpr std::uint32_t kErrorProcedureNotFound = 127;

// File-name suffix of a shared library on this system (".dll", ".so").
const char* SharedLibrarySuffix() noexcept;

// The character that separates directories in a path ('\\', '/').
char PathSeparator() noexcept;

using LibraryHandle = void*;

// Loads the shared library at `path`; null on failure (see LastError).
LibraryHandle LoadSharedLibrary(const char* path) noexcept;

// Address of an exported symbol; null when the library does not export it.
void* FindSymbol(LibraryHandle library, const char* name) noexcept;

// Unloads a library loaded with LoadSharedLibrary; false on failure.
bool UnloadSharedLibrary(LibraryHandle library) noexcept;

// The failure of the last library call made on this thread.
struct LastErrorInfo {
    std::uint32_t number = 0;  // Windows meaning: 126 cannot load, 127 no such symbol
    std::string text;          // the loader's message (on Windows the system's text
                               // for the number), empty when there is none
};
LastErrorInfo LastError();

// The Windows message text of an error number, in UTF-8 without the trailing
// line break; empty when there is none. Windows gives its own; elsewhere a
// small built-in table of the standard wording stands in.
std::string SystemErrorText(std::uint32_t number);

// Reentrant conversion of a time to local calendar time; false on failure.
bool LocalTime(std::time_t time, std::tm* out) noexcept;

// One line of diagnostic trace output (the Windows debugger stream; stderr elsewhere).
void DebugOutput(const char* line) noexcept;

}  // namespace Velto::PelluxApi::Platform
