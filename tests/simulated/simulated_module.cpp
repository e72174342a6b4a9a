// The connection-module file of the simulated controller: it exports
// kyx_factory and reports its loading and unloading; everything else lives in
// the simulated controller's library, which outlives this file.
#include "simulator.hpp"

using namespace Velto::PelluxApi;

namespace {

std::string ThisModule() {
    static const int marker = 0;
    return Simulated::ModuleFileOf(&marker);
}

__attribute__((constructor)) void OnLoad() { Simulated::ModuleLoaded(ThisModule(), true); }
__attribute__((destructor)) void OnUnload() { Simulated::ModuleLoaded(ThisModule(), false); }

}  // namespace

extern "C" __attribute__((visibility("default"))) Shared::ErrorCode kyx_factory(
    std::uint32_t connectionType, const Shared::VersionRecord* version, Shared::ConnectionContext context,
    Shared::IConnection** connection) {
    return Simulated::CreateConnection(ThisModule(), connectionType, version, context, connection);
}
