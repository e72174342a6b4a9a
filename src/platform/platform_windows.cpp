#include "platform/platform.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <time.h>

#include <memory>
#include <new>
#include <string>

namespace Velto::PelluxApi::Platform {

namespace {

// GetLastError of the last failed loader call on this thread, taken at once:
// anything called later may overwrite it.
thread_local std::uint32_t t_last_error = 0;

void RecordLoaderError() noexcept { t_last_error = GetLastError(); }

bool IsAscii(const char* text) noexcept {
    for (; *text != '\0'; ++text) {
        if (static_cast<unsigned char>(*text) >= 0x80) return false;
    }
    return true;
}

// A drive with its root (C:\dir) or a UNC name (\\server\share): a path
// that depends on neither the current directory nor the current drive.
bool IsFullyQualified(const char* path) noexcept {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (separator(path[0])) return separator(path[1]);
    const bool drive = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
    return drive && path[1] == ':' && separator(path[2]);
}

struct LocalFreeDeleter {
    void operator()(wchar_t* buffer) const noexcept { LocalFree(buffer); }
};

}  // namespace

const char* SharedLibrarySuffix() noexcept { return ".dll"; }

char PathSeparator() noexcept { return '\\'; }

// Paths arrive in UTF-8, as Python gives them, while LoadLibraryExA reads its
// bytes in the ANSI code page: a directory named outside ASCII (a user's
// profile, say) would not be found. Such paths are loaded through their
// UTF-16 form; ASCII paths, and bytes that are no UTF-8, go as they are.
// A module loaded by its full path finds the DLLs that lie beside it, as the
// maker's may: the system looks in its directory first. The flag is defined
// for full paths alone; anything else is searched for as LoadLibraryA does.
LibraryHandle LoadSharedLibrary(const char* path) noexcept {
    const DWORD flags = IsFullyQualified(path) ? LOAD_WITH_ALTERED_SEARCH_PATH : 0;
    HMODULE module = nullptr;
    const int units = IsAscii(path) ? 0 : MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (units > 0) {
        try {
            std::wstring wide(static_cast<std::size_t>(units), L'\0');
            MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), units);
            module = LoadLibraryExW(wide.c_str(), nullptr, flags);
        } catch (const std::bad_alloc&) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        }
    } else {
        module = LoadLibraryExA(path, nullptr, flags);
    }
    if (!module) RecordLoaderError();
    return module;
}

void* FindSymbol(LibraryHandle library, const char* name) noexcept {
    FARPROC symbol = GetProcAddress(static_cast<HMODULE>(library), name);
    if (!symbol) RecordLoaderError();
    return reinterpret_cast<void*>(symbol);
}

bool UnloadSharedLibrary(LibraryHandle library) noexcept {
    return library && FreeLibrary(static_cast<HMODULE>(library)) != 0;
}

LastErrorInfo LastError() { return {t_last_error, SystemErrorText(t_last_error)}; }

std::string SystemErrorText(std::uint32_t number) {
    constexpr DWORD kFlags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    static_assert(kFlags == 0x1300);
    constexpr DWORD kUserDefaultLanguage = 0x400;
    wchar_t* raw = nullptr;
    const DWORD length = FormatMessageW(kFlags, nullptr, number, kUserDefaultLanguage, reinterpret_cast<wchar_t*>(&raw),
                                        0, nullptr);
    // The system allocated the buffer; it goes back however we leave.
    const std::unique_ptr<wchar_t, LocalFreeDeleter> buffer(raw);
    if (length == 0 || !buffer) return {};

    int units = static_cast<int>(length);
    while (units > 0 && (buffer.get()[units - 1] == L'\n' || buffer.get()[units - 1] == L'\r')) --units;
    if (units == 0) return {};

    const int bytes = WideCharToMultiByte(CP_UTF8, 0, buffer.get(), units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string text(static_cast<std::size_t>(bytes), '\0');
    const int written = WideCharToMultiByte(CP_UTF8, 0, buffer.get(), units, text.data(), bytes, nullptr, nullptr);
    text.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return text;
}

bool LocalTime(std::time_t time, std::tm* out) noexcept { return localtime_s(out, &time) == 0; }

void DebugOutput(const char* line) noexcept { OutputDebugStringA(line); }

}  // namespace Velto::PelluxApi::Platform
