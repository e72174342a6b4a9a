/*
 * Checks the binary layout of the connection interfaces and of the simulated module's object. Each
 * row of contract_operations.inc names an interface, a declared slot and a member with its exact
 * pointer type, and becomes one entry of kDeclaredOperations, whose real table slot is read back
 * from the member pointer under the Itanium ABI. The tests compare declared and real slots, pin
 * slot counts, a few landmark slots and the version record, then load the simulated module and
 * call operations straight through raw table entries, checking what the simulator recorded.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/platform.hpp"
#include "shared/connection_module.hpp"
#include "simulator.hpp"
#include "state.hpp"

using namespace Velto::PelluxApi;
using namespace Velto::PelluxApi::Shared;

namespace {

// Itanium C++ ABI: a pointer to a virtual member function holds 1 plus the
// byte offset of its entry in the table.
template <class MemberPointer>
std::ptrdiff_t TableSlotOf(MemberPointer member) {
    // Itanium member function pointers are two words, a pointer-or-offset and a this adjustment;
    // the check refuses to build where that layout does not hold.
    static_assert(sizeof(MemberPointer) == 2 * sizeof(std::uintptr_t));
    std::uintptr_t words[2];
    std::memcpy(words, &member, sizeof words);
    // A non-virtual member holds a function address, which is even, so the low bit tells the two
    // apart.
    if ((words[0] & 1) == 0) return -1;  // not virtual
    // Example with 8-byte pointers: slot 2 is stored as 1 + 16 = 17, and (17 - 1) / 8 gives 2
    // back.
    return static_cast<std::ptrdiff_t>((words[0] - 1) / sizeof(void*));
}

// Plain text pointers: with std::string members the initialiser of the
// 889-row table below took the compiler over ten seconds.
struct DeclaredOperation {
    const char* interface;
    std::ptrdiff_t slot;
    const char* member;
    std::ptrdiff_t tableSlot;
};

// Filled during static initialisation: each OPERATION row expands to one entry, and the
// static_cast to the declared pointer type (the variadic part, which may hold commas) picks the
// exact overload, so a row whose type matches no member does not compile.
const DeclaredOperation kDeclaredOperations[] = {
#define OPERATION(Interface, slot, member, ...) \
    {#Interface, slot, #member, TableSlotOf(static_cast<__VA_ARGS__>(&Interface::member))},
#include "contract_operations.inc"
#undef OPERATION
};

// Entry `slot` of the table that `part` of an object points at.
template <class Function>
Function TableEntry(const void* part, std::size_t slot) {
    // The first word of each interface part is its table pointer; this reads that word and then
    // entry `slot` of the table.
    const auto* const* table = *static_cast<const void* const* const*>(part);
    // Calling the result with the part as first argument takes the place of a virtual call, since
    // under this ABI the object pointer is passed as the first argument.
    return reinterpret_cast<Function>(const_cast<void*>(table[slot]));
}

std::ptrdiff_t OffsetIn(const IConnection* object, const void* part) {
    return static_cast<const char*>(part) - reinterpret_cast<const char*>(object);
}

// Loads the simulated module afresh for each test and creates one connection through its exported
// factory, as a client would.
class SimulatedObject : public testing::Test {
protected:
    void SetUp() override {
        // Reset before the module is loaded, so nothing scripted or recorded by an earlier test
        // carries over.
        Simulated::Reset();
        library_ = Platform::LoadSharedLibrary(VELTO_SIMULATED_MODULE);
        ASSERT_NE(library_, nullptr);
        const auto factory = reinterpret_cast<KyxFactory>(Platform::FindSymbol(library_, kKyxFactoryName));
        ASSERT_NE(factory, nullptr);
        // The factory fills connection_ only on NoError; a failed ASSERT here ends SetUp and gtest
        // then skips the test body.
        ASSERT_EQ(factory(1, &kVersionRecord, &events_, &connection_), ErrorCode::NoError);
        ASSERT_NE(connection_, nullptr);
    }
    void TearDown() override {
        // The object is released before the library is unloaded, because its Release code lives
        // inside the module.
        if (connection_ != nullptr) connection_->Release();
        if (library_ != nullptr) Platform::UnloadSharedLibrary(library_);
    }

    Platform::LibraryHandle library_ = nullptr;
    EventCallback events_;
    IConnection* connection_ = nullptr;
};

}  // namespace

TEST(ConnectionInterface, EveryOperationSitsInItsSlot) {
    const std::map<std::string, std::size_t> slotCounts = {
        {"IConnection", IConnection::kSlotCount},
        {"IAxisParameters", IAxisParameters::kSlotCount},
        {"ISystemParameters", ISystemParameters::kSlotCount},
        {"IProcessParameters", IProcessParameters::kSlotCount},
        {"ISlotParameters", ISlotParameters::kSlotCount},
    };
    std::map<std::string, std::size_t> seen;
    for (const DeclaredOperation& operation : kDeclaredOperations) {
        EXPECT_EQ(operation.tableSlot, operation.slot) << operation.interface << "::" << operation.member;
        // seen[...]++ demands that each interface's rows come in slot order 0, 1, 2 and so on,
        // without gaps or repeats.
        EXPECT_EQ(static_cast<std::size_t>(operation.slot), seen[operation.interface]++) << operation.member;
    }
    // Row counts must equal kSlotCount, and the next check pins those counts, so a slot added to
    // or dropped from either side fails here.
    EXPECT_EQ(seen, slotCounts);
    EXPECT_EQ((std::map<std::string, std::size_t>{{"IConnection", 376}, {"IAxisParameters", 359},
                                                   {"ISystemParameters", 138}, {"IProcessParameters", 11},
                                                   {"ISlotParameters", 5}}),
              slotCounts);
}

TEST(ConnectionInterface, LandmarkSlots) {
    // Spot checks spread over each table; Release in slot 375 is the last of IConnection's 376
    // slots.
    EXPECT_EQ(TableSlotOf(&IConnection::SetTcpPort), 2);
    EXPECT_EQ(TableSlotOf(&IConnection::IsConnected), 18);
    EXPECT_EQ(TableSlotOf(&IConnection::CloseConnection), 24);
    EXPECT_EQ(TableSlotOf(&IConnection::GetFrameGroup), 120);
    EXPECT_EQ(TableSlotOf(&IConnection::Ethercat_CoRead_IntValue), 159);
    EXPECT_EQ(TableSlotOf(&IConnection::GetSlotParameterUInt32Value), 319);
    EXPECT_EQ(TableSlotOf(&IConnection::EnumErrors), 341);
    EXPECT_EQ(TableSlotOf(&IConnection::Release), 375);
    EXPECT_EQ(TableSlotOf(&IAxisParameters::GetAxisParameter_ATYPE), 5);
    EXPECT_EQ(TableSlotOf(&IAxisParameters::GetAxisParameter_AXIS_ENABLE_OVERRIDE), 299);
    EXPECT_EQ(TableSlotOf(&IAxisParameters::GetAxisParameter_ROBOT_FE_RANGE), 357);
    EXPECT_EQ(TableSlotOf(&ISystemParameters::GetSystemParameter_MOTION_ERROR), 93);
    EXPECT_EQ(TableSlotOf(&IProcessParameters::GetProcessParameter_TICKS), 9);
    EXPECT_EQ(TableSlotOf(&ISlotParameters::GetSlotParameter_COMMSTYPE), 1);
}

TEST(ConnectionModule, VersionRecordCarriesTheApiVersion) {
    EXPECT_EQ(kVersionRecord.major, 1);
    EXPECT_EQ(kVersionRecord.minor, 3);
    EXPECT_EQ(kVersionRecord.patch, 0);
    EXPECT_EQ(kVersionRecord.build, 1397);
    EXPECT_EQ(kVersionRecord.text_length, 18u);
    EXPECT_STREQ(kVersionRecord.text, "1.3.0-rc1+78dad562");
}

// Each interface part sits 8 bytes after the previous one, and a size of 48 bytes leaves the
// object no room for data members.
TEST_F(SimulatedObject, ObjectBeginsWithSixTablePointers) {
    EXPECT_EQ(OffsetIn(connection_, connection_), 0);
    EXPECT_EQ(OffsetIn(connection_, static_cast<IReservedInterface*>(static_cast<ConnectionObject*>(connection_))),
              1 * 8);
    EXPECT_EQ(OffsetIn(connection_, &ParameterInterface<IAxisParameters>(*connection_)), 2 * 8);
    EXPECT_EQ(OffsetIn(connection_, &ParameterInterface<ISystemParameters>(*connection_)), 3 * 8);
    EXPECT_EQ(OffsetIn(connection_, &ParameterInterface<IProcessParameters>(*connection_)), 4 * 8);
    EXPECT_EQ(OffsetIn(connection_, &ParameterInterface<ISlotParameters>(*connection_)), 5 * 8);
    EXPECT_EQ(sizeof(ConnectionObject), 6 * 8);
}

TEST_F(SimulatedObject, TableEntriesReachTheirOperations) {
    Simulated::Response port;
    port.outputs[0] = Simulated::Bytes<std::uint16_t>(8080);
    // Slot 3 of interface 0 is GetTcpPort, as the name of the first recorded call confirms; the
    // scripted output is the value the getter writes back.
    Simulated::Script(0, 3, port, false);
    std::uint16_t value = 0;
    const auto getTcpPort = TableEntry<ErrorCode (*)(IConnection*, std::uint16_t&)>(connection_, 3);
    EXPECT_EQ(getTcpPort(connection_, value), ErrorCode::NoError);
    EXPECT_EQ(value, 8080);

    IAxisParameters* axis = &ParameterInterface<IAxisParameters>(*connection_);
    // Slot 358 follows GetAxisParameter_ROBOT_FE_RANGE in 357 and is recorded as its setter, on
    // interface 2.
    const auto setRobotFeRange = TableEntry<ErrorCode (*)(IAxisParameters*, std::int32_t, double)>(axis, 358);
    EXPECT_EQ(setRobotFeRange(axis, 4, 2.5), ErrorCode::NoError);

    ISlotParameters* slot = &ParameterInterface<ISlotParameters>(*connection_);
    Simulated::Response failing;
    // The raw result scripted here comes back to the caller converted to BadArgument, while the
    // simulator records it unconverted.
    failing.result = 0x1'0000'000C;
    Simulated::Script(5, 4, failing, false);
    std::uint32_t version = 0;
    const auto getUnitSwVersion = TableEntry<ErrorCode (*)(ISlotParameters*, std::int32_t, std::uint32_t&)>(slot, 4);
    EXPECT_EQ(getUnitSwVersion(slot, 1, version), ErrorCode::BadArgument);

    Simulated::State& state = Simulated::TheState();
    // The simulator's state is shared with the module's code, so it is read under its mutex.
    std::lock_guard lock(state.mutex);
    ASSERT_EQ(state.calls.size(), 3u);
    EXPECT_EQ(state.calls[0]->name, "GetTcpPort");
    EXPECT_EQ(state.calls[1]->name, "SetAxisParameter_ROBOT_FE_RANGE");
    EXPECT_EQ(state.calls[1]->interface, 2u);
    EXPECT_EQ(state.calls[1]->args[0].bytes, Simulated::Bytes<std::int32_t>(4));
    EXPECT_EQ(state.calls[1]->args[1].bytes, Simulated::Bytes(2.5));
    EXPECT_EQ(state.calls[2]->name, "GetSlotParameter_UNIT_SW_VERSION");
    EXPECT_EQ(state.calls[2]->result, 0x1'0000'000Cu);
}
