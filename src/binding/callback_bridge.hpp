#pragma once
// What stands between a Python callable and the connection module during one
// operation. The module may call a callback from any thread while the method
// waits without the GIL; an exception raised by the Python callable must
// never run into the module, so the bridge keeps it and the method raises it
// once the operation has returned (a failing code takes precedence).

#include <pybind11/pybind11.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "binding/connection.hpp"
#include "shared/callbacks.hpp"
#include "shared/enums.hpp"

namespace Velto::PelluxApi::Python {

namespace py = pybind11;

// The Python side of BasicFunctionInfoCallback: the parameters arrive as one
// tuple of (BasicDataType, name) pairs.
using PyBasicFunctionInfoCallback =
    std::function<void(std::string_view, std::uint32_t, std::string_view, Shared::BasicDataType, py::tuple)>;

// Calls the caller's handler; whatever it throws is kept in the calling
// method's slot (replacing an earlier one) and the module sees a normal
// return: nothing, or false for callbacks that answer a bool. The bridge
// refers to the handler, which the method keeps alive for the operation, and
// remembers the connection whose call made it, so that the handler cannot
// release that connection under its own operation.
template <class Result, class... Args>
class CallbackBridge {
public:
    CallbackBridge(const std::function<Result(Args...)>& handler, std::exception_ptr* captured)
        : handler_(&handler), captured_(captured), owner_(ConnectionHandle::Innermost()) {}

    Result operator()(Args... args) const {
        try {
            InsideConnection inside(owner_);
            return (*handler_)(std::forward<Args>(args)...);
        } catch (const py::cast_error&) {
            // Only a handler's result converts from Python here; pybind11's
            // own text names no type.
            *captured_ = std::make_exception_ptr(py::type_error(kResultRefused));
            if constexpr (!std::is_void_v<Result>) return Result{};
        } catch (...) {
            *captured_ = std::current_exception();
            if constexpr (!std::is_void_v<Result>) return Result{};
        }
    }

private:
    static_assert(std::is_void_v<Result> || std::is_same_v<Result, bool>, "callbacks answer nothing or a bool");
    static constexpr const char* kResultRefused = "the callback returned a value that does not convert to bool";

    const std::function<Result(Args...)>* handler_;
    std::exception_ptr* captured_;
    const ConnectionHandle* owner_;
};

// An empty handler gives an empty callback: the module then calls nothing.
template <class Result, class... Args>
void MakeCallbackBridge(std::function<Result(Args...)>& bridge, const std::function<Result(Args...)>& handler,
                        std::exception_ptr* captured) {
    if (handler) {
        bridge = CallbackBridge<Result, Args...>(handler, captured);
    } else {
        bridge = nullptr;
    }
}

// Packs the parameter arrays into a tuple under the GIL. A count without the
// arrays it describes is kept as a BadResponse error and not dereferenced.
void MakeCallbackBridge(Shared::BasicFunctionInfoCallback& bridge, const PyBasicFunctionInfoCallback& handler,
                        std::exception_ptr* captured);

// Replaces the whole content of `list` by one str per view. The new items are
// made first, so a text that is no valid UTF-8 leaves the list as it was.
// Needs the GIL.
void RefillListFromViews(const std::vector<std::string_view>& views, py::list& list);

}  // namespace Velto::PelluxApi::Python
