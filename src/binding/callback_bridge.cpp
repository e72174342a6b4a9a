/*
 * Turns a Python handler for the function-info callback into the module's callback type, and
 * copies string views into an existing Python list. The bridge keeps pointers to the handler, to
 * the calling method's exception slot and to the connection that is innermost on the thread
 * creating it. When the module calls it, it takes the GIL, marks the thread as inside that
 * connection, packs the parameters into a tuple of (type, name) pairs and calls the handler.
 * Anything thrown goes into the slot instead of reaching the module.
 */
#include "binding/callback_bridge.hpp"

#include <Python.h>

#include "binding/connection.hpp"

namespace Velto::PelluxApi::Python {

namespace {

class BasicFunctionInfoBridge {
public:
    BasicFunctionInfoBridge(const PyBasicFunctionInfoCallback& handler, std::exception_ptr* captured)
        : handler_(&handler), captured_(captured), owner_(ConnectionHandle::Innermost()) {}

    void operator()(std::string_view name, std::uint32_t number, std::string_view text, Shared::BasicDataType type,
                    std::uint32_t count, const Shared::BasicDataType* param_types,
                    const std::string_view* param_names) const {
        py::gil_scoped_acquire gil;
        try {
            InsideConnection inside(owner_);
            if (count != 0 && (param_types == nullptr || param_names == nullptr)) {
                throw PyVeltoConnectionException(Shared::ErrorCode::BadResponse);
            }
            py::tuple params(count);
            for (std::uint32_t i = 0; i < count; ++i) {
                params[i] = py::make_tuple(param_types[i], py::str(param_names[i].data(), param_names[i].size()));
            }
            (*handler_)(name, number, text, type, std::move(params));
        } catch (...) {
            *captured_ = std::current_exception();
        }
    }

private:
    const PyBasicFunctionInfoCallback* handler_;
    std::exception_ptr* captured_;
    const ConnectionHandle* owner_;
};

}  // namespace

void MakeCallbackBridge(Shared::BasicFunctionInfoCallback& bridge, const PyBasicFunctionInfoCallback& handler,
                        std::exception_ptr* captured) {
    if (handler) {
        bridge = BasicFunctionInfoBridge(handler, captured);
    } else {
        bridge = nullptr;
    }
}

void RefillListFromViews(const std::vector<std::string_view>& views, py::list& list) {
    py::list items(views.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
        items[i] = py::str(views[i].data(), views[i].size());
    }
    // Setting the slice from 0 to PY_SSIZE_T_MAX replaces every item of the same list object, so
    // other references to that list see the new content.
    if (PyList_SetSlice(list.ptr(), 0, PY_SSIZE_T_MAX, items.ptr()) != 0) throw py::error_already_set();
}

}  // namespace Velto::PelluxApi::Python
