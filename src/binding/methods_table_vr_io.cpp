// TABLE and VR values, VR strings and bits, analogue and digital I/O and the
// software inversion of inputs.

#include "binding/method_frame.hpp"
#include "binding/registration.hpp"

namespace Velto::PelluxApi::Python {

using Shared::IConnection;

namespace {

// Appended to the docstrings of SetAOut, the single-channel SetDOut and SetDOut32; the range form
// of SetDOut does not get it.
constexpr const char* kNextServoCycle =
    "Note that the actual change will happen on the next servo cycle.\n"
    "On some fast systems a read made straight after the write may still give the previous state.";

// The multi-value operations take no array length: the array must hold
// `count` (argument 1) elements.
using CountElements = SizedArg<ValueOf<1>>;

// Each helper is a template over the class type, so it accepts whatever ConnectionClass returns;
// all of them sit in an anonymous namespace and only RegisterTableVrIoMethods calls them.
template <class Class>
void RegisterTableAndVrValues(Class& cls) {
    const Arg index{"index", "Index of the entry"};
    const Arg value{"value", "New value of the entry"};
    const Arg start_index{"start_index", "Index of the first entry"};
    const Arg count{"count", "Number of entries"};
    // With start_index 10 and count 4, values must hold at least 4 elements, which cover entries
    // 10 to 13; count must stay the second argument, because ValueOf<1> refers to that position.
    const CountElements set_values{"values", "Array of the values to be written, at least count long"};
    // The documented return is None, so the values read are meant to arrive in the array the
    // caller passes.
    const CountElements get_values{"values", "Placeholder array for the values to be read"};

    Def<&IConnection::SetTableValue>(cls, "SetTableValue", "Set single table value.", "None", index, value);
    Def<&IConnection::GetTableValue>(cls, "GetTableValue", "Get single table value.", "Current value of the entry",
                                     index);
    // The argument order start_index, count, values is the one CountElements depends on; moving
    // count out of second place would tie the array length to a different argument.
    Def<&IConnection::SetMultiTableValues>(cls, "SetMultiTableValues", "Set multiple table entries.", "None",
                                           start_index, count, set_values);
    Def<&IConnection::GetMultiTableValues>(cls, "GetMultiTableValues", "Get multiple table entries.", "None",
                                           start_index, count, get_values);
    // The VR operations reuse the table operations' Args, so both families take the same argument
    // names and order.
    Def<&IConnection::SetVrValue>(cls, "SetVrValue", "Set single VR value.", "None", index, value);
    Def<&IConnection::GetVrValue>(cls, "GetVrValue", "Get single VR value.", "Current value of the entry", index);
    Def<&IConnection::SetMultiVrValues>(cls, "SetMultiVrValues", "Set multiple VR entries.", "None", start_index,
                                        count, set_values);
    Def<&IConnection::GetMultiVrValues>(cls, "GetMultiVrValues", "Get multiple VR entries.", "None", start_index,
                                        count, get_values);
}

template <class Class>
void RegisterInputInversion(Class& cls) {
    const Arg input{"input", "Input channel number"};
    // The invert flag is a bool, so a Python True or False picks the state of one channel per
    // call.
    Def<&IConnection::SetInvertIN>(
        cls, "SetInvertIN", "The INVERT_IN command allows the input channels to be individually inverted in software.",
        "None", input, Arg{"invert", "True to invert the input, False not to invert it"});
    Def<&IConnection::GetInvertIN>(cls, "GetInvertIN", "Gets the invert status set by INVERT_IN command.",
                                   "True if the input is inverted, False otherwise", input);
}

template <class Class>
void RegisterVrStrings(Class& cls) {
    const Arg vr{"vr", "Index of the first VR"};
    // The string is written starting at vr and continues through the following VRs, ending with a
    // null terminator.
    Def<&IConnection::SetVrString>(cls, "SetVrString", "Set a null-terminated string into consecutive VRs", "None",
                                   vr, Arg{"str", "String to be written"});
    Def<&IConnection::GetVrString>(cls, "GetVrString", "Get a null-terminated string from consecutive VRs",
                                   "String read from the VRs", vr);
}

template <class Class>
void RegisterAnalogueIo(Class& cls) {
    const Arg channel{"channel", "Analogue channel number"};
    Def<&IConnection::GetAIn>(cls, "GetAIn", "Get a value from an Analogue Input.", "Current value of the input",
                              channel);
    Def<&IConnection::GetAOut>(cls, "GetAOut", "Get the state of the Analogue Output",
                               "Current value of the output", channel);
    // kNextServoCycle is a const char*, so the first string is wrapped in std::string; adding two
    // raw pointers would not compile.
    Def<&IConnection::SetAOut>(cls, "SetAOut", std::string("Set the state of the Analogue Output.\n") + kNextServoCycle,
                               "None", channel, Arg{"value", "New value of the output"});
}

template <class Class>
void RegisterDigitalIo(Class& cls) {
    const Arg first_channel{"firstChannel", "First channel of the range"};
    // The range forms return a single uint32 binary sum, and this text tells callers to keep the
    // range to at most 32.
    const Arg last_channel{"lastChannel",
                           "Last channel of the range. The difference between last and first channel should be at "
                           "most 32"};
    const Arg channel{"channel", "Digital channel number"};

    // The range forms first; the number of arguments picks the form.
    Def<py::overload_cast<std::uint32_t, std::uint32_t, std::uint32_t&>(&IConnection::GetDIn)>(
        cls, "GetDIn", "Get the state of the Digital Inputs", "Binary sum of digital input states", first_channel,
        last_channel);
    // The single-channel form returns a bool through its bool& parameter; one argument selects it,
    // two select the range form above.
    Def<py::overload_cast<std::uint32_t, bool&>(&IConnection::GetDIn)>(
        cls, "GetDIn", "Get the state of the Digital Input", "True if the input is on, False otherwise", channel);
    Def<&IConnection::GetDIn32>(cls, "GetDIn32", "Get the state of the first 32 Digital Inputs",
                                "Bit sum of the states of the first 32 digital input channels");
    Def<py::overload_cast<std::uint32_t, std::uint32_t, std::uint32_t&>(&IConnection::GetDOut)>(
        cls, "GetDOut", "Get the state of the Digital Outputs", "Binary sum of digital output states", first_channel,
        last_channel);
    Def<py::overload_cast<std::uint32_t, bool&>(&IConnection::GetDOut)>(
        cls, "GetDOut", "Get the state of the Digital Output", "True if the output is on, False otherwise", channel);
    Def<&IConnection::GetDOut32>(cls, "GetDOut32", "Get the state of the first 32 Digital Outputs",
                                 "Bit sum of the states of the first 32 digital output channels");
    // The range setter takes the states by value as a uint32; three arguments select this form,
    // two select the bool form below.
    Def<py::overload_cast<std::uint32_t, std::uint32_t, std::uint32_t>(&IConnection::SetDOut)>(
        cls, "SetDOut", "Set the state of the Digital Outputs", "None", first_channel, last_channel,
        Arg{"states", "Binary sum of digital output states"});
    Def<py::overload_cast<std::uint32_t, bool>(&IConnection::SetDOut)>(
        cls, "SetDOut", std::string("Set the state of the Digital Output.\n") + kNextServoCycle, "None", channel,
        Arg{"state", "True to switch the output on, False to switch it off"});
    Def<&IConnection::SetDOut32>(cls, "SetDOut32",
                                 std::string("Set the state of the first 32 Digital Outputs.\n") + kNextServoCycle,
                                 "None",
                                 Arg{"states32", "Bit sum of the states of the first 32 digital output channels"});
}

template <class Class>
void RegisterVrBits(Class& cls) {
    // All three bit operations take the bit number first and the VR index second, and the
    // docstring gives bits 0 to 52 as valid.
    const Arg bit{"bit", "Bit number, valid range is 0 to 52"};
    const Arg vr_variable{"vr_variable", "Index of the VR variable to operate on"};
    Def<&IConnection::SetVrBit>(cls, "SetVrBit",
                                "The function can be used to set the value of a single bit within a VR variable. "
                                "All other bits are unchanged.",
                                "None", bit, vr_variable);
    Def<&IConnection::ClearVrBit>(
        cls, "ClearVrBit", "The function can be used to clear the value of a single bit within a VR variable.", "None",
        bit, vr_variable);
    Def<&IConnection::GetVrBit>(cls, "GetVrBit",
                                "The function can be used to test the value of a single bit within a VR variable.",
                                "True if the bit is set, False otherwise", bit, vr_variable);
}

}  // namespace

// Each helper registers names that no other helper uses, so the order of these calls sets only the
// order in which methods are added, not which overload pybind11 picks.
void RegisterTableVrIoMethods(py::module_& module) {
    auto cls = ConnectionClass(module);
    RegisterTableAndVrValues(cls);
    RegisterInputInversion(cls);
    RegisterVrStrings(cls);
    RegisterAnalogueIo(cls);
    RegisterDigitalIo(cls);
    RegisterVrBits(cls);
}

}  // namespace Velto::PelluxApi::Python
