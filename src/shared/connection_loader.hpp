#pragma once
// Loading the connection module of a connection type, creating its connection
// object through kyx_factory, and later closing, releasing and unloading it.
// The registry remembers which loaded module each connection object came
// from; it owns nothing.
//
// Callers hold the Python GIL: the factory call, the reports through the
// event callback and the release sequence all run under it.

#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "shared/callbacks.hpp"
#include "shared/connection_interface.hpp"
#include "shared/connection_module.hpp"
#include "shared/enums.hpp"

namespace Velto::PelluxApi::Shared {

// "Velto_PelluxApi_TCP" and so on, with the platform's library suffix;
// any type without a module of its own gets the "UNKNOWN" name.
std::string ConnectionModuleFileName(ConnectionType type);

// An empty directory gives the file name alone (the system then searches its
// usual places); a directory that ends with a separator gets the name
// appended; any other gets a separator and the name.
std::string ConnectionModulePath(ConnectionType type, std::string_view directory);

// Creates the connection object of `type` from the module in `directory`.
// `*connection` must be null on entry (else InvalidContext); on success it
// holds the new object, registered with its module. Failures of loading and
// of resolving kyx_factory are reported through `callback` (when not empty)
// as Error events before they are returned; an exception thrown by the
// callback leaves at once, with nothing loaded or created left behind.
ErrorCode LoadConnectionModule(ConnectionType type, const EventCallback* callback, IConnection** connection,
                               std::string_view directory);

// Closes the connection if it is open (a throwing close counts as
// Api_Unknown), releases the object, forgets it and unloads its module.
// Returns the close's code; null `*connection` gives InvalidContext and no
// call. `*connection` is null afterwards.
ErrorCode ReleaseConnectionModule(IConnection** connection);

void RegisterConnectionModule(IConnection* connection, Platform::LibraryHandle module);
// The module of the first entry for `connection`, removed from the registry;
// null when there is none.
Platform::LibraryHandle UnregisterConnectionModule(IConnection* connection);

// Thin wrappers of the platform loader. `error` (may be null) receives the
// loader's text of a failure and is cleared on success.
Platform::LibraryHandle LoadLibraryWithError(const char* path, std::string* error);
void* GetModuleFunction(Platform::LibraryHandle module, const char* name);
bool UnloadModule(Platform::LibraryHandle module);

}  // namespace Velto::PelluxApi::Shared
