/*
 * Builds method docstrings and raises the frame's conversion errors. Docstrings are assembled from
 * a summary, an Args block and a Returns block, or get a pointer to the BASIC help appended.
 * Arrays that are too long for a uint32 count or shorter than the operation needs raise
 * ValueError, and refused list items raise TypeError.
 */
#include "binding/method_frame.hpp"

namespace Velto::PelluxApi::Python {

std::string MethodDocstring(std::string_view summary, std::initializer_list<ArgumentDoc> arguments,
                            std::string_view returns) {
    std::string doc(summary);
    // The Args block appears only with arguments, while Returns is always written. For example,
    // summary "Set port", argument port "New port" and returns "None" give: "Set port", blank
    // line, "Args:", indented "port": New port, blank line, "Returns:", indented None.
    if (arguments.size() != 0) {
        doc += "\n\nArgs:";
        for (const ArgumentDoc& argument : arguments) {
            doc += "\n    \"";
            doc += argument.name;
            doc += "\": ";
            doc += argument.doc;
        }
    }
    doc += "\n\nReturns:\n    ";
    doc += returns;
    return doc;
}

std::string WithBasicHelp(std::string_view summary) {
    std::string text(summary);
    text += "\nSee Velto BASIC help for more details.";
    return text;
}

namespace frame {

std::uint32_t ElementCount(py::ssize_t size) {
    // Operations receive the element count as uint32, so larger arrays are refused before any
    // call.
    if (static_cast<std::uint64_t>(size) > std::numeric_limits<std::uint32_t>::max()) {
        throw py::value_error("array has " + std::to_string(size) + " elements; at most " +
                              std::to_string(std::numeric_limits<std::uint32_t>::max()) + " can be passed");
    }
    return static_cast<std::uint32_t>(size);
}

void ThrowListItemRefused(py::handle item, const std::string& expected) {
    throw py::type_error("list item " + py::repr(item).cast<std::string>() + " is no " + expected);
}

// `argument` is the zero-based descriptor index, and the message counts from one.
void ThrowArrayTooShort(std::size_t argument, py::ssize_t size, std::uint64_t needed) {
    throw py::value_error("array argument " + std::to_string(argument + 1) + " holds " + std::to_string(size) +
                          " elements, but the operation uses " + std::to_string(needed));
}

}  // namespace frame

}  // namespace Velto::PelluxApi::Python
