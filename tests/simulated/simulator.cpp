/*
 * Holds the single process-wide State and implements scripting, waiting, the factory, events and
 * reporting over it. Each function takes State::mutex only while it touches shared records.
 * Callbacks into the test, both factory events and fired events, run with the mutex released, so a
 * callback can call these functions without deadlocking on the non-recursive mutex. StateJson
 * serializes every record through a small JsonWriter. The extern "C" functions at the end parse
 * byte scripts with Reader and forward to the C++ functions.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "simulated_connection.hpp"

namespace Velto::PelluxApi::Simulated {

State& TheState() {
    // The function-local static is initialized once, thread-safely, by whichever entry point runs
    // first.
    static State* state = new State;  // never destroyed: see State::connections
    return *state;
}

void Reset() {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // Gates are opened before their scripts are dropped, and notify_all below wakes every waiter
    // to see them open. modules, connections and next_seq are not cleared, so connection ids and
    // sequence numbers keep rising across resets.
    for (auto& [slot, script] : state.scripts) script.gate->open = true;
    state.scripts.clear();
    // Back to the default: Create mode, result 0, no events.
    state.factory = {};
    state.calls.clear();
    state.factory_calls.clear();
    state.events.clear();
    state.texts.clear();
    state.changed.notify_all();
}

void Script(std::uint32_t interface, std::uint32_t slot, Response response, bool once) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // operator[] creates the slot's entry, with a fresh closed gate, on its first use.
    SlotScript& script = state.scripts[{interface, slot}];
    // Only a blocking response replaces the gate. A non-blocking one keeps the current gate, which
    // may still be open from an earlier Release.
    if (response.block) {
        // A new gate; whoever still waits at the old one goes on.
        script.gate->open = true;
        script.gate = std::make_shared<Gate>();
    }
    // One-time answers queue in arrival order; a standing answer overwrites the previous one.
    if (once) {
        script.once.push_back(std::move(response));
    } else {
        script.standing = std::move(response);
    }
    state.changed.notify_all();
}

void ScriptFactory(FactoryScript script) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // No notify here: nothing waits on the factory script.
    state.factory = std::move(script);
}

void Release(std::uint32_t interface, std::uint32_t slot) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // Releasing a slot that was never scripted creates its entry with the gate already open.
    state.scripts[{interface, slot}].gate->open = true;
    state.changed.notify_all();
}

bool WaitBlocked(std::uint32_t interface, std::uint32_t slot, std::uint32_t count, std::uint32_t timeout_ms) {
    State& state = TheState();
    std::unique_lock lock(state.mutex);
    // The gate is copied before waiting, so a Script or Reset that replaces it meanwhile does not
    // change which gate is counted. Calls that enter a newer gate are not counted.
    const std::shared_ptr<Gate> gate = state.scripts[{interface, slot}].gate;
    // Returns true at once if count is already reached, which includes count 0. On timeout it
    // returns the predicate's last value.
    return state.changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                  [&] { return gate->entered >= count; });
}

std::uint32_t CallCount(std::uint32_t interface, std::uint32_t slot) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // Counts every recorded call of the slot since the last Reset, across all connections.
    return static_cast<std::uint32_t>(std::count_if(state.calls.begin(), state.calls.end(), [&](const auto& call) {
        return call->interface == interface && call->slot == slot;
    }));
}

ErrorCode CreateConnection(const std::string& module, std::uint32_t type, const VersionRecord* version,
                           ConnectionContext context, IConnection** connection) {
    State& state = TheState();
    FactoryRecord record;
    record.module = module;
    record.type = type;
    record.thread = CurrentThreadId();
    record.gil = PythonGilState();
    if (version != nullptr) {
        // The version record is kept as its raw image. Its text is read through the pointer, with
        // the length capped so at most 4096 bytes are copied.
        record.version = std::string(reinterpret_cast<const char*>(version), sizeof(VersionRecord));
        if (version->text != nullptr) {
            record.version_text = std::string(version->text, std::min<std::uint64_t>(version->text_length, 4096));
        }
    }
    // Distinguishes a null context pointer from one that points at an empty callback.
    record.context = context == nullptr ? "null" : (*context ? "set" : "empty");
    FactoryScript script;
    {
        std::lock_guard lock(state.mutex);
        // The script is copied under the lock, so a ScriptFactory during this call does not affect
        // it.
        script = state.factory;
    }

    SimulatedConnection* object = nullptr;
    // Create and FailWithObject make an object; NoObject and Fail make none, leaving
    // record.connection 0.
    if (script.mode == FactoryMode::Create || script.mode == FactoryMode::FailWithObject) {
        auto* connectionRecord = new ConnectionRecord;
        connectionRecord->type = type;
        connectionRecord->module = module;
        // The callback is copied into a shared pointer that FireEvent can take a counted copy of.
        if (context != nullptr && *context) connectionRecord->events = std::make_shared<const EventCallback>(*context);
        object = new SimulatedConnection(*connectionRecord);
        connectionRecord->address = object;
        std::lock_guard lock(state.mutex);
        state.connections.push_back(connectionRecord);
        // Ids are 1-based positions in connections, assigned under the lock. The first connection
        // gets id 1, which FireEvent later finds as connections[0].
        connectionRecord->id = static_cast<std::uint32_t>(state.connections.size());
        record.connection = connectionRecord->id;
    }
    for (const CallbackItem& event : script.events) {
        // Scripted factory events are skipped entirely when there is no callback to call.
        if (context == nullptr || !*context) break;
        // A nullopt param marks the event callback. RunCallback catches and records anything the
        // callback throws.
        record.events.push_back(RunCallback(std::nullopt, [&] { return InvokeEvent(*context, event.args); }));
    }
    const bool failing = script.mode == FactoryMode::Fail || script.mode == FactoryMode::FailWithObject;
    // Only failing modes report the scripted result; Create and NoObject return 0. FailWithObject
    // still hands out its object below.
    record.result = failing ? script.result : 0;
    if (object != nullptr && connection != nullptr) *connection = object;

    std::lock_guard lock(state.mutex);
    state.factory_calls.push_back(std::move(record));
    // The 64-bit recorded result is narrowed to ErrorCode on return.
    return static_cast<ErrorCode>(state.factory_calls.back().result);
}

void ModuleLoaded(const std::string& module, bool loaded) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.modules.emplace_back(module, loaded);
}

FireResult FireEvent(std::uint32_t connection, std::int32_t type, std::uint64_t code, const std::string& text,
                     bool on_worker) {
    State& state = TheState();
    EventRecord event;
    event.type = type;
    event.code = code;
    event.text = text;
    ConnectionRecord* target = nullptr;
    std::shared_ptr<const EventCallback> callback;
    {
        std::lock_guard lock(state.mutex);
        // Connection 0 means the latest one. An id past the end leaves target null, which gives
        // NoCallback.
        if (connection == 0 && !state.connections.empty()) target = state.connections.back();
        if (connection != 0 && connection <= state.connections.size()) target = state.connections[connection - 1];
        // Copying the shared pointer under the mutex keeps the callback alive while it runs, even
        // if the connection drops events meanwhile.
        if (target != nullptr) callback = target->events;
    }
    if (callback == nullptr) {
        event.outcome = FireResult::NoCallback;
    } else if (on_worker && PythonGilState() == 1) {
        event.outcome = FireResult::WorkerRefused;
    } else {
        event.connection = target->id;
        // Arguments in the order InvokeEvent reads them: type and code as their byte images, then
        // the text.
        const std::vector<std::string> args{Bytes(type), Bytes(code), text};
        auto fire = [&] { event.call = RunCallback(std::nullopt, [&] { return InvokeEvent(*callback, args); }); };
        if (on_worker) {
            // fire captures event by reference, so the thread is joined before event.call is read.
            std::thread(fire).join();
        } else {
            fire();
        }
        // Any bool the callback returns does not affect the outcome; only an error does.
        event.outcome = event.call.error ? FireResult::Threw : FireResult::Delivered;
    }
    std::lock_guard lock(state.mutex);
    state.events.push_back(event);
    return event.outcome;
}

// ---------------------------------------------------------------- JSON

namespace {

// Builds compact JSON in text. fresh_ is true right after a key or an opening bracket, which
// suppresses the comma before the next element.
class JsonWriter {
public:
    std::string text;

    JsonWriter& Key(const char* key) {
        Separate();
        text += '"';
        text += key;
        text += "\":";
        fresh_ = true;
        return *this;
    }
    JsonWriter& Open(char bracket) {
        Separate();
        text += bracket;
        fresh_ = true;
        return *this;
    }
    JsonWriter& Close(char bracket) {
        text += bracket;
        fresh_ = false;
        return *this;
    }
    JsonWriter& Number(std::uint64_t value) { return Raw(std::to_string(value)); }
    JsonWriter& Signed(std::int64_t value) { return Raw(std::to_string(value)); }
    JsonWriter& Bool(bool value) { return Raw(value ? "true" : "false"); }
    JsonWriter& Null() { return Raw("null"); }
    // Python state -1 becomes null, 1 becomes true and 0 becomes false.
    JsonWriter& Gil(int state) { return state < 0 ? Null() : Bool(state == 1); }
    JsonWriter& Hex(const std::string& bytes) {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string hex = "\"";
        for (unsigned char byte : bytes) {
            // The high nibble comes first, so byte 0x3c becomes "3c".
            hex += kDigits[byte >> 4];
            hex += kDigits[byte & 15];
        }
        return Raw(hex + '"');
    }
    JsonWriter& String(const std::string& value) {
        std::string quoted = "\"";
        for (unsigned char c : value) {
            if (c == '"' || c == '\\') {
                quoted += '\\';
                quoted += static_cast<char>(c);
            } else if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                quoted += escaped;
            } else {
                quoted += static_cast<char>(c);
            }
        }
        return Raw(quoted + '"');
    }
private:
    JsonWriter& Raw(const std::string& value) {
        Separate();
        text += value;
        fresh_ = false;
        return *this;
    }
    void Separate() {
        // Puts a comma before each element unless it follows a key or an opening bracket. Close
        // leaves fresh_ false, so two objects in a row come out as {...},{...}.
        if (!fresh_ && !text.empty() && text.back() != ':') text += ',';
        fresh_ = false;
    }
    bool fresh_ = true;
};

void WriteCallback(JsonWriter& json, const CallbackRecord& callback) {
    json.Open('{');
    json.Key("param");
    // Both branches return the writer; the conditional is used only to pick which value is
    // written.
    callback.param ? json.Signed(*callback.param) : json.Null();
    json.Key("thread").Number(callback.thread);
    json.Key("gil").Gil(callback.gil);
    json.Key("result");
    callback.result ? json.Bool(*callback.result) : json.Null();
    json.Key("error");
    callback.error ? json.String(*callback.error) : json.Null();
    json.Close('}');
}

void WriteCallbacks(JsonWriter& json, const std::vector<CallbackRecord>& callbacks) {
    json.Open('[');
    for (const CallbackRecord& callback : callbacks) WriteCallback(json, callback);
    json.Close(']');
}

void WriteArgument(JsonWriter& json, const ArgumentRecord& argument) {
    json.Open('{');
    // Optional fields appear only when set, and "null" only when it is true.
    if (argument.bytes) json.Key("hex").Hex(*argument.bytes);
    if (argument.count) json.Key("count").Number(*argument.count);
    if (argument.items) {
        json.Key("items").Open('[');
        for (const std::string& item : *argument.items) json.Hex(item);
        json.Close(']');
    }
    if (argument.empty) json.Key("empty").Bool(*argument.empty);
    if (argument.null) json.Key("null").Bool(true);
    json.Close('}');
}

void WriteCall(JsonWriter& json, const CallRecord& call) {
    json.Open('{');
    json.Key("seq").Number(call.seq);
    json.Key("object").Number(call.connection);
    json.Key("interface").Number(call.interface);
    json.Key("slot").Number(call.slot);
    json.Key("name").String(call.name);
    json.Key("thread").Number(call.thread);
    json.Key("gil").Gil(call.gil);
    json.Key("after_release").Bool(call.after_release);
    json.Key("args").Open('[');
    for (const ArgumentRecord& argument : call.args) WriteArgument(json, argument);
    json.Close(']');
    json.Key("result");
    call.result ? json.Number(*call.result) : json.Null();
    json.Key("blocked").Bool(call.blocked);
    json.Key("timed_out").Bool(call.timed_out);
    json.Key("worker_refused").Bool(call.worker_refused);
    json.Key("callbacks");
    WriteCallbacks(json, call.callbacks);
    json.Close('}');
}

void WriteFactoryCall(JsonWriter& json, const FactoryRecord& call) {
    json.Open('{');
    json.Key("module").String(call.module);
    json.Key("type").Number(call.type);
    json.Key("version");
    call.version ? json.Hex(*call.version) : json.Null();
    json.Key("version_text");
    // The version text is written as hex because it may hold arbitrary bytes.
    call.version_text ? json.Hex(*call.version_text) : json.Null();
    json.Key("context").String(call.context);
    json.Key("thread").Number(call.thread);
    json.Key("gil").Gil(call.gil);
    json.Key("result").Number(call.result);
    json.Key("object").Number(call.connection);
    json.Key("events");
    WriteCallbacks(json, call.events);
    json.Close('}');
}

void WriteEvent(JsonWriter& json, const EventRecord& event) {
    // Indexed by the FireResult value, so this order must match the enum's order.
    static constexpr const char* kOutcomes[] = {"delivered", "no_callback", "threw", "worker_refused"};
    json.Open('{');
    json.Key("object").Number(event.connection);
    json.Key("type").Signed(event.type);
    json.Key("code").Number(event.code);
    json.Key("text").Hex(event.text);
    json.Key("outcome").String(kOutcomes[static_cast<int>(event.outcome)]);
    json.Key("call");
    WriteCallback(json, event.call);
    json.Close('}');
}

void WriteConnection(JsonWriter& json, const ConnectionRecord& connection) {
    json.Open('{');
    json.Key("id").Number(connection.id);
    json.Key("type").Number(connection.type);
    json.Key("module").String(connection.module);
    json.Key("released").Bool(connection.released);
    json.Key("address").Number(reinterpret_cast<std::uintptr_t>(connection.address));
    json.Key("event_callback").Bool(static_cast<bool>(connection.events));
    json.Close('}');
}

}  // namespace

std::string StateJson() {
    State& state = TheState();
    // The lock is held for the whole serialization, which gives a consistent snapshot. Callers
    // must not already hold the mutex.
    std::lock_guard lock(state.mutex);
    JsonWriter json;
    json.Open('{');
    json.Key("calls").Open('[');
    // A call that is still running shows a null result.
    for (const auto& call : state.calls) WriteCall(json, *call);
    json.Close(']');
    json.Key("factory").Open('[');
    for (const FactoryRecord& call : state.factory_calls) WriteFactoryCall(json, call);
    json.Close(']');
    json.Key("events").Open('[');
    for (const EventRecord& event : state.events) WriteEvent(json, event);
    json.Close(']');
    json.Key("objects").Open('[');
    for (const ConnectionRecord* connection : state.connections) WriteConnection(json, *connection);
    json.Close(']');
    json.Key("modules").Open('[');
    for (const auto& [module, loaded] : state.modules) {
        json.Open('{').Key("module").String(module).Key("loaded").Bool(loaded).Close('}');
    }
    json.Close(']');
    json.Close('}');
    return json.text;
}

// ---------------------------------------------------------------- C entry points

namespace {

// Reads the byte scripts that tests/python/simctl.py writes.
class Reader {
public:
    // A cursor over a byte script that copies values in native byte order. A short read sets
    // failed_, which is never cleared, so Complete stays false afterwards.
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    template <class T>
    T Take() {
        T value{};
        // at_ never passes size_, so size_ - at_ cannot underflow.
        if (size_ - at_ < sizeof(T)) {
            failed_ = true;
            return value;
        }
        std::memcpy(&value, data_ + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    std::string Bytes() {
        const auto length = Take<std::uint32_t>();
        // failed_ is checked so that a length from a failed read is never used.
        if (failed_ || size_ - at_ < length) {
            failed_ = true;
            return {};
        }
        std::string bytes(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return bytes;
    }
    std::vector<CallbackItem> Items() {
        const auto count = Take<std::uint32_t>();
        // Each item takes at least one byte, so a count above the remaining bytes is rejected
        // before any vector is allocated. For example, a count of 0xFFFFFFFF with 10 bytes left
        // fails at once.
        if (count > size_ - at_) failed_ = true;  // each item takes bytes
        std::vector<CallbackItem> items(failed_ ? 0 : count);
        for (std::size_t i = 0; !failed_ && i < items.size(); ++i) {
            items[i].param = Take<std::int32_t>();
            const auto arguments = Take<std::uint32_t>();
            if (arguments > size_ - at_) failed_ = true;
            items[i].args.resize(failed_ ? 0 : arguments);
            for (std::size_t a = 0; !failed_ && a < items[i].args.size(); ++a) items[i].args[a] = Bytes();
        }
        return items;
    }
    // Trailing unread bytes also make the script malformed.
    bool Complete() const { return !failed_ && at_ == size_; }
    bool Failed() const { return failed_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

}  // namespace

}  // namespace Velto::PelluxApi::Simulated

using namespace Velto::PelluxApi::Simulated;

extern "C" {

VELTO_SIM_API void velto_sim_reset() { Reset(); }

// Response: u64 result, u8 on_worker, u8 block, u8 throws, u32 block_timeout_ms,
// u64 timeout_result, outputs (u32 count; u32 index, bytes each), items
// (u32 count; i32 param, u32 argument count, bytes each). Bytes are a u32
// length and the bytes. Returns 0, or -1 for a malformed script.
VELTO_SIM_API int velto_sim_script(std::uint32_t interface, std::uint32_t slot, int once, const std::uint8_t* data,
                                   std::size_t size) {
    Reader reader(data, size);
    Response response;
    // Fields are read in their layout order. A failed read yields zero, which Complete catches
    // before anything is used.
    response.result = reader.Take<std::uint64_t>();
    response.on_worker = reader.Take<std::uint8_t>() != 0;
    response.block = reader.Take<std::uint8_t>() != 0;
    response.throws = reader.Take<std::uint8_t>() != 0;
    response.block_timeout_ms = reader.Take<std::uint32_t>();
    response.timeout_result = reader.Take<std::uint64_t>();
    const auto outputs = reader.Take<std::uint32_t>();
    // The loop stops at the first failure. A repeated index keeps its last bytes.
    for (std::uint32_t i = 0; i < outputs && !reader.Failed(); ++i) {
        const auto index = reader.Take<std::uint32_t>();
        response.outputs[index] = reader.Bytes();
    }
    response.items = reader.Items();
    // A malformed script changes nothing.
    if (!reader.Complete()) return -1;
    Script(interface, slot, std::move(response), once != 0);
    return 0;
}

// Events: items as in velto_sim_script.
VELTO_SIM_API int velto_sim_script_factory(std::int32_t mode, std::uint64_t result, const std::uint8_t* data,
                                           std::size_t size) {
    Reader reader(data, size);
    FactoryScript script;
    script.mode = static_cast<FactoryMode>(mode);
    script.result = result;
    script.events = reader.Items();
    // The mode is checked against the last enumerator before the cast value is used.
    if (!reader.Complete() || mode < 0 || mode > static_cast<int>(FactoryMode::FailWithObject)) return -1;
    ScriptFactory(std::move(script));
    return 0;
}

VELTO_SIM_API void velto_sim_release(std::uint32_t interface, std::uint32_t slot) { Release(interface, slot); }

VELTO_SIM_API int velto_sim_wait_blocked(std::uint32_t interface, std::uint32_t slot, std::uint32_t count,
                                         std::uint32_t timeout_ms) {
    return WaitBlocked(interface, slot, count, timeout_ms) ? 1 : 0;
}

VELTO_SIM_API std::uint32_t velto_sim_call_count(std::uint32_t interface, std::uint32_t slot) {
    return CallCount(interface, slot);
}

// Copies the state as JSON with a terminating NUL when it fits; returns the
// size that it needs.
VELTO_SIM_API std::size_t velto_sim_state_json(char* buffer, std::size_t capacity) {
    const std::string json = StateJson();
    // Copies only when the NUL fits as well. A 10-character JSON needs capacity 11, and 11 is
    // returned in every case, so a null buffer asks for the size.
    if (buffer != nullptr && capacity > json.size()) std::memcpy(buffer, json.c_str(), json.size() + 1);
    return json.size() + 1;
}

VELTO_SIM_API std::int32_t velto_sim_fire_event(std::uint32_t connection, std::int32_t type, std::uint64_t code,
                                                const char* text, std::size_t size, int on_worker) {
    // The text length is given explicitly, so the text may contain NUL bytes.
    return static_cast<std::int32_t>(FireEvent(connection, type, code, std::string(text, size), on_worker != 0));
}

}  // extern "C"
