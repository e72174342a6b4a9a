// The simulated controller's view of the operating system and of Python.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "state.hpp"

namespace Velto::PelluxApi::Simulated {

std::uint64_t CurrentThreadId() { return GetCurrentThreadId(); }

// Only the C++ tests use it on Windows: a process without Python answers -1.
int PythonGilState() { return -1; }

std::string ModuleFileOf(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<const char*>(address), &module)) {
        return {};
    }
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return {};
    const std::string file(path, length);
    return file.substr(file.find_last_of("\\/") + 1);
}

}  // namespace Velto::PelluxApi::Simulated
