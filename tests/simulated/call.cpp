/*
 * Simulates one connection-module call for tests, logging it and answering it from a per-slot
 * script. A Call records its caller, then collects one Argument per parameter: its logged form,
 * plus optional hooks for writing outputs, applying defaults and invoking callbacks. Finish must
 * be called last. It logs the call, takes the scripted response and may block on a gate. It then
 * runs the scripted callback items, writes the outputs and returns the result. All shared data
 * (log, scripts, kept texts, event callbacks) is guarded by the state mutex.
 */
#include <chrono>
#include <stdexcept>
#include <thread>

#include "simulated_connection.hpp"

namespace Velto::PelluxApi::Simulated {

namespace {

// A call on this last slot of the connection interface counts as the release: Finish then marks
// the connection released and drops its event callback.
constexpr std::uint32_t kReleaseSlot = IConnection::kSlotCount - 1;

}  // namespace

// Each text is a 32-bit length in host byte order followed by that many bytes. A tail too short
// for its length prefix, or a length running past the end, stops the split and is dropped. For
// example, length 2 with "ab", then length 5 with one byte left, gives just "ab".
std::vector<std::string> SplitTexts(const std::string& bytes) {
    std::vector<std::string> texts;
    std::size_t at = 0;
    while (at + sizeof(std::uint32_t) <= bytes.size()) {
        std::uint32_t length = 0;
        std::memcpy(&length, bytes.data() + at, sizeof length);
        at += sizeof length;
        if (length > bytes.size() - at) break;
        texts.emplace_back(bytes, at, length);
        at += length;
    }
    return texts;
}

std::optional<bool> InvokeCallback(const BasicFunctionInfoCallback& callback, const Arguments& args) {
    // Argument 4 carries the raw type array and argument 5 the length-prefixed names. The count
    // passed on is the number of whole types, so extra names are ignored and missing ones stay
    // empty views.
    std::vector<BasicDataType> types(args.size() > 4 ? args[4].size() / sizeof(BasicDataType) : 0);
    if (!types.empty()) std::memcpy(types.data(), args[4].data(), types.size() * sizeof(BasicDataType));
    const std::vector<std::string> names = args.size() > 5 ? SplitTexts(args[5]) : std::vector<std::string>();
    std::vector<std::string_view> views(types.size());
    for (std::size_t i = 0; i < views.size() && i < names.size(); ++i) views[i] = names[i];
    callback(Decode<std::string_view>(args, 0), Decode<std::uint32_t>(args, 1), Decode<std::string_view>(args, 2),
             Decode<BasicDataType>(args, 3), static_cast<std::uint32_t>(types.size()), types.data(), views.data());
    return std::nullopt;
}

std::optional<bool> InvokeEvent(const EventCallback& callback, const std::vector<std::string>& args) {
    callback(Decode<EventType>(args, 0), Decode<std::uint64_t>(args, 1), Decode<std::string_view>(args, 2));
    return std::nullopt;
}

// The shared pointer is copied under the lock so the callback stays alive while it runs, even if a
// release call moves it out of the connection meanwhile.
std::shared_ptr<const EventCallback> KeptEventCallback(const ConnectionRecord& connection) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return connection.events;
}

// Records the caller's thread and GIL state, and whether the connection was already released when
// this call began.
Call::Call(ConnectionRecord& connection, std::uint32_t interface, std::uint32_t slot, const char* name)
    : connection_(connection) {
    record_.connection = connection.id;
    record_.interface = interface;
    record_.slot = slot;
    record_.name = name;
    record_.thread = CurrentThreadId();
    record_.gil = PythonGilState();
    record_.after_release = connection.released;
}

void Call::Vector(const std::vector<std::string_view>& values) {
    ArgumentRecord& record = Add().record;
    record.count = values.size();
    record.items.emplace(values.begin(), values.end());
}

void Call::InOutVector(std::vector<std::string_view>& values) {
    Argument& argument = Add();
    argument.record.count = values.size();
    argument.record.items.emplace(values.begin(), values.end());
    // The values are replaced by the scripted texts, held through Keep so the views outlive the
    // response. The lambda holds a reference, so values must outlive Finish.
    argument.write = [this, &values](const std::string& bytes) {
        std::vector<std::string> texts = SplitTexts(bytes);
        values.resize(texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) values[i] = Keep(std::move(texts[i]));
    };
}

void Call::Buffer(char* buffer, std::uint32_t& size) {
    // Taken before any write can change size, so the buffer write is bounded by what the caller
    // gave, not by the scripted length.
    const std::uint32_t capacity = size;
    Argument& text = Add();
    text.record.null = buffer == nullptr;
    if (buffer != nullptr) {
        // Read as a module may read it: the text up to its NUL, whatever the
        // size says (a sanitizer sees a text left without one).
        text.record.bytes = std::string(buffer);
        // A module writes at most the size it was given.
        text.write = [buffer, capacity](const std::string& bytes) {
            // No NUL is appended, so a scripted text of capacity bytes or more fills the buffer
            // without one.
            std::memcpy(buffer, bytes.data(), std::min<std::size_t>(bytes.size(), capacity));
        };
    }
    Argument& length = Add();
    length.record.bytes = Bytes(size);
    // Logged as the size on entry; a scripted output for this argument sets it afresh.
    length.write = [&size](const std::string& bytes) { size = Decode<std::uint32_t>(Arguments{bytes}, 0); };
}

void Call::Output(std::string& value) {
    Argument& argument = Add();
    argument.write = [&value](const std::string& bytes) { value = bytes; };
    // Applied only when no output is scripted for this argument and the result is 0.
    argument.write_default = [&value] { value.clear(); };
}

void Call::Output(std::string_view& value) {
    Argument& argument = Add();
    argument.write = [this, &value](const std::string& bytes) { value = Keep(bytes); };
    argument.write_default = [&value] { value = {}; };
}

// Returned views stay valid as long as the shared state keeps the text.
std::string_view Call::Keep(std::string text) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return state.texts.emplace_back(std::move(text));
}

void Call::RunItems(const Response& response) {
    State& state = TheState();
    const std::shared_ptr<const EventCallback> events = KeptEventCallback(connection_);
    for (const CallbackItem& item : response.items) {
        CallbackRecord record;
        // Event items go to the connection's event callback and are skipped when it has none;
        // other items name an argument by its index.
        if (item.param == kEventItem) {
            if (!events) continue;
            record = RunCallback(std::nullopt, [&] { return InvokeEvent(*events, item.args); });
        } else {
            if (item.param < 0 || static_cast<std::size_t>(item.param) >= arguments_.size()) continue;
            const Argument& argument = arguments_[static_cast<std::size_t>(item.param)];
            if (!argument.invoke) continue;  // not a callback, or the caller wants none
            record = RunCallback(item.param, [&] { return argument.invoke(item.args); });
        }
        // Logged after the callback returns, so callbacks run without the state lock held.
        std::lock_guard lock(state.mutex);
        logged_->callbacks.push_back(std::move(record));
    }
}

std::uint64_t Call::Finish() {
    State& state = TheState();
    for (const Argument& argument : arguments_) record_.args.push_back(argument.record);
    Response response;
    std::shared_ptr<Gate> gate;
    {
        std::lock_guard lock(state.mutex);
        // Numbering, logging and picking the response share one lock hold, so sequence numbers
        // follow log order. A one-shot response is used before the standing one; with neither, a
        // default Response applies.
        record_.seq = state.next_seq++;
        logged_ = std::make_shared<CallRecord>(record_);
        state.calls.push_back(logged_);
        SlotScript& script = state.scripts[{record_.interface, record_.slot}];
        if (!script.once.empty()) {
            response = std::move(script.once.front());
            script.once.pop_front();
        } else if (script.standing) {
            response = *script.standing;
        }
        gate = script.gate;
    }

    std::uint64_t result = response.result;
    bool answer = true;
    if (response.block) {
        std::unique_lock lock(state.mutex);
        logged_->blocked = true;
        // Raising entered and waking waiters lets a test see that the call is blocked before it
        // opens the gate.
        ++gate->entered;
        state.changed.notify_all();
        if (!state.changed.wait_for(lock, std::chrono::milliseconds(response.block_timeout_ms),
                                    [&] { return gate->open; })) {
            logged_->timed_out = true;
            // On timeout the scripted timeout result is returned, and no callbacks or outputs run.
            result = response.timeout_result;
            answer = false;
        }
    }
    // Callbacks scripted for a worker thread, while the caller's recorded GIL state is 1, are
    // refused with kWorkerRefusedResult, and nothing is answered.
    if (answer && response.on_worker && !response.items.empty() && record_.gil == 1) {
        std::lock_guard lock(state.mutex);
        logged_->worker_refused = true;
        result = kWorkerRefusedResult;
        answer = false;
    }
    if (answer) {
        if (response.on_worker && !response.items.empty()) {
            // Joined at once, so the by-reference captures stay valid while callbacks arrive from
            // another thread.
            std::thread worker([&] { RunItems(response); });
            worker.join();
        } else {
            RunItems(response);
        }
        for (std::uint32_t index = 0; index < arguments_.size(); ++index) {
            const Argument& argument = arguments_[index];
            const auto output = response.outputs.find(index);
            if (output != response.outputs.end()) {
                if (argument.write) argument.write(output->second);
            } else if (result == 0 && argument.write_default) {
                argument.write_default();
            }
        }
    }
    // Declared before the lock, so that the callback, whose last owner this
    // may be, is destroyed after the lock is let go.
    std::shared_ptr<const EventCallback> dropped;
    std::lock_guard lock(state.mutex);
    if (record_.interface == kConnectionInterface && record_.slot == kReleaseSlot) {
        connection_.released = true;
        dropped = std::move(connection_.events);
    }
    logged_->result = result;
    // Thrown only after outputs are written and the result is logged, so tests can check both.
    if (response.throws) throw std::runtime_error("thrown as scripted");
    return result;
}

}  // namespace Velto::PelluxApi::Simulated
