/*
 * Loads a connection module for a connection type, asks its exported factory for a connection
 * object, and later closes, releases and unloads that object together with its module. A
 * process-wide registry guarded by a mutex maps each object to the library handle it came from, so
 * release can find the module to unload. PendingModule guards a load in progress: every early
 * return undoes it, and only a successful factory call keeps it.
 */
#include "shared/connection_loader.hpp"

#include <mutex>
#include <vector>

#include "shared/error_codes.hpp"

namespace Velto::PelluxApi::Shared {

namespace {

struct RegistryEntry {
    IConnection* connection;
    Platform::LibraryHandle module;
};

class ConnectionModuleRegistry {
public:
    ConnectionModuleRegistry() { entries_.reserve(16); }

    void Add(IConnection* connection, Platform::LibraryHandle module) {
        std::lock_guard lock(mutex_);
        entries_.push_back({connection, module});
    }

    // Returns the first matching entry's module, or null for an object never registered or already
    // removed.
    Platform::LibraryHandle Remove(IConnection* connection) {
        std::lock_guard lock(mutex_);
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
            if (entry->connection == connection) {
                const Platform::LibraryHandle module = entry->module;
                entries_.erase(entry);
                return module;
            }
        }
        return nullptr;
    }

private:
    std::mutex mutex_;
    std::vector<RegistryEntry> entries_;
};

// Lives until the process ends; at exit only its storage goes: connections
// still registered are neither closed nor unloaded.
ConnectionModuleRegistry& ModuleRegistry() {
    // Built on first use; initialisation of a function-local static is thread-safe.
    static ConnectionModuleRegistry registry;
    return registry;
}

void ReportError(const EventCallback* callback, ErrorCode code, std::string_view text) {
    // Nothing is reported when the callback pointer is null or the callback tests false.
    if (callback != nullptr && *callback) (*callback)(EventType::Error, static_cast<std::uint64_t>(code), text);
}

// A module loaded for a connection that is not yet registered. Unless kept,
// it releases whatever object the factory left behind and unloads the module,
// so that no way out between loading and registering leaks either.
class PendingModule {
public:
    // connection points at the caller's slot, which the factory fills in; it is read only when the
    // guard fires.
    PendingModule(Platform::LibraryHandle module, IConnection** connection)
        : module_(module), connection_(connection) {}
    PendingModule(const PendingModule&) = delete;
    PendingModule& operator=(const PendingModule&) = delete;

    ~PendingModule() {
        if (module_ == nullptr) return;
        try {
            // The object is not registered yet, so ReleaseConnectionModule finds no registry entry
            // and leaves the unloading to the next line.
            if (*connection_ != nullptr) ReleaseConnectionModule(connection_);
        } catch (...) {
            // The object is gone as far as we can tell; the module still goes.
            *connection_ = nullptr;
        }
        UnloadModule(module_);
    }

    void Keep() noexcept { module_ = nullptr; }

private:
    Platform::LibraryHandle module_;
    IConnection** connection_;
};

}  // namespace

std::string ConnectionModuleFileName(ConnectionType type) {
    // Unknown types get a fallback name; on POSIX, TCP gives Velto_PelluxApi_TCP.so.
    const char* name = "Velto_PelluxApi_UNKNOWN";
    switch (type) {
        case ConnectionType::TCP: name = "Velto_PelluxApi_TCP"; break;
        case ConnectionType::HUBRIX: name = "Velto_PelluxApi_HUBRIX"; break;
        case ConnectionType::CORVANA: name = "Velto_PelluxApi_Corvana"; break;
        default: break;
    }
    return std::string(name) + Platform::SharedLibrarySuffix();
}

std::string ConnectionModulePath(ConnectionType type, std::string_view directory) {
    const std::string file_name = ConnectionModuleFileName(type);
    // An empty directory leaves the bare file name to the loader's search; "lib" gives
    // "lib/Velto_PelluxApi_TCP.so", with the separator added only when it is missing.
    if (directory.empty()) return file_name;
    std::string path(directory);
    if (path.back() != Platform::PathSeparator()) path += Platform::PathSeparator();
    return path + file_name;
}

ErrorCode LoadConnectionModule(ConnectionType type, const EventCallback* callback, IConnection** connection,
                               std::string_view directory) {
    // The slot must be empty, so an existing object is never overwritten.
    if (*connection != nullptr) {
        ReportError(callback, ErrorCode::InvalidContext, {});
        return ErrorCode::InvalidContext;
    }

    const std::string path = ConnectionModulePath(type, directory);
    std::string load_error;
    const Platform::LibraryHandle module = LoadLibraryWithError(path.c_str(), &load_error);
    if (module == nullptr) {
        ReportError(callback, ErrorCode::ConnectionModule, load_error);
        return ErrorCode::ConnectionModule;
    }
    PendingModule pending(module, connection);

    const auto factory = reinterpret_cast<KyxFactory>(GetModuleFunction(module, kKyxFactoryName));
    if (factory == nullptr) {
        // On POSIX a missing factory records 127, which MakeErrorCode folds into a SystemError
        // code.
        const ErrorCode code = MakeErrorCode(ErrorCode::SystemError, Platform::LastError().number);
        ReportError(callback, code, {});
        return code;
    }

    const ErrorCode result = factory(static_cast<std::uint32_t>(type), &kVersionRecord, callback, connection);
    // A failing factory returns without Keep, so the guard releases any object it left and unloads
    // the module.
    if (result != ErrorCode::NoError) return result;
    // Success without an object: nothing to register, and the module stays.
    if (*connection != nullptr) RegisterConnectionModule(*connection, module);
    pending.Keep();
    return result;
}

ErrorCode ReleaseConnectionModule(IConnection** connection) {
    IConnection* const object = *connection;
    if (object == nullptr) return ErrorCode::InvalidContext;

    ErrorCode result = ErrorCode::NoError;
    // Only a connected object is closed; a close that throws yields Api_Unknown, and the release
    // goes on.
    if (object->IsConnected()) {
        try {
            result = object->CloseConnection();
        } catch (...) {
            result = ErrorCode::Api_Unknown;
        }
    }
    // Release runs before the module is unloaded, since the object's code comes from that module;
    // the registry lookup after it uses the pointer value alone.
    object->Release();

    const Platform::LibraryHandle module = UnregisterConnectionModule(object);
    if (module != nullptr) UnloadModule(module);
    *connection = nullptr;
    // The close result, or NoError when nothing needed closing.
    return result;
}

void RegisterConnectionModule(IConnection* connection, Platform::LibraryHandle module) {
    ModuleRegistry().Add(connection, module);
}

Platform::LibraryHandle UnregisterConnectionModule(IConnection* connection) { return ModuleRegistry().Remove(connection); }

Platform::LibraryHandle LoadLibraryWithError(const char* path, std::string* error) {
    const Platform::LibraryHandle module = Platform::LoadSharedLibrary(path);
    // A null error pointer is allowed; on success the text is cleared, and on failure it takes the
    // loader's message.
    if (error != nullptr) {
        if (module != nullptr) {
            error->clear();
        } else {
            *error = Platform::LastError().text;
        }
    }
    return module;
}

void* GetModuleFunction(Platform::LibraryHandle module, const char* name) { return Platform::FindSymbol(module, name); }

bool UnloadModule(Platform::LibraryHandle module) { return Platform::UnloadSharedLibrary(module); }

}  // namespace Velto::PelluxApi::Shared
