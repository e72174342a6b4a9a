#pragma once
#include <cstddef>

#if defined(_WIN32)
#define VELTO_RES_EXPORT __declspec(dllexport)
#else
#define VELTO_RES_EXPORT __attribute__((visibility("default")))
#endif

// The bytes of an embedded resource document by its exact name, or null
// (with *size 0) for a null name or one the library does not hold.
extern "C" VELTO_RES_EXPORT const void* kyx_get_resource(const char* name, std::size_t* size);
