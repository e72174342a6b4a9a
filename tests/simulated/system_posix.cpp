// The simulated controller's view of the operating system and of Python.
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "state.hpp"

namespace Velto::PelluxApi::Simulated {

// The kernel's thread id, which Python reports as threading.get_native_id().
std::uint64_t CurrentThreadId() { return static_cast<std::uint64_t>(syscall(SYS_gettid)); }

// Looked up at run time: the simulated controller does not link Python, and
// a process without it answers -1.
int PythonGilState() {
    using GilCheck = int (*)();
    static const auto check = reinterpret_cast<GilCheck>(dlsym(RTLD_DEFAULT, "PyGILState_Check"));
    return check != nullptr ? check() : -1;
}

std::string ModuleFileOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
    const std::string path = info.dli_fname;
    return path.substr(path.find_last_of('/') + 1);
}

}  // namespace Velto::PelluxApi::Simulated
