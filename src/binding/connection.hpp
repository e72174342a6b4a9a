#pragma once
// The connection objects behind VeltoConnection and its three subclasses, and
// the exception that every failing code becomes.

#include <pybind11/pybind11.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>

#include "binding/python_arguments.hpp"
#include "shared/callbacks.hpp"
#include "shared/connection_interface.hpp"
#include "shared/enums.hpp"

namespace Velto::PelluxApi::Python {

namespace py = pybind11;

// A failing error code on its way to Python, where the translator turns it
// into VeltoConnectionError(message, ErrorCode member).
class PyVeltoConnectionException : public std::exception {
public:
    explicit PyVeltoConnectionException(Shared::ErrorCode code) noexcept : code(code) {}
    // The code's message; a NUL-terminated text that lives as long as the process.
    const char* what() const noexcept override;

    Shared::ErrorCode code;
};

// The connection that every object sharing it reaches. Empty until created
// and again once released; its state is read and written with the GIL held.
// Methods count themselves in while they use the interface, so that a
// release can wait for them before it unloads the module's code.
class ConnectionHandle {
public:
    ConnectionHandle() = default;
    ConnectionHandle(const ConnectionHandle&) = delete;
    ConnectionHandle& operator=(const ConnectionHandle&) = delete;

    Shared::IConnection* connection = nullptr;

    // Takes the interface for one call; throws InvalidContext when empty.
    Shared::IConnection& Enter();
    void Leave() noexcept;

    // Empties the handle and waits, with the GIL released, until the calls in
    // flight have left. Returns the interface they used (null if empty).
    // Refused from inside one of the connection's own calls or callbacks,
    // which would wait for itself.
    Shared::IConnection* Detach();

    // The connection whose call the current thread is innermost in, or null.
    static const ConnectionHandle* Innermost() noexcept;

private:
    std::atomic<std::uint32_t> calls_in_flight_{0};
    std::atomic<bool> detaching_{false};
    std::mutex mutex_;
    std::condition_variable all_left_;
};

// Marks the current thread as working for `handle` (one of its calls, or a
// callback of one of its operations, possibly on a thread of the module) for
// the scope's duration. A thread's marks are a list through these objects,
// which live on its stack and so end innermost first; null marks nothing.
class InsideConnection {
public:
    explicit InsideConnection(const ConnectionHandle* handle);
    InsideConnection(const InsideConnection&) = delete;
    InsideConnection& operator=(const InsideConnection&) = delete;
    ~InsideConnection();

private:
    friend class ConnectionHandle;

    const ConnectionHandle* handle_;
    const InsideConnection* outer_ = nullptr;
};

// One method's use of the connection, from the handle check to its return.
class ConnectionCall {
public:
    explicit ConnectionCall(ConnectionHandle& handle)
        : handle_(handle), connection_(handle.Enter()), inside_(&handle) {}
    ConnectionCall(const ConnectionCall&) = delete;
    ConnectionCall& operator=(const ConnectionCall&) = delete;
    ~ConnectionCall() { handle_.Leave(); }

    Shared::IConnection& connection() const noexcept { return connection_; }

private:
    ConnectionHandle& handle_;
    Shared::IConnection& connection_;
    InsideConnection inside_;
};

// The Python class VeltoConnection. Copies share the handle, and with it the
// release: deleting an object closes nothing.
class PyVeltoConnectionWrapper {
public:
    PyVeltoConnectionWrapper() : handle_(std::make_shared<ConnectionHandle>()) {}

    ConnectionHandle& handle() const noexcept { return *handle_; }

    // Loads the connection module of `type` from the directory of the
    // imported Velto_PelluxApi and creates the connection.
    void CreateContext(Shared::ConnectionType type, const Shared::EventCallback& callback);
    // Waits for calls in flight, then closes, releases and unloads.
    void ReleaseModule();

private:
    std::shared_ptr<ConnectionHandle> handle_;
};

class PyVeltoConnectionWrapperTCP : public PyVeltoConnectionWrapper {
public:
    PyVeltoConnectionWrapperTCP(const Shared::EventCallback& callback, const TextArgument& host_name,
                                std::uint16_t port);
};

class PyVeltoConnectionWrapperHUBRIX : public PyVeltoConnectionWrapper {
public:
    explicit PyVeltoConnectionWrapperHUBRIX(const Shared::EventCallback& callback);
};

class PyVeltoConnectionWrapperCorvana : public PyVeltoConnectionWrapper {
public:
    explicit PyVeltoConnectionWrapperCorvana(const Shared::EventCallback& callback);
};

// A connection object as the `self` of a method. An object made with
// __new__ alone (its __init__ never ran) has no native object yet: it arrives
// with `object` null and behaves like an object without interface, instead of
// the binding library handing out uninitialised storage.
struct ConnectionSelf {
    PyVeltoConnectionWrapper* object = nullptr;
};

// The handle of `self`; throws InvalidContext when it has none.
ConnectionHandle& RequireHandle(ConnectionSelf self);

// VeltoConnection as registered; later families add their methods to it.
py::class_<PyVeltoConnectionWrapper> ConnectionClass(py::module_& module);

}  // namespace Velto::PelluxApi::Python

namespace pybind11::detail {

template <>
class type_caster<Velto::PelluxApi::Python::ConnectionSelf> {
    using Wrapper = Velto::PelluxApi::Python::PyVeltoConnectionWrapper;

public:
    PYBIND11_TYPE_CASTER(Velto::PelluxApi::Python::ConnectionSelf, const_name<Wrapper>());

    bool load(handle source, bool /*convert*/) {
        const type_info* wrapper = get_type_info(typeid(Wrapper));
        if (wrapper == nullptr || !isinstance(source, handle(reinterpret_cast<PyObject*>(wrapper->type)))) {
            return false;
        }
        // The connection classes derive singly and without virtual functions,
        // so every instance holds one native object whose address is that of
        // its PyVeltoConnectionWrapper part.
        value_and_holder native = reinterpret_cast<instance*>(source.ptr())->get_value_and_holder();
        value.object = native.holder_constructed() ? static_cast<Wrapper*>(native.value_ptr()) : nullptr;
        return true;
    }

    static handle cast(const Velto::PelluxApi::Python::ConnectionSelf&, return_value_policy, handle) {
        pybind11_fail("a connection object's self is never returned to Python");
    }
};

}  // namespace pybind11::detail
