#pragma once
// The simulated controller's process-wide state: scripts, records, objects.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "simulator.hpp"

namespace Velto::PelluxApi::Simulated {

// One argument as the operation received it.
struct ArgumentRecord {
    std::optional<std::string> bytes;               // value, text, element contents
    std::optional<std::uint64_t> count;             // arrays and vectors
    std::optional<std::vector<std::string>> items;  // lists of texts
    std::optional<bool> empty;                      // callbacks
    bool null = false;                              // a null pointer
};

struct CallbackRecord {
    std::optional<std::int32_t> param;  // none for the event callback
    std::uint64_t thread = 0;
    int gil = -1;                       // 1 held, 0 not held, -1 no Python in the process
    std::optional<bool> result;         // callbacks that answer a bool
    std::optional<std::string> error;   // what the callback threw
};

struct CallRecord {
    std::uint64_t seq = 0;
    std::uint32_t connection = 0;
    std::uint32_t interface = 0;
    std::uint32_t slot = 0;
    std::string name;
    std::uint64_t thread = 0;
    int gil = -1;
    bool after_release = false;
    std::vector<ArgumentRecord> args;
    std::optional<std::uint64_t> result;  // none while the call runs
    bool blocked = false;
    bool timed_out = false;
    bool worker_refused = false;
    std::vector<CallbackRecord> callbacks;
};

struct FactoryRecord {
    std::string module;
    std::uint32_t type = 0;
    std::optional<std::string> version;       // the 24 bytes of the version record
    std::optional<std::string> version_text;  // the text its pointer and length give
    std::string context;                      // "null", "empty" or "set"
    std::uint64_t thread = 0;
    int gil = -1;
    std::uint64_t result = 0;
    std::uint32_t connection = 0;             // 0: no object made
    std::vector<CallbackRecord> events;
};

struct EventRecord {
    std::uint32_t connection = 0;
    std::int32_t type = 0;
    std::uint64_t code = 0;
    std::string text;
    FireResult outcome = FireResult::Delivered;
    CallbackRecord call;
};

struct ConnectionRecord {
    std::uint32_t id = 0;
    std::uint32_t type = 0;
    std::string module;
    // The module's own copy of the event callback (null: none), dropped at
    // Release. Read and dropped under State::mutex; shared, so that an event
    // fired from another thread keeps the callback alive while Release drops it.
    std::shared_ptr<const Shared::EventCallback> events;
    std::atomic<bool> released{false};
    const Shared::IConnection* address = nullptr;
};

struct Gate {
    bool open = false;
    std::uint32_t entered = 0;
};

struct SlotScript {
    std::deque<Response> once;
    std::optional<Response> standing;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::pair<std::uint32_t, std::uint32_t>, SlotScript> scripts;
    FactoryScript factory;
    std::uint64_t next_seq = 1;
    std::vector<std::shared_ptr<CallRecord>> calls;
    std::vector<FactoryRecord> factory_calls;
    std::vector<EventRecord> events;
    std::vector<std::pair<std::string, bool>> modules;
    // Never freed: objects may be called after Release, and a kept Python
    // callback must not be destroyed after the interpreter has gone.
    std::vector<ConnectionRecord*> connections;
    // Texts that string-view outputs point at; they stay valid until Reset.
    std::deque<std::string> texts;
};

// Exported for the C++ tests, which read the records directly.
VELTO_SIM_API State& TheState();

// Operating-system services (system.cpp).
std::uint64_t CurrentThreadId();
int PythonGilState();

// Calls one callback item on the current thread and records what happened.
template <class Invoke>
CallbackRecord RunCallback(std::optional<std::int32_t> param, Invoke&& invoke) {
    CallbackRecord record;
    record.param = param;
    record.thread = CurrentThreadId();
    record.gil = PythonGilState();
    try {
        record.result = invoke();
    } catch (const std::exception& error) {
        record.error = error.what();
    } catch (...) {
        record.error = "unknown exception";
    }
    return record;
}

// Calls the event callback with an item (EventType, uint64 code, text).
std::optional<bool> InvokeEvent(const Shared::EventCallback& callback, const std::vector<std::string>& args);

// The connection's event callback as it is now, or null once it is dropped.
std::shared_ptr<const Shared::EventCallback> KeptEventCallback(const ConnectionRecord& connection);

}  // namespace Velto::PelluxApi::Simulated
