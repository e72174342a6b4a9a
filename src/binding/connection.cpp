#include "binding/connection.hpp"

#include <pybind11/eval.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "shared/connection_loader.hpp"
#include "shared/error_codes.hpp"

namespace Velto::PelluxApi::Python {

using Shared::ConnectionType;
using Shared::ErrorCode;
using Shared::EventCallback;
using Shared::IConnection;

const char* PyVeltoConnectionException::what() const noexcept {
    try {
        return Shared::GetErrorStringRef(code).data();
    } catch (...) {
        // A Windows error text that could not be stored; the static row serves.
        return Shared::GetErrorStringRef(ErrorCode::Unknown).data();
    }
}

namespace {

// The innermost scope of the current thread's InsideConnection list. Only a
// pointer: with mingw-w64's emulated TLS, a thread_local's destructor runs
// after its storage has been freed, so no thread_local here may have one.
thread_local const InsideConnection* t_innermost = nullptr;

}  // namespace

InsideConnection::InsideConnection(const ConnectionHandle* handle) : handle_(handle) {
    if (handle_ == nullptr) return;
    outer_ = t_innermost;
    t_innermost = this;
}

InsideConnection::~InsideConnection() {
    if (handle_ != nullptr) t_innermost = outer_;
}

const ConnectionHandle* ConnectionHandle::Innermost() noexcept {
    return t_innermost == nullptr ? nullptr : t_innermost->handle_;
}

IConnection& ConnectionHandle::Enter() {
    if (connection == nullptr) throw PyVeltoConnectionException(ErrorCode::InvalidContext);
    calls_in_flight_.fetch_add(1);
    return *connection;
}

void ConnectionHandle::Leave() noexcept {
    // The detaching thread sets its flag before it looks at the count, and we
    // look at the flag after changing the count: one of us sees the other.
    if (calls_in_flight_.fetch_sub(1) == 1 && detaching_.load()) {
        std::lock_guard lock(mutex_);
        all_left_.notify_all();
    }
}

IConnection* ConnectionHandle::Detach() {
    for (const InsideConnection* scope = t_innermost; scope != nullptr; scope = scope->outer_) {
        if (scope->handle_ == this) {
            throw std::runtime_error("a connection cannot be released from inside one of its own calls or callbacks");
        }
    }
    IConnection* const detached = std::exchange(connection, nullptr);
    if (detached == nullptr) return nullptr;
    detaching_.store(true);
    if (calls_in_flight_.load() != 0) {
        py::gil_scoped_release release;
        std::unique_lock lock(mutex_);
        all_left_.wait(lock, [this] { return calls_in_flight_.load() == 0; });
    }
    return detached;
}

static_assert(std::is_standard_layout_v<PyVeltoConnectionWrapperTCP> &&
                  std::is_standard_layout_v<PyVeltoConnectionWrapperHUBRIX> &&
                  std::is_standard_layout_v<PyVeltoConnectionWrapperCorvana>,
              "ConnectionSelf takes a subclass object's address for its base part");

ConnectionHandle& RequireHandle(ConnectionSelf self) {
    if (self.object == nullptr) throw PyVeltoConnectionException(ErrorCode::InvalidContext);
    return self.object->handle();
}

void PyVeltoConnectionWrapper::CreateContext(ConnectionType type, const EventCallback& callback) {
    const py::object found =
        py::eval("__import__(\"os\").path.dirname(__import__(\"Velto_PelluxApi\").__file__)", py::globals());
    const std::string directory = py::str(found);
    const ErrorCode code = Shared::LoadConnectionModule(type, &callback, &handle_->connection, directory);
    if (code != ErrorCode::NoError) throw PyVeltoConnectionException(code);
}

void PyVeltoConnectionWrapper::ReleaseModule() {
    IConnection* connection = handle_->Detach();
    const ErrorCode code = Shared::ReleaseConnectionModule(&connection);
    if (code != ErrorCode::NoError) throw PyVeltoConnectionException(code);
}

PyVeltoConnectionWrapperTCP::PyVeltoConnectionWrapperTCP(const EventCallback& callback,
                                                         const TextArgument& host_name, std::uint16_t port) {
    CreateContext(ConnectionType::TCP, callback);
    IConnection* const connection = handle().connection;
    if (connection == nullptr) return;
    // A host or port that the module refuses does not fail the construction.
    if (!host_name.view().empty()) static_cast<void>(connection->SetTcpHostName(host_name.view()));
    if (port != 0) static_cast<void>(connection->SetTcpPort(port));
}

PyVeltoConnectionWrapperHUBRIX::PyVeltoConnectionWrapperHUBRIX(const EventCallback& callback) {
    CreateContext(ConnectionType::HUBRIX, callback);
}

PyVeltoConnectionWrapperCorvana::PyVeltoConnectionWrapperCorvana(const EventCallback& callback) {
    CreateContext(ConnectionType::CORVANA, callback);
}

py::class_<PyVeltoConnectionWrapper> ConnectionClass(py::module_& module) {
    return py::reinterpret_borrow<py::class_<PyVeltoConnectionWrapper>>(module.attr("VeltoConnection"));
}

}  // namespace Velto::PelluxApi::Python
