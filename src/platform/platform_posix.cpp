/*
 * Implements the platform services on POSIX systems: libraries load through dlopen and dlsym, and
 * each failure is kept per thread as a Windows-style number with the loader's own message. The
 * error text for a number comes from a fixed table worded as Windows words it, so callers build
 * the same messages on every system.
 */
#include "platform/platform.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <utility>

namespace Velto::PelluxApi::Platform {

namespace {

// Each thread sees only the failures of its own loader calls; LastError returns a copy.
thread_local LastErrorInfo t_last_error;

// The loader calls may not throw: without memory for the text the previous
// record stays.
void RecordLoaderError(std::uint32_t number) noexcept {
    // dlerror hands back the message of the failed call and clears it; a null result leaves the
    // text empty.
    const char* text = dlerror();
    try {
        t_last_error = {number, text ? text : ""};
    } catch (...) {
    }
}

struct SystemMessage {
    std::uint32_t number;
    const char* text;
};

// The standard system messages for the numbers that connection modules and
// the loader report, worded as Windows words them.
constexpr SystemMessage kSystemMessages[] = {
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {13, "The data is invalid."},
    {14, "Not enough memory resources are available to complete this operation."},
    {21, "The device is not ready."},
    {31, "A device attached to the system is not functioning."},
    {32, "The process cannot access the file because it is being used by another process."},
    {50, "The request is not supported."},
    {87, "The parameter is incorrect."},
    {109, "The pipe has been ended."},
    {122, "The data area passed to a system call is too small."},
    {126, "The specified module could not be found."},
    {127, "The specified procedure could not be found."},
    {183, "Cannot create a file when that file already exists."},
    {193, "%1 is not a valid Win32 application."},
    {258, "The wait operation timed out."},
    {995, "The I/O operation has been aborted because of either a thread exit or an application request."},
    {1460, "This operation returned because the timeout period expired."},
    {10054, "An existing connection was forcibly closed by the remote host."},
    {10060, "A connection attempt failed because the connected party did not properly respond after a period of time, or established connection failed because connected host has failed to respond."},
    {10061, "No connection could be made because the target machine actively refused it."},
};

}  // namespace

const char* SharedLibrarySuffix() noexcept { return ".so"; }

char PathSeparator() noexcept { return '/'; }

LibraryHandle LoadSharedLibrary(const char* path) noexcept {
    // Clears any stale message first, so the dlerror in RecordLoaderError reports this call's
    // failure and not an earlier one.
    dlerror();
    // RTLD_NOW resolves all symbols at once, so a module with unresolved dependencies fails here
    // rather than at a later call.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) RecordLoaderError(kErrorModuleNotFound);
    return handle;
}

void* FindSymbol(LibraryHandle library, const char* name) noexcept {
    dlerror();
    void* symbol = dlsym(library, name);
    if (!symbol) RecordLoaderError(kErrorProcedureNotFound);
    return symbol;
}

bool UnloadSharedLibrary(LibraryHandle library) noexcept {
    // A null handle gives false without calling dlclose.
    return library && dlclose(library) == 0;
}

LastErrorInfo LastError() { return t_last_error; }

std::string SystemErrorText(std::uint32_t number) {
    // A linear search; a number absent from the table, such as 7, gives an empty string.
    for (const auto& message : kSystemMessages) {
        if (message.number == number) return message.text;
    }
    return {};
}

// localtime_r fills *out instead of a shared static buffer and returns null on failure.
bool LocalTime(std::time_t time, std::tm* out) noexcept { return localtime_r(&time, out) != nullptr; }

void DebugOutput(const char* line) noexcept {
    // The line is written as given, with no line break added, and flushed at once.
    std::fputs(line, stderr);
    std::fflush(stderr);
}

}  // namespace Velto::PelluxApi::Platform
