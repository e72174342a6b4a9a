#pragma once
// The system's text of an error number as the ANSI call gives it: a second
// route to the same message, for comparing with the wide-character one.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

inline std::string SystemTextThroughAnsiCall(DWORD number) {
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, number, 0x400, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text(buffer != nullptr ? buffer : "", length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}
