// The simulated controller that the Python tests drive: its answers, its
// callbacks and its records, checked from C++ where callables are at hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <set>
#include <stdexcept>
#include <thread>

#include "simulated_connection.hpp"

using namespace Velto::PelluxApi;
using namespace Velto::PelluxApi::Shared;
using Simulated::Bytes;

namespace {

// Encodes each text as its 32-bit length, written via Bytes, followed by its bytes; this is the
// form scripted lists of texts take below.
std::string Texts(std::initializer_list<std::string> texts) {
    std::string bytes;
    for (const std::string& text : texts) bytes += Bytes(static_cast<std::uint32_t>(text.size())) + text;
    return bytes;
}

// Resets the simulator's shared state, then opens a connection of type 2 with events_ as its event
// callback; TearDown releases that connection.
class Simulator : public testing::Test {
protected:
    void SetUp() override {
        Simulated::Reset();
        ASSERT_EQ(Simulated::CreateConnection("test", 2, &kVersionRecord, &events_, &connection_), ErrorCode::NoError);
    }
    void TearDown() override { connection_->Release(); }

    // Returns the latest recorded call under the state's lock; at least one call must have been
    // made, since back() is used.
    static std::shared_ptr<Simulated::CallRecord> LastCall() {
        Simulated::State& state = Simulated::TheState();
        std::lock_guard lock(state.mutex);
        return state.calls.back();
    }
    // Scripts a standing answer, with once set to false, that serves every later call to that
    // slot, on interface 0 unless another is given.
    static void Script(std::uint32_t slot, Simulated::Response response, std::uint32_t interface = 0) {
        Simulated::Script(interface, slot, std::move(response), false);
    }

    std::vector<std::tuple<EventType, std::uint64_t, std::string>> received_;
    // Records each event; the text "raise" makes it throw instead, which lets a test check that a
    // throwing handler is caught and reported.
    EventCallback events_ = [this](EventType type, std::uint64_t code, std::string_view text) {
        if (text == "raise") throw std::runtime_error("event handler failed");
        received_.emplace_back(type, code, std::string(text));
    };
    IConnection* connection_ = nullptr;
};

}  // namespace

TEST_F(Simulator, OutputsAreValueInitialisedUnlessScriptedAndUntouchedOnFailure) {
    std::uint32_t offset = 7;
    std::vector<std::int32_t> axes{9};
    // With nothing scripted, outputs are value-initialised: offset becomes 0 and the vector is
    // emptied.
    EXPECT_EQ(connection_->GetFrameGroup(3, offset, axes), ErrorCode::NoError);
    EXPECT_EQ(offset, 0u);
    EXPECT_TRUE(axes.empty());

    Simulated::Response frame;
    // Output indexes are argument positions: 1 is offset and 2 is the axes vector, given as
    // concatenated int32 values.
    frame.outputs[1] = Bytes(0x20u);
    frame.outputs[2] = Bytes(std::int32_t{4}) + Bytes(std::int32_t{-1});
    Script(120, frame);
    EXPECT_EQ(connection_->GetFrameGroup(3, offset, axes), ErrorCode::NoError);
    EXPECT_EQ(offset, 0x20u);
    EXPECT_EQ(axes, (std::vector<std::int32_t>{4, -1}));

    Simulated::Response failing;
    // A failing result code is returned unchanged, and outputs are left as they were, so offset
    // keeps 0x20.
    failing.result = 0x81'0000'0015;
    Script(120, failing);
    EXPECT_EQ(static_cast<std::uint64_t>(connection_->GetFrameGroup(3, offset, axes)), 0x81'0000'0015u);
    EXPECT_EQ(offset, 0x20u);
    // Inputs are recorded as raw bytes, so argument 0 holds the group number 3.
    EXPECT_EQ(LastCall()->args[0].bytes, Bytes(3u));
}

TEST_F(Simulator, TextOutputsKeepRawBytesAndViewsStayValid) {
    Simulated::Response host;
    // Text outputs are raw bytes with no encoding check, so the non-ASCII leading bytes pass
    // through unchanged.
    host.outputs[0] = "\xff\xfehost";
    Script(1, host);
    std::string_view view;
    ASSERT_EQ(connection_->GetTcpHostName(view), ErrorCode::NoError);
    // Rescripting and making another call must not invalidate the view obtained earlier; the check
    // further down reads it after both.
    Script(1, {});
    std::string response;
    Simulated::Response text;
    // An embedded zero byte survives, so the response length comes from the script, not from a
    // terminator.
    text.outputs[1] = std::string("a\0b", 3);
    Script(33, text);
    ASSERT_EQ(connection_->ExecuteWithResponse("PRINT 1", response), ErrorCode::NoError);
    EXPECT_EQ(view, "\xff\xfehost");
    EXPECT_EQ(response, std::string("a\0b", 3));
    EXPECT_EQ(LastCall()->args[0].bytes, "PRINT 1");
}

TEST_F(Simulator, BufferFormWritesNoMoreThanTheGivenSize) {
    char buffer[8] = "abc";
    std::uint32_t size = 5;
    Simulated::Response response;
    // The script offers ten characters, but the caller's size is 5, so only 5 are copied and the
    // rest of the buffer keeps its zeros from the initialiser; size then reports 11 from output 2.
    response.outputs[1] = "0123456789";
    response.outputs[2] = Bytes(11u);
    Script(10, response);
    ASSERT_EQ(connection_->GetConnectionParameterStringValue("TcpHostName", buffer, size), ErrorCode::NoError);
    EXPECT_EQ(std::string(buffer, 8), std::string("01234\0\0\0", 8));
    EXPECT_EQ(size, 11u);
    const auto call = LastCall();
    // The call record holds the buffer's contents and the size as they were going in.
    EXPECT_EQ(call->args[1].bytes, "abc");
    EXPECT_EQ(call->args[2].bytes, Bytes(5u));

    size = 4;
    // A null buffer is accepted and recorded as null.
    EXPECT_EQ(connection_->GetConnectionParameterStringValue("x", nullptr, size), ErrorCode::NoError);
    EXPECT_TRUE(LastCall()->args[1].null);
}

TEST_F(Simulator, ArraysAreSizedByCountOrByTheirSizingArgument) {
    const double values[] = {1.5, 2.5, 3.5};
    // The count 2 limits the recorded array to the first two of the three values.
    EXPECT_EQ(connection_->SetMultiTableValues(10, 2, values), ErrorCode::NoError);
    EXPECT_EQ(LastCall()->args[2].count, 2u);
    EXPECT_EQ(LastCall()->args[2].bytes, Bytes(1.5) + Bytes(2.5));

    const Range ranges[] = {{0, 2}, {5, 1}};
    double fetched[6] = {};
    std::uint64_t masks[4] = {};
    Simulated::Response changed;
    changed.outputs[2] = Bytes(7.0) + Bytes(8.0);
    changed.outputs[3] = Bytes(std::uint64_t{1}) + Bytes(std::uint64_t{2}) + Bytes(std::uint64_t{3}) +
                         Bytes(std::uint64_t{4});
    Script(219, changed);
    // The ranges size the masks: their second fields, 2 and 1, add up to three masks, so the
    // scripted fourth mask is dropped. fetched is sized by its count of 6, and the values the
    // script does not fill stay zero.
    EXPECT_EQ(connection_->ParamBlockFetchChangedAxisParam(1, ranges, 2, fetched, 6, masks), ErrorCode::NoError);
    EXPECT_EQ(fetched[0], 7.0);
    EXPECT_EQ(fetched[2], 0.0);
    EXPECT_EQ((std::vector<std::uint64_t>(masks, masks + 4)), (std::vector<std::uint64_t>{1, 2, 3, 0}));
    const auto call = LastCall();
    EXPECT_EQ(call->args[1].count, 2u);
    EXPECT_EQ(call->args[1].bytes, Bytes(ranges));
    EXPECT_EQ(call->args[2].count, 6u);
    EXPECT_EQ(call->args[3].count, 3u);  // one mask per axis of the ranges
}

TEST_F(Simulator, InOutVectorsAreReadAndRewritten) {
    // An in-out vector is sent with its current size, 2, and replaced by however many items come
    // back, here three.
    std::vector<std::string_view> names(2);
    Simulated::Response fetched;
    // The third text is a lone non-ASCII byte, kept as it is.
    fetched.outputs[1] = Texts({"one", "two", "\xc3"});
    Script(244, fetched);
    ASSERT_EQ(connection_->ParamBlockFetchAllProgVar(3, names), ErrorCode::NoError);
    EXPECT_EQ(names, (std::vector<std::string_view>{"one", "two", "\xc3"}));
    EXPECT_EQ(LastCall()->args[1].count, 2u);

    std::vector<std::uint64_t> io{5, 6};
    Simulated::Response ioFetch;
    ioFetch.outputs[2] = Bytes(std::uint64_t{9});
    Script(257, ioFetch);
    ASSERT_EQ(connection_->ParamBlockFetchAllIO(3, true, io), ErrorCode::NoError);
    EXPECT_EQ(io, std::vector<std::uint64_t>{9});
    // The vector's values going in are recorded before being replaced by the single scripted
    // value.
    EXPECT_EQ(LastCall()->args[2].bytes, Bytes(std::uint64_t{5}) + Bytes(std::uint64_t{6}));

    const std::vector<std::string_view> params{"DPOS", "MPOS"};
    std::int32_t block = 0;
    ASSERT_EQ(connection_->ParamBlockDefineAxis(params, block), ErrorCode::NoError);
    // A vector of views is recorded as a list of item strings.
    EXPECT_EQ(LastCall()->args[0].items, (std::vector<std::string>{"DPOS", "MPOS"}));
}

TEST_F(Simulator, CallbacksRunOnAWorkerThreadJoinedBeforeReturn) {
    std::vector<std::pair<std::int32_t, std::string>> entries;
    std::set<std::thread::id> threads;
    // Runs on the simulator's worker thread; the throw for "bad" does not stop the later items
    // from being delivered.
    const FileInfoCallback handler = [&](const FileInfo& info, std::string_view name) {
        threads.insert(std::this_thread::get_id());
        entries.emplace_back(info.autorun_process, std::string(name));
        if (name == "bad") throw std::runtime_error("handler failed");
    };
    FileInfo first;
    first.autorun_process = 3;
    Simulated::Response dir;
    dir.on_worker = true;
    // Each item pairs a kind with its arguments: kind 0 goes to the Dir handler, and an empty
    // first argument gives a default FileInfo, whose autorun_process is -1, while kEventItem sends
    // an event instead.
    dir.items = {{0, {Bytes(first), "first"}}, {0, {"", "bad"}}, {0, {"", "last"}}};
    dir.items.push_back({Simulated::kEventItem, {Bytes(EventType::Warning), Bytes(std::uint64_t{42}), "note"}});
    Script(85, dir);
    // Dir returns only after the worker has run every item, so entries and received_ can be read
    // straight away.
    ASSERT_EQ(connection_->Dir(handler), ErrorCode::NoError);
    EXPECT_EQ(entries, (std::vector<std::pair<std::int32_t, std::string>>{{3, "first"}, {-1, "bad"}, {-1, "last"}}));
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
    EXPECT_EQ(received_.size(), 1u);
    const auto call = LastCall();
    EXPECT_EQ(call->args[0].empty, false);
    ASSERT_EQ(call->callbacks.size(), 4u);
    // The text of the handler's exception is recorded on its callback entry.
    EXPECT_EQ(call->callbacks[1].error, "handler failed");
    EXPECT_NE(call->callbacks[0].thread, call->thread);
    EXPECT_FALSE(call->callbacks[3].param.has_value());

    // An empty handler is recorded as empty, and only the event item is delivered.
    ASSERT_EQ(connection_->Dir(FileInfoCallback()), ErrorCode::NoError);
    EXPECT_EQ(LastCall()->args[0].empty, true);
    ASSERT_EQ(LastCall()->callbacks.size(), 1u);  // only the event
    EXPECT_FALSE(LastCall()->callbacks[0].param.has_value());
}

TEST_F(Simulator, CallbacksWithResultsAndArrays) {
    Simulated::Response names;
    names.items = {{0, {"MYFUNC"}}, {0, {"OTHER"}}};
    Script(367, names);
    // The handler's boolean result is recorded for each name.
    ASSERT_EQ(connection_->GetBasicFunctionNames([](std::string_view name) { return name == "MYFUNC"; }),
              ErrorCode::NoError);
    EXPECT_EQ(LastCall()->callbacks[0].result, true);
    EXPECT_EQ(LastCall()->callbacks[1].result, false);

    std::vector<std::pair<BasicDataType, std::string>> params;
    const BasicFunctionInfoCallback info = [&](std::string_view, std::uint32_t number, std::string_view,
                                               BasicDataType, std::uint32_t count, const BasicDataType* types,
                                               const std::string_view* names) {
        EXPECT_EQ(number, 2u);
        for (std::uint32_t i = 0; i < count; ++i) params.emplace_back(types[i], std::string(names[i]));
    };
    Simulated::Response infos;
    // The last two fields give the parameter types as int32 values and their names as texts, two
    // of each, which the handler receives as count and two parallel arrays.
    infos.items = {{0, {"F", Bytes(2u), "lib", Bytes(std::int32_t{1}),
                        Bytes(std::int32_t{1}) + Bytes(std::int32_t{2}), Texts({"a", "b"})}}};
    Script(370, infos);
    ASSERT_EQ(connection_->GetBasicFunctionInfos(info), ErrorCode::NoError);
    EXPECT_EQ(params, (std::vector<std::pair<BasicDataType, std::string>>{
                          {static_cast<BasicDataType>(1), "a"}, {static_cast<BasicDataType>(2), "b"}}));
}

TEST_F(Simulator, BlockedCallWaitsForReleaseOrTimesOut) {
    Simulated::Response blocked;
    // A blocked call waits up to block_timeout_ms for Release; on timeout it returns
    // timeout_result and its record is marked as timed out.
    blocked.block = true;
    blocked.block_timeout_ms = 50;
    blocked.timeout_result = 0x81'0000'0006;
    Script(23, blocked);
    EXPECT_EQ(static_cast<std::uint64_t>(connection_->OpenConnection()), 0x81'0000'0006u);
    EXPECT_TRUE(LastCall()->timed_out);

    blocked.block_timeout_ms = 10'000;
    Script(23, blocked);
    // The second call runs on another thread so this one can wait until it blocks, check that it
    // has not returned within 20 ms, and then release it.
    auto opening = std::async(std::launch::async, [this] { return connection_->OpenConnection(); });
    ASSERT_TRUE(Simulated::WaitBlocked(0, 23, 1, 10'000));
    EXPECT_EQ(opening.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    Simulated::Release(0, 23);
    EXPECT_EQ(opening.get(), ErrorCode::NoError);
    // Both calls were counted, including the one that timed out.
    EXPECT_EQ(Simulated::CallCount(0, 23), 2u);
}

TEST_F(Simulator, FactoryScriptsAndKeptEventCallback) {
    Simulated::FactoryScript failing;
    // FailWithObject makes the factory return the scripted error yet still hand out a connection,
    // which must be released; its scripted event reaches events_, as the count below shows.
    failing.mode = Simulated::FactoryMode::FailWithObject;
    failing.result = 0x81'0000'0012;
    failing.events = {{Simulated::kEventItem, {Bytes(EventType::Error), Bytes(std::uint64_t{0x81'0000'0012}), "old"}}};
    Simulated::ScriptFactory(failing);
    IConnection* second = nullptr;
    EXPECT_EQ(static_cast<std::uint64_t>(Simulated::CreateConnection("m", 4, nullptr, &events_, &second)),
              0x81'0000'0012u);
    ASSERT_NE(second, nullptr);
    second->Release();
    EXPECT_EQ(received_.size(), 1u);

    // NoObject returns success but leaves the out pointer null.
    Simulated::ScriptFactory({Simulated::FactoryMode::NoObject, 0, {}});
    IConnection* none = nullptr;
    EXPECT_EQ(Simulated::CreateConnection("m", 1, &kVersionRecord, nullptr, &none), ErrorCode::NoError);
    EXPECT_EQ(none, nullptr);

    {
        Simulated::State& state = Simulated::TheState();
        std::lock_guard lock(state.mutex);
        // Each CreateConnection is recorded: index 1 is the failing call with type 4 and no
        // version record, and index 2 is the one with a null event callback.
        ASSERT_EQ(state.factory_calls.size(), 3u);  // with the one of SetUp
        EXPECT_EQ(state.factory_calls[1].type, 4u);
        EXPECT_FALSE(state.factory_calls[1].version.has_value());
        EXPECT_EQ(state.factory_calls[1].events.size(), 1u);
        EXPECT_EQ(state.factory_calls[2].context, "null");
        EXPECT_EQ(state.factory_calls[2].connection, 0u);
        EXPECT_EQ(state.factory_calls[2].version_text, "1.3.0-rc1+78dad562");
        EXPECT_EQ(state.factory_calls[2].version->substr(0, 8), Bytes(kApiVersion));
    }

    // The kept copy of the first connection, which outlives the caller's.
    EXPECT_EQ(Simulated::FireEvent(0, 1, 5, "later", true), Simulated::FireResult::NoCallback);  // released
    // Finds the simulator's id for the fixture's connection by matching its address under the
    // lock.
    const auto first = [this] {
        Simulated::State& state = Simulated::TheState();
        std::lock_guard lock(state.mutex);
        return (*std::find_if(state.connections.begin(), state.connections.end(),
                              [this](const auto* c) { return c->address == connection_; }))->id;
    }();
    // Clearing the fixture's member does not stop delivery, because the simulator holds its own
    // copy of the callback, which still captures this and still appends to received_.
    events_ = nullptr;
    EXPECT_EQ(Simulated::FireEvent(first, 2, 5, "later", true), Simulated::FireResult::Delivered);
    // A throwing callback is caught and reported as Threw, and nothing is appended.
    EXPECT_EQ(Simulated::FireEvent(first, 0, 6, "raise", false), Simulated::FireResult::Threw);
    ASSERT_EQ(received_.size(), 2u);
    EXPECT_EQ(received_[1], std::make_tuple(EventType::Message, std::uint64_t{5}, std::string("later")));
}
