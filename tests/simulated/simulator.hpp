#pragma once
// The simulated controller: a connection module for tests. Every operation of
// the connection object records its call and answers as the test scripted it.
// All state lives in this library (loaded once, never unloaded), so it survives
// the system loading and unloading the connection-module files that forward
// kyx_factory here.
//
// Python drives it through the extern "C" functions velto_sim_* (see
// simulator.cpp and tests/python/simctl.py); C++ tests use the functions below.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "shared/connection_module.hpp"

#define VELTO_SIM_API __attribute__((visibility("default")))

namespace Velto::PelluxApi::Simulated {

// Interface numbers are the positions of the table pointers in the object.
inline constexpr std::uint32_t kConnectionInterface = 0;

// Answer of a blocked operation that nobody released in time.
inline constexpr std::uint64_t kTimeoutResult = 0x81'0000'0006;  // Timeout
// Answer when callbacks should run on a worker thread but the calling thread
// holds the GIL: the worker could never take it, so the call fails instead of
// hanging.
inline constexpr std::uint64_t kWorkerRefusedResult = 0x81'0000'0011;  // LowLevelError

// Marks a callback item for the connection's event callback.
inline constexpr std::int32_t kEventItem = -1;

// One call of a callback: the argument index of the callback in the operation
// (or kEventItem) and each argument's raw bytes (texts as their bytes, records
// as their image, numbers little-endian; the BASIC function information takes
// its type array as packed values and its names as uint32-length-prefixed texts).
struct CallbackItem {
    std::int32_t param = kEventItem;
    std::vector<std::string> args;
};

// How one call of an operation answers. Arguments are numbered as the
// operation lists them (an array with its count is one argument).
struct Response {
    std::uint64_t result = 0;                      // code, or IsConnected/GetConnectionType's value
    std::map<std::uint32_t, std::string> outputs;  // argument index -> raw bytes written there
    std::vector<CallbackItem> items;               // called in order, before outputs are written
    bool on_worker = false;                        // call the items on a thread joined before returning
    bool block = false;                            // wait for Release() before anything else
    bool throws = false;                           // throw at the end instead of returning
    std::uint32_t block_timeout_ms = 5000;
    std::uint64_t timeout_result = kTimeoutResult;
};

enum class FactoryMode : std::int32_t { Create, NoObject, Fail, FailWithObject };

struct FactoryScript {
    FactoryMode mode = FactoryMode::Create;
    std::uint64_t result = 0;
    std::vector<CallbackItem> events;  // reported through the context during the call
};

template <class T>
std::string Bytes(const T& value) {
    std::string bytes(sizeof(T), '\0');
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// Forgets scripts and records (connection objects stay); opens every gate.
VELTO_SIM_API void Reset();
// Sets the standing answer of a slot, or queues a one-time answer before it.
VELTO_SIM_API void Script(std::uint32_t interface, std::uint32_t slot, Response response, bool once);
VELTO_SIM_API void ScriptFactory(FactoryScript script);
// Lets blocked and later calls of the slot pass.
VELTO_SIM_API void Release(std::uint32_t interface, std::uint32_t slot);
// Waits until `count` calls of the slot have reached their block.
VELTO_SIM_API bool WaitBlocked(std::uint32_t interface, std::uint32_t slot, std::uint32_t count,
                               std::uint32_t timeout_ms);
VELTO_SIM_API std::uint32_t CallCount(std::uint32_t interface, std::uint32_t slot);
// Everything recorded: {"calls", "factory", "events", "objects", "modules"}.
VELTO_SIM_API std::string StateJson();

enum class FireResult : std::int32_t { Delivered, NoCallback, Threw, WorkerRefused };
// Reports an event through the kept event callback of a connection (0: the
// latest one), on the calling thread or on a thread of its own.
VELTO_SIM_API FireResult FireEvent(std::uint32_t connection, std::int32_t type, std::uint64_t code,
                                   const std::string& text, bool on_worker);

// kyx_factory of the module file `module`.
VELTO_SIM_API Shared::ErrorCode CreateConnection(const std::string& module, std::uint32_t type,
                                                 const Shared::VersionRecord* version,
                                                 Shared::ConnectionContext context,
                                                 Shared::IConnection** connection);
VELTO_SIM_API void ModuleLoaded(const std::string& module, bool loaded);

// The file name of the library that holds `address`.
VELTO_SIM_API std::string ModuleFileOf(const void* address);

}  // namespace Velto::PelluxApi::Simulated
