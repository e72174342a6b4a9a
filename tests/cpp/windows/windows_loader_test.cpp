// Loading connection-module DLLs with LoadLibraryA: the simulated controller's
// module file copied under the TCP module's name, and a DLL without
// kyx_factory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "platform/platform.hpp"
#include "shared/connection_loader.hpp"
#include "state.hpp"
#include "system_text.hpp"

using namespace Velto::PelluxApi;
using Shared::ConnectionType;
using Shared::ErrorCode;

namespace {

// The file name the loader joins onto the directory for ConnectionType::TCP. Tests copy other DLLs
// under this name to control what gets loaded.
constexpr const char* kTcpModule = "Velto_PelluxApi_TCP.dll";

using Report = std::tuple<Shared::EventType, std::uint64_t, std::string>;

// Each test gets its own temporary directory named after the process id, so separate test
// processes do not share module files. Event reports from the loader are collected in reports_.
class WindowsLoader : public testing::Test {
protected:
    void SetUp() override {
        Simulated::Reset();
        directory_ = std::filesystem::temp_directory_path() / ("velto-loader-" + std::to_string(GetCurrentProcessId()));
        // Clears whatever an earlier run with the same process id left behind before the directory
        // is recreated.
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

    void PlaceModule(const char* file) const {
        std::filesystem::copy_file(file, directory_ / kTcpModule, std::filesystem::copy_options::overwrite_existing);
    }
    std::string Directory() const { return directory_.string(); }
    std::string ModulePath() const { return (directory_ / kTcpModule).string(); }
    // GetModuleHandleA finds the DLL only while it is loaded in this process, so this detects
    // whether a release unloaded it.
    bool ModuleLoaded() const { return GetModuleHandleA(ModulePath().c_str()) != nullptr; }

    ErrorCode Load(const std::string& directory, Shared::IConnection** connection) {
        return Shared::LoadConnectionModule(ConnectionType::TCP, &callback_, connection, directory);
    }

    // Copies the module event list while holding the state's mutex, so tests compare a stable
    // snapshot.
    static std::vector<std::pair<std::string, bool>> ModuleEvents() {
        Simulated::State& state = Simulated::TheState();
        std::lock_guard lock(state.mutex);
        return state.modules;
    }

    std::filesystem::path directory_;
    std::vector<Report> reports_;
    // Records each report as a (type, code, text) tuple so tests can compare whole sequences.
    Shared::EventCallback callback_ = [this](Shared::EventType type, std::uint64_t code, std::string_view text) {
        reports_.emplace_back(type, code, std::string(text));
    };
};

}  // namespace

// A backslash is added unless the directory already ends in one; a forward slash does not count.
// An empty directory yields the bare file name.
TEST(WindowsConnectionModulePath, JoinsWithBackslash) {
    const struct {
        const char* directory;
        const char* path;
    } cases[] = {
        {"C:\\Velto\\modules", "C:\\Velto\\modules\\Velto_PelluxApi_TCP.dll"},
        {"C:\\Velto\\modules\\", "C:\\Velto\\modules\\Velto_PelluxApi_TCP.dll"},
        {"C:/Velto/modules/", "C:/Velto/modules/\\Velto_PelluxApi_TCP.dll"},  // only a backslash ends a directory
        {"C:\\Caf\xc3\xa9", "C:\\Caf\xc3\xa9\\Velto_PelluxApi_TCP.dll"},      // UTF-8 bytes pass unchanged
        {"", "Velto_PelluxApi_TCP.dll"},
    };
    for (const auto& c : cases) EXPECT_EQ(Shared::ConnectionModulePath(ConnectionType::TCP, c.directory), c.path);
    EXPECT_EQ(Shared::ConnectionModulePath(ConnectionType::CORVANA, "D:\\x"), "D:\\x\\Velto_PelluxApi_Corvana.dll");
}

TEST_F(WindowsLoader, LoadsFromADirectoryWithOrWithoutBackslashAndUnloadsAfterRelease) {
    PlaceModule(VELTO_SIMULATED_MODULE);
    for (const std::string& directory : {Directory(), Directory() + "\\"}) {
        // Only events after this count are compared, so the first pass's events do not affect the
        // second.
        const std::size_t module_events = ModuleEvents().size();
        Shared::IConnection* connection = nullptr;
        ASSERT_EQ(Load(directory, &connection), ErrorCode::NoError) << directory;
        ASSERT_NE(connection, nullptr);
        EXPECT_TRUE(ModuleLoaded());
        {
            Simulated::State& state = Simulated::TheState();
            std::lock_guard lock(state.mutex);
            ASSERT_FALSE(state.factory_calls.empty());
            EXPECT_EQ(state.factory_calls.back().module, kTcpModule);
            EXPECT_EQ(state.factory_calls.back().type, 1u);
            EXPECT_EQ(state.factory_calls.back().context, "set");
        }

        // Release sets the pointer to null and, as the last connection, unloads the DLL.
        EXPECT_EQ(Shared::ReleaseConnectionModule(&connection), ErrorCode::NoError);
        EXPECT_EQ(connection, nullptr);
        EXPECT_FALSE(ModuleLoaded());
        const auto events = ModuleEvents();
        EXPECT_EQ(std::vector(events.begin() + module_events, events.end()),
                  (std::vector<std::pair<std::string, bool>>{{kTcpModule, true}, {kTcpModule, false}}));
    }
    EXPECT_TRUE(reports_.empty());
}

TEST_F(WindowsLoader, EmptyDirectoryLetsWindowsSearchTheCurrentDirectory) {
    PlaceModule(VELTO_SIMULATED_MODULE);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
    Shared::IConnection* connection = nullptr;
    const ErrorCode result = Load("", &connection);
    // The previous directory is restored before any ASSERT can return, so a failure does not leave
    // the process inside the directory TearDown deletes.
    std::filesystem::current_path(previous);
    ASSERT_EQ(result, ErrorCode::NoError);
    EXPECT_TRUE(ModuleLoaded());
    EXPECT_EQ(Shared::ReleaseConnectionModule(&connection), ErrorCode::NoError);
    EXPECT_FALSE(ModuleLoaded());
}

TEST_F(WindowsLoader, LoadsFromADirectoryNamedOutsideAscii) {
    // The directory's name in UTF-8, as Python hands it over.
    const std::filesystem::path named = directory_ / u8"Caf\u00e9 \u0416";
    std::filesystem::create_directory(named);
    std::filesystem::copy_file(VELTO_SIMULATED_MODULE, named / kTcpModule);
    const std::u8string utf8 = named.u8string();
    Shared::IConnection* connection = nullptr;
    // The UTF-8 bytes are passed unchanged in a std::string, and the load must succeed without any
    // report.
    ASSERT_EQ(Load(std::string(utf8.begin(), utf8.end()), &connection), ErrorCode::NoError);
    EXPECT_TRUE(reports_.empty());
    EXPECT_EQ(Shared::ReleaseConnectionModule(&connection), ErrorCode::NoError);
}

TEST_F(WindowsLoader, TwoConnectionsHoldTheModuleUntilBothAreReleased) {
    PlaceModule(VELTO_SIMULATED_MODULE);
    Shared::IConnection* first = nullptr;
    Shared::IConnection* second = nullptr;
    ASSERT_EQ(Load(Directory(), &first), ErrorCode::NoError);
    ASSERT_EQ(Load(Directory(), &second), ErrorCode::NoError);
    EXPECT_EQ(Shared::ReleaseConnectionModule(&first), ErrorCode::NoError);
    EXPECT_TRUE(ModuleLoaded());
    // The remaining connection can still be called after the other is released, because the module
    // stays loaded while either one exists.
    EXPECT_FALSE(second->IsConnected());
    EXPECT_EQ(Shared::ReleaseConnectionModule(&second), ErrorCode::NoError);
    EXPECT_FALSE(ModuleLoaded());
}

TEST_F(WindowsLoader, MissingFileReportsTheSystemsTextOfError126) {
    Shared::IConnection* connection = nullptr;
    // No file was placed, so loading fails, the platform's last error is 126, and the report
    // carries the system's text for that number.
    EXPECT_EQ(Load(Directory(), &connection), ErrorCode::ConnectionModule);
    EXPECT_EQ(connection, nullptr);
    EXPECT_EQ(Platform::LastError().number, 126u);
    const std::string text = SystemTextThroughAnsiCall(126);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(reports_, std::vector<Report>{Report(Shared::EventType::Error, 0x81'0000'0003ull, text)});
}

TEST_F(WindowsLoader, ModuleWithoutFactoryGivesSystemError127AndIsUnloaded) {
    PlaceModule(VELTO_NO_FACTORY_MODULE);
    Shared::IConnection* connection = nullptr;
    // The DLL lacks the factory export. The same value comes back as the ErrorCode and as the
    // report's code, the report text is empty, and the module is unloaded again.
    EXPECT_EQ(Load(Directory(), &connection), static_cast<ErrorCode>(0x2'0000'007Full));
    EXPECT_EQ(connection, nullptr);
    EXPECT_FALSE(ModuleLoaded());
    EXPECT_EQ(reports_, std::vector<Report>{Report(Shared::EventType::Error, 0x2'0000'007Full, "")});
}
