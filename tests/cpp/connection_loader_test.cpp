#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/platform.hpp"
#include "shared/connection_loader.hpp"

using namespace Velto::PelluxApi;
using Shared::ConnectionType;
using Shared::ErrorCode;

namespace {

std::string Suffixed(const char* name) { return std::string(name) + Platform::SharedLibrarySuffix(); }

}  // namespace

TEST(ConnectionLoader, FileNamesByType) {
    EXPECT_EQ(Shared::ConnectionModuleFileName(ConnectionType::TCP), Suffixed("Velto_PelluxApi_TCP"));
    EXPECT_EQ(Shared::ConnectionModuleFileName(ConnectionType::HUBRIX), Suffixed("Velto_PelluxApi_HUBRIX"));
    EXPECT_EQ(Shared::ConnectionModuleFileName(ConnectionType::CORVANA), Suffixed("Velto_PelluxApi_Corvana"));
    EXPECT_EQ(Shared::ConnectionModuleFileName(ConnectionType::Unknown), Suffixed("Velto_PelluxApi_UNKNOWN"));
    EXPECT_EQ(Shared::ConnectionModuleFileName(static_cast<ConnectionType>(3)), Suffixed("Velto_PelluxApi_UNKNOWN"));
}

TEST(ConnectionLoader, PathsWithAndWithoutTrailingSeparator) {
    const std::string separator(1, Platform::PathSeparator());
    const std::string expected = "dir" + separator + "sub" + separator + Suffixed("Velto_PelluxApi_TCP");
    EXPECT_EQ(Shared::ConnectionModulePath(ConnectionType::TCP, "dir" + separator + "sub"), expected);
    EXPECT_EQ(Shared::ConnectionModulePath(ConnectionType::TCP, "dir" + separator + "sub" + separator), expected);
    EXPECT_EQ(Shared::ConnectionModulePath(ConnectionType::TCP, ""), Suffixed("Velto_PelluxApi_TCP"));
}

TEST(ConnectionLoader, RegistryGivesBackModulesInInsertionOrder) {
    auto* const connection = reinterpret_cast<Shared::IConnection*>(0x1000);
    auto* const other = reinterpret_cast<Shared::IConnection*>(0x2000);
    int first = 0, second = 0, third = 0;
    Shared::RegisterConnectionModule(connection, &first);
    Shared::RegisterConnectionModule(other, &second);
    Shared::RegisterConnectionModule(connection, &third);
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
    EXPECT_EQ(Shared::LoadConnectionModule(ConnectionType::TCP, &callback, &connection, "/nonexistent"),
              ErrorCode::InvalidContext);
    EXPECT_EQ(connection, existing);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_tuple(Shared::EventType::Error, 0x81'0000'0004ull, std::string()));

    // Without a callback nothing is reported, and a failed load leaves no object.
    connection = nullptr;
    EXPECT_EQ(Shared::LoadConnectionModule(ConnectionType::TCP, nullptr, &connection, "/nonexistent"),
              ErrorCode::ConnectionModule);
    EXPECT_EQ(connection, nullptr);
}

TEST(ConnectionLoader, ReleasingNothingCallsNothing) {
    Shared::IConnection* connection = nullptr;
    EXPECT_EQ(Shared::ReleaseConnectionModule(&connection), ErrorCode::InvalidContext);
}
