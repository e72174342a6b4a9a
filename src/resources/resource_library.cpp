#include "resources/resource_library.hpp"

extern "C" const void* kyx_get_resource(const char*, std::size_t* size) {
    if (size) *size = 0;
    return nullptr;
}
