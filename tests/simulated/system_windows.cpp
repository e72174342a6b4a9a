// The simulated controller's view of the operating system and of Python.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <iterator>

#include "state.hpp"

namespace Velto::PelluxApi::Simulated {

std::uint64_t CurrentThreadId() { return GetCurrentThreadId(); }

// Looked up at run time in whichever loaded DLL exports it (python3XX.dll):
// the simulated controller does not link Python, and a process without it
// answers -1.
int PythonGilState() {
    using GilCheck = int (*)();
    static const auto check = [] {
        HMODULE modules[1024];
        DWORD bytes = 0;
        if (!K32EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &bytes)) return GilCheck{};
        const DWORD count = std::min<DWORD>(bytes / sizeof(HMODULE), std::size(modules));
        for (DWORD index = 0; index < count; ++index) {
            if (const FARPROC found = GetProcAddress(modules[index], "PyGILState_Check")) {
                return reinterpret_cast<GilCheck>(reinterpret_cast<void*>(found));
            }
        }
        return GilCheck{};
    }();
    return check != nullptr ? check() : -1;
}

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
