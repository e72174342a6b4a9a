/*
 * Tests the helpers that find, load and release a connection module. File names come from the
 * connection type plus the platform's library suffix and are joined onto a directory; a registry
 * keeps, per connection pointer, the modules registered for it in order. Loading refuses a
 * connection pointer that is already set, reports failures through the optional event callback and
 * leaves the caller's pointer null on failure. The fixture tests copy the simulated module under
 * the TCP module's name into a fresh directory and check cleanup after a failed factory, after
 * release, and for a module that cannot be resolved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/platform.hpp"
#include "shared/connection_loader.hpp"
#include "simulator.hpp"
#include "state.hpp"

using namespace Velto::PelluxApi;
using Shared::ConnectionType;
using Shared::ErrorCode;

namespace {

// Appends the platform's shared-library suffix, so the expected names hold on every platform.
std::string Suffixed(const char* name) { return std::string(name) + Platform::SharedLibrarySuffix(); }

}  // namespace

TEST(ConnectionLoader, FileNamesByType) {
    EXPECT_EQ(Shared::ConnectionModuleFileName(ConnectionType::TCP), Suffixed("Velto_PelluxApi_TCP"));
    EXPECT_EQ(Shared::ConnectionModuleFileName(ConnectionType::HUBRIX), Suffixed("Velto_PelluxApi_HUBRIX"));
    EXPECT_EQ(Shared::ConnectionModuleFileName(ConnectionType::CORVANA), Suffixed("Velto_PelluxApi_Corvana"));
    EXPECT_EQ(Shared::ConnectionModuleFileName(ConnectionType::Unknown), Suffixed("Velto_PelluxApi_UNKNOWN"));
    // An enum value without a name of its own falls back to the UNKNOWN file name, as
    // ConnectionType::Unknown does.
    EXPECT_EQ(Shared::ConnectionModuleFileName(static_cast<ConnectionType>(3)), Suffixed("Velto_PelluxApi_UNKNOWN"));
}

TEST(ConnectionLoader, PathsWithAndWithoutTrailingSeparator) {
    const std::string separator(1, Platform::PathSeparator());
    const std::string expected = "dir" + separator + "sub" + separator + Suffixed("Velto_PelluxApi_TCP");
    // A separator is added between directory and name only when the directory does not already end
    // in one; an empty directory gives the bare file name.
    EXPECT_EQ(Shared::ConnectionModulePath(ConnectionType::TCP, "dir" + separator + "sub"), expected);
    EXPECT_EQ(Shared::ConnectionModulePath(ConnectionType::TCP, "dir" + separator + "sub" + separator), expected);
    EXPECT_EQ(Shared::ConnectionModulePath(ConnectionType::TCP, ""), Suffixed("Velto_PelluxApi_TCP"));
}

TEST(ConnectionLoader, RegistryGivesBackModulesInInsertionOrder) {
    // These pointers serve only as registry keys here and are never used as objects.
    auto* const connection = reinterpret_cast<Shared::IConnection*>(0x1000);
    auto* const other = reinterpret_cast<Shared::IConnection*>(0x2000);
    int first = 0, second = 0, third = 0;
    Shared::RegisterConnectionModule(connection, &first);
    Shared::RegisterConnectionModule(other, &second);
    Shared::RegisterConnectionModule(connection, &third);
    // Modules registered for one connection come back oldest first, one per call, then nullptr;
    // another connection's entries are untouched by this.
    EXPECT_EQ(Shared::UnregisterConnectionModule(connection), &first);
    EXPECT_EQ(Shared::UnregisterConnectionModule(connection), &third);
    EXPECT_EQ(Shared::UnregisterConnectionModule(connection), nullptr);
    EXPECT_EQ(Shared::UnregisterConnectionModule(other), &second);
}

TEST(ConnectionLoader, RefusesAConnectionThatIsAlreadySet) {
    std::vector<std::tuple<Shared::EventType, std::uint64_t, std::string>> reports;
    const Shared::EventCallback callback = [&](Shared::EventType type, std::uint64_t code, std::string_view text) {
        reports.emplace_back(type, code, std::string(text));
    };
    auto* const existing = reinterpret_cast<Shared::IConnection*>(0x1000);
    Shared::IConnection* connection = existing;
    // A non-null *connection is refused with InvalidContext before the missing directory matters,
    // and the pointer keeps its value.
    EXPECT_EQ(Shared::LoadConnectionModule(ConnectionType::TCP, &callback, &connection, "/nonexistent"),
              ErrorCode::InvalidContext);
    EXPECT_EQ(connection, existing);
    ASSERT_EQ(reports.size(), 1u);
    // Exactly one Error event, carrying this code and an empty text.
    EXPECT_EQ(reports[0], std::make_tuple(Shared::EventType::Error, 0x81'0000'0004ull, std::string()));

    // Without a callback nothing is reported, and a failed load leaves no object.
    connection = nullptr;
    // Here the load itself fails on the missing directory.
    EXPECT_EQ(Shared::LoadConnectionModule(ConnectionType::TCP, nullptr, &connection, "/nonexistent"),
              ErrorCode::ConnectionModule);
    EXPECT_EQ(connection, nullptr);
}

TEST(ConnectionLoader, ReleasingNothingCallsNothing) {
    Shared::IConnection* connection = nullptr;
    // A null *connection is refused with InvalidContext, so a second release after the pointer was
    // cleared is refused the same way.
    EXPECT_EQ(Shared::ReleaseConnectionModule(&connection), ErrorCode::InvalidContext);
}

namespace {

// A directory with the simulated controller's module file copied under the
// TCP module's name, so that the loader finds it as it would find the maker's.
class LoaderWithSimulatedModule : public testing::Test {
protected:
    void SetUp() override {
        Simulated::Reset();
        // A random suffix keeps concurrent or leftover runs from sharing a directory; copy_file
        // throws if the target already exists.
        directory_ = std::filesystem::temp_directory_path() /
                     ("velto_loader_test_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(directory_);
        std::filesystem::copy_file(VELTO_SIMULATED_MODULE, directory_ / module_name_);
    }
    // remove_all also deletes the copied module file.
    void TearDown() override { std::filesystem::remove_all(directory_); }

    // The last load (true) or unload (false) of the module file.
    std::pair<std::string, bool> LastModuleEvent() const {
        Simulated::State& state = Simulated::TheState();
        std::lock_guard lock(state.mutex);
        // An empty pair when no module event has been recorded.
        return state.modules.empty() ? std::pair<std::string, bool>() : state.modules.back();
    }

    std::filesystem::path directory_;
    const std::string module_name_ = Suffixed("Velto_PelluxApi_TCP");
};

}  // namespace

TEST_F(LoaderWithSimulatedModule, LeftOverObjectOfAFailedFactoryIsDroppedEvenWhenItsReleaseThrows) {
    // The factory fails with this code yet still hands out an object, which the loader then has to
    // release on its own.
    Simulated::ScriptFactory({Simulated::FactoryMode::FailWithObject, 0x81'0000'0012, {}});
    Simulated::Response throwing;
    throwing.throws = true;
    // Release is the last slot of IConnection; scripting it to throw checks that the loader
    // survives the throw.
    Simulated::Script(Simulated::kConnectionInterface, Shared::IConnection::kSlotCount - 1, throwing, false);

    Shared::IConnection* connection = nullptr;
    EXPECT_EQ(Shared::LoadConnectionModule(ConnectionType::TCP, nullptr, &connection, directory_.string()),
              ErrorCode::VersionMismatch);
    EXPECT_EQ(connection, nullptr);
    // Release was called exactly once, the caller's pointer stayed null, and the module was
    // unloaded afterwards.
    EXPECT_EQ(Simulated::CallCount(Simulated::kConnectionInterface, Shared::IConnection::kSlotCount - 1), 1u);
    EXPECT_EQ(LastModuleEvent(), std::make_pair(module_name_, false));
}

TEST_F(LoaderWithSimulatedModule, ReleaseLeavesTheCallersPointerNull) {
    Shared::IConnection* connection = nullptr;
    ASSERT_EQ(Shared::LoadConnectionModule(ConnectionType::TCP, nullptr, &connection, directory_.string()),
              ErrorCode::NoError);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(Shared::ReleaseConnectionModule(&connection), ErrorCode::NoError);
    // ReleaseConnectionModule clears the caller's pointer and then unloads the module.
    ASSERT_EQ(connection, nullptr);
    EXPECT_EQ(LastModuleEvent(), std::make_pair(module_name_, false));
    // With the pointer now null, a second release is refused.
    EXPECT_EQ(Shared::ReleaseConnectionModule(&connection), ErrorCode::InvalidContext);
}

TEST_F(LoaderWithSimulatedModule, ModuleWithAnUnresolvedReferenceFailsWhenLoaded) {
#ifndef VELTO_UNRESOLVED_MODULE
    // Skipped wherever no such module was built.
    GTEST_SKIP() << "only an ELF linker makes a module with an unresolved reference";
#else
    // Refused at creation with the loader's text, not left to fail at the
    // first call that needs the missing function.
    std::filesystem::copy_file(VELTO_UNRESOLVED_MODULE, directory_ / module_name_,
                               std::filesystem::copy_options::overwrite_existing);
    // The copy overwrites the simulated module that SetUp already placed under the same name.
    std::vector<std::tuple<Shared::EventType, std::uint64_t, std::string>> reports;
    const Shared::EventCallback callback = [&](Shared::EventType type, std::uint64_t code, std::string_view text) {
        reports.emplace_back(type, code, std::string(text));
    };
    // None of the module's code may run: neither its load nor a factory call
    // is recorded.
    Simulated::State& state = Simulated::TheState();
    const auto recorded = [&state] {
        std::lock_guard lock(state.mutex);
        return std::make_pair(state.modules.size(), state.factory_calls.size());
    };
    // Counts of module loads and factory calls recorded so far, compared after the failed load.
    const auto before = recorded();

    Shared::IConnection* connection = nullptr;
    EXPECT_EQ(Shared::LoadConnectionModule(ConnectionType::TCP, &callback, &connection, directory_.string()),
              ErrorCode::ConnectionModule);
    EXPECT_EQ(connection, nullptr);
    ASSERT_EQ(reports.size(), 1u);
    const auto& [type, code, text] = reports[0];
    EXPECT_EQ(type, Shared::EventType::Error);
    // The single report names the unresolved symbol in its text.
    EXPECT_EQ(code, 0x81'0000'0003ull);
    EXPECT_NE(text.find("velto_function_defined_nowhere"), std::string::npos) << text;
    EXPECT_EQ(recorded(), before);
#endif
}
