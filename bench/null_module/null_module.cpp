// A connection module whose operations answer at once: the benchmarks time
// the binding with it, without the cost of a controller or of the simulated
// controller's records.
#include "shared/connection_module.hpp"

using namespace Velto::PelluxApi::Shared;

namespace {

class NullConnection final : public ConnectionObject {
public:
    void Reserved() override {}

#include "null_operations.inc"
};

}  // namespace

extern "C" __attribute__((visibility("default"))) ErrorCode kyx_factory(std::uint32_t, const VersionRecord*,
                                                                        ConnectionContext, IConnection** connection) {
    *connection = new NullConnection;
    return ErrorCode::NoError;
}
