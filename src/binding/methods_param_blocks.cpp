// Parameter blocks: define a block of VR, TABLE, axis or system parameters,
// program variables or digital I/O once, then fetch all its values, or only
// the changed ones, with one call.

#include "binding/method_frame.hpp"
#include "binding/registration.hpp"

namespace Velto::PelluxApi::Python {

using Shared::IConnection;
using Shared::Range;

namespace {

// This is the result text of every ParamBlockDefine* binding; the Append forms describe "None"
// instead.
constexpr const char* kNewBlock = "A placeholder for the newly defined block";
// The generic mask text is used by the changed fetches of VR, TABLE, System, program-variable and
// Digital IO blocks.
constexpr const char* kChangedMask = "A bit is 1 if the value at the corresponding index has been fetched (changed).";
// This axis wording is used only by the single-axis ParamBlockFetchChangedAxisParam, whose one
// mask is its result.
constexpr const char* kChangedAxisMask =
    "A bit is 1 if the value of a parameter at the corresponding index has been fetched (changed).";
// Used as the result text of the typed ParamBlockGetProg*Value getters and of the string_view form
// of ParamBlockGetProgStrValue.
constexpr const char* kTheResult = "The result";

// These Arg objects are shared by many bindings, so changing a name here renames that keyword
// argument in every method that uses it.
const Arg kBlock{"blk", "A valid parameter block"};
const Arg kValues{"values", "Result placeholder array"};
const Arg kOutputs{"outputs", "If true Digital Outputs are fetched. If false Digital Inputs are fetched."};
const Arg kIndex{"index", "The index of the value in the parameter block. Please refer to the block definition."};
const Arg kAxis{"axis", "Axis index"};
const Arg kAxisRange{"axes", "Axis range"};
// kAxisRange and kAxisIndices share the keyword "axes", so axes= names either a single Range or an
// index array depending on the overload chosen.
const Arg kAxisIndices{"axes", "Array of axis indices"};
const Arg kAxisRanges{"ranges", "Array of axis ranges"};

// The module writes one mask per axis: the array must hold as many as the
// axes name (argument 1).
constexpr const char* kMasksName = "changed_bitmasks";
// The three sized arguments below share a name and a doc. Each is paired with the axes argument of
// its own overload: kMasksOfRange with a single Range, kMasksOfIndices with an index array, and
// kMasksOfRanges with an array of ranges.
constexpr const char* kMasksDoc =
    "Array of changed-state bit-masks. A bit is 1 if the value of a parameter at the corresponding index has been "
    "fetched (changed). Each value in the array corresponds to an axis.";
// Argument 1 is counted from zero over the described arguments, so it is axes, the one right after
// blk.
const SizedArg<RangeCountOf<1>> kMasksOfRange{kMasksName, kMasksDoc};
const SizedArg<LengthOf<1>> kMasksOfIndices{kMasksName, kMasksDoc};
const SizedArg<SumOfRangeCounts<1>> kMasksOfRanges{kMasksName, kMasksDoc};

// A summary followed by a paragraph of the rules that apply, one per line.
std::string WithRules(std::string_view summary, std::initializer_list<std::string_view> rules) {
    std::string text(summary);
    text += "\n";
    for (const std::string_view rule : rules) {
        text += "\n";
        text += rule;
    }
    return text;
}

constexpr const char* kChangedRule = "A value is considered changed if it differs from the previous fetch.";
constexpr const char* kSeveralAxes =
    "Values array size should be multiple of the number of axes by the number of parameters in the block.";
constexpr const char* kSeveralAxesMasks = "Changed bitmasks array size should be equal to the number of axes.";
// The embedded newline makes this one rule take two lines in the docstring.
constexpr const char* kFifteenAxes =
    "Maximum of 15 axes is supported by this method due to limitations of the protocol.\n"
    "For fetching more than 15 axes with single call use the method with range.";

template <class Class>
void RegisterDefinitions(Class& cls) {
    // The array form of each name first: an array of the exact dtype reaches
    // it without conversion, a list the list form.
    const Arg vr_indices{"indices", "VR indices array"};
    // Each name is bound twice: once with a pointer and count, once with a vector. Only the
    // indices array gets an Arg; the count and the std::int32_t& block have none, and kNewBlock is
    // the result text.
    const char* vr_summary = "Define or re-define a parameter block of VR values";
    Def<py::overload_cast<const std::uint32_t*, std::uint32_t, std::int32_t&>(&IConnection::ParamBlockDefineVr)>(
        cls, "ParamBlockDefineVr", vr_summary, kNewBlock, vr_indices);
    Def<py::overload_cast<const std::vector<std::uint32_t>&, std::int32_t&>(&IConnection::ParamBlockDefineVr)>(
        cls, "ParamBlockDefineVr", vr_summary, kNewBlock, vr_indices);
    const char* vr_append = "Append to a parameter block of VR values";
    const Arg vr_block{"blk", "Previously created block"};
    // The append forms take the block by value after the indices, so the Python argument order is
    // indices, then blk.
    Def<py::overload_cast<const std::uint32_t*, std::uint32_t, std::int32_t>(&IConnection::ParamBlockAppendVr)>(
        cls, "ParamBlockAppendVr", vr_append, "None", vr_indices, vr_block);
    Def<py::overload_cast<const std::vector<std::uint32_t>&, std::int32_t>(&IConnection::ParamBlockAppendVr)>(
        cls, "ParamBlockAppendVr", vr_append, "None", vr_indices, vr_block);

    const Arg table_indices{"indices", "TABLE indices array"};
    const char* table_summary = "Define or re-define a parameter block of TABLE values";
    Def<py::overload_cast<const std::uint32_t*, std::uint32_t, std::int32_t&>(&IConnection::ParamBlockDefineTable)>(
        cls, "ParamBlockDefineTable", table_summary, kNewBlock, table_indices);
    Def<py::overload_cast<const std::vector<std::uint32_t>&, std::int32_t&>(&IConnection::ParamBlockDefineTable)>(
        cls, "ParamBlockDefineTable", table_summary, kNewBlock, table_indices);
    const char* table_append = "Append a parameter block of TABLE values";
    // table_block differs from vr_block only in its doc text; both use the keyword blk.
    const Arg table_block{"blk", "Prevously created block index"};
    Def<py::overload_cast<const std::uint32_t*, std::uint32_t, std::int32_t>(&IConnection::ParamBlockAppendTable)>(
        cls, "ParamBlockAppendTable", table_append, "None", table_indices, table_block);
    Def<py::overload_cast<const std::vector<std::uint32_t>&, std::int32_t>(&IConnection::ParamBlockAppendTable)>(
        cls, "ParamBlockAppendTable", table_append, "None", table_indices, table_block);

    // created_block is reused by the System, program-variable and Digital IO append bindings.
    const Arg created_block{"blk", "Previously created block index"};
    const Arg axis_params{"axisParams", "Axis parameter name array"};
    Def<&IConnection::ParamBlockDefineAxis>(cls, "ParamBlockDefineAxis",
                                            "Define or re-define a parameter block of Axis parameter values",
                                            kNewBlock, axis_params);
    // Axis append uses its own Arg, with the same keyword blk, rather than created_block.
    Def<&IConnection::ParamBlockAppendAxis>(cls, "ParamBlockAppendAxis",
                                            "Append a parameter block of Axis parameter values", "None", axis_params,
                                            Arg{"blk", "Previously create block index"});

    const Arg sys_params{"sysParams", "System parameter name array"};
    Def<&IConnection::ParamBlockDefineSystem>(cls, "ParamBlockDefineSystem",
                                              "Define or re-define a parameter block of System parameter values",
                                              kNewBlock, sys_params);
    Def<&IConnection::ParamBlockAppendSystem>(cls, "ParamBlockAppendSystem",
                                              "Append to a parameter block of System parameter values", "None",
                                              sys_params, created_block);

    const Arg program{"program", "Program name"};
    const Arg variables{"variables", "Program variable name array"};
    // The process argument sits between program and variables. Here -1 is described as selecting
    // any process that runs the program.
    Def<&IConnection::ParamBlockDefineProgVar>(
        cls, "ParamBlockDefineProgVar", "Define or re-define a parameter block of Program variables.", kNewBlock,
        program, Arg{"process", "Optional process ID or -1 to select any process running the program"}, variables);
    // For append, the same -1 is described as selecting the first running process, and the block
    // comes last.
    Def<&IConnection::ParamBlockAppendProgVar>(
        cls, "ParamBlockAppendProgVar", "Append to a parameter block of Program variables.", "None", program,
        Arg{"process", "Optional process ID or -1 to select first running process"}, variables, created_block);

    const Arg ranges{"ranges", "Digital IO range array"};
    const char* io_summary = "Define or re-define a parameter block of Digital IO.";
    // Digital IO blocks are defined from Range values rather than indices, in the same
    // array-then-vector order as VR and TABLE.
    Def<py::overload_cast<const Range*, std::uint32_t, std::int32_t&>(&IConnection::ParamBlockDefineIO)>(
        cls, "ParamBlockDefineIO", io_summary, kNewBlock, ranges);
    Def<py::overload_cast<const std::vector<Range>&, std::int32_t&>(&IConnection::ParamBlockDefineIO)>(
        cls, "ParamBlockDefineIO", io_summary, kNewBlock, ranges);
    const char* io_append = "Append to a parameter block of Digital IO.";
    Def<py::overload_cast<const Range*, std::uint32_t, std::int32_t>(&IConnection::ParamBlockAppendIO)>(
        cls, "ParamBlockAppendIO", io_append, "None", ranges, created_block);
    Def<py::overload_cast<const std::vector<Range>&, std::int32_t>(&IConnection::ParamBlockAppendIO)>(
        cls, "ParamBlockAppendIO", io_append, "None", ranges, created_block);

    // Deleting one block takes its number; ParamBlockDeleteAll takes no argument at all.
    Def<&IConnection::ParamBlockDelete>(cls, "ParamBlockDelete", "Deletes a defined parameter block.", "None",
                                        Arg{"blk", "The block to delete."});
    Def<&IConnection::ParamBlockDeleteAll>(cls, "ParamBlockDeleteAll", "Deletes all defined parameter blocks.",
                                           "None");
}

template <class Class>
void RegisterChangedFetches(Class& cls) {
    // For the VR, TABLE, System and program-variable changed fetches, the mask is described as the
    // result and the values array is the only output argument.
    Def<&IConnection::ParamBlockFetchChangedVr>(
        cls, "ParamBlockFetchChangedVr",
        WithRules("Fetches only changed values of a VR parameter block.", {kChangedRule}), kChangedMask, kBlock,
        kValues);
    Def<&IConnection::ParamBlockFetchChangedTable>(
        cls, "ParamBlockFetchChangedTable",
        WithRules("Fetches only changed values of a TABLE parameter block.", {kChangedRule}), kChangedMask, kBlock,
        kValues);

    // One axis answers with its mask; several axes write one mask per axis.
    const char* axis_summary = "Fetches only changed values of an Axis parameter block.";
    // several_axes is the summary followed by three rule lines. limited_axes adds kFifteenAxes,
    // whose embedded newline makes a fourth and fifth line.
    const std::string several_axes =
        WithRules(axis_summary, {kChangedRule, kSeveralAxes, kSeveralAxesMasks});
    const std::string limited_axes =
        WithRules(axis_summary, {kChangedRule, kSeveralAxes, kSeveralAxesMasks, kFifteenAxes});
    // In the single-axis form the std::uint64_t& mask has no Arg and is described by
    // kChangedAxisMask as the result. This form's docstring carries only the changed rule, since
    // one axis needs no sizing rules.
    Def<py::overload_cast<std::int32_t, std::int32_t, double*, std::uint32_t, std::uint64_t&>(
        &IConnection::ParamBlockFetchChangedAxisParam)>(cls, "ParamBlockFetchChangedAxisParam",
                                                        WithRules(axis_summary, {kChangedRule}), kChangedAxisMask,
                                                        kBlock, kAxis, kValues);
    // The multi-axis forms take a std::uint64_t* instead. They write one mask per axis into
    // changed_bitmasks and describe "None" as the result.
    Def<py::overload_cast<std::int32_t, Range, double*, std::uint32_t, std::uint64_t*>(
        &IConnection::ParamBlockFetchChangedAxisParam)>(cls, "ParamBlockFetchChangedAxisParam", several_axes, "None",
                                                        kBlock, kAxisRange, kValues, kMasksOfRange);
    // The index-array form carries the fifteen-axis rule. It pairs kAxisIndices with
    // kMasksOfIndices.
    Def<py::overload_cast<std::int32_t, const std::int32_t*, std::uint32_t, double*, std::uint32_t, std::uint64_t*>(
        &IConnection::ParamBlockFetchChangedAxisParam)>(
        cls, "ParamBlockFetchChangedAxisParam", limited_axes, "None", kBlock,
        kAxisIndices, kValues, kMasksOfIndices);
    // The range-array form pairs kAxisRanges with kMasksOfRanges and uses several_axes.
    Def<py::overload_cast<std::int32_t, const Range*, std::uint32_t, double*, std::uint32_t, std::uint64_t*>(
        &IConnection::ParamBlockFetchChangedAxisParam)>(cls, "ParamBlockFetchChangedAxisParam", several_axes, "None",
                                                        kBlock, kAxisRanges, kValues, kMasksOfRanges);

    Def<&IConnection::ParamBlockFetchChangedSystem>(
        cls, "ParamBlockFetchChangedSystem",
        WithRules("Fetches only changed values of a System parameter block.", {kChangedRule}), kChangedMask, kBlock,
        kValues);
    Def<&IConnection::ParamBlockFetchChangedProgVar>(
        cls, "ParamBlockFetchChangedProgVar",
        WithRules("Fetches only changed values of a block of program variables.", {kChangedRule}), kChangedMask,
        kBlock, kValues);
}

template <class Class>
void RegisterFullFetches(Class& cls) {
    // The full fetches return no mask: every value is written into values, and "None" is the
    // result text.
    Def<&IConnection::ParamBlockFetchAllVr>(cls, "ParamBlockFetchAllVr", "Fetches all values in a VR parameter block.",
                                            "None", kBlock, kValues);
    Def<&IConnection::ParamBlockFetchAllTable>(cls, "ParamBlockFetchAllTable",
                                               "Fetches all values in a TABLE parameter block.", "None", kBlock,
                                               kValues);

    const char* axis_summary = "Fetches all values in an Axis parameter block.";
    const std::string several_axes = WithRules(axis_summary, {kSeveralAxes});
    const std::string limited_axes = WithRules(axis_summary, {kSeveralAxes, kFifteenAxes});
    // The single-axis full fetch keeps the bare summary, since one axis needs no sizing rule.
    Def<py::overload_cast<std::int32_t, std::int32_t, double*, std::uint32_t>(
        &IConnection::ParamBlockFetchAllAxisParam)>(cls, "ParamBlockFetchAllAxisParam", axis_summary, "None", kBlock,
                                                    kAxis, kValues);
    // A single Range uses several_axes, so its docstring has the sizing rule but no fifteen-axis
    // limit.
    Def<py::overload_cast<std::int32_t, Range, double*, std::uint32_t>(&IConnection::ParamBlockFetchAllAxisParam)>(
        cls, "ParamBlockFetchAllAxisParam", several_axes, "None", kBlock, kAxisRange, kValues);
    // The axis overloads of this name follow the same order as in RegisterChangedFetches: single
    // axis, Range, index array, range array.
    Def<py::overload_cast<std::int32_t, const std::int32_t*, std::uint32_t, double*, std::uint32_t>(
        &IConnection::ParamBlockFetchAllAxisParam)>(cls, "ParamBlockFetchAllAxisParam", limited_axes, "None", kBlock,
                                                    kAxisIndices, kValues);
    Def<py::overload_cast<std::int32_t, const Range*, std::uint32_t, double*, std::uint32_t>(
        &IConnection::ParamBlockFetchAllAxisParam)>(cls, "ParamBlockFetchAllAxisParam", limited_axes, "None", kBlock,
                                                    kAxisRanges, kValues);

    Def<&IConnection::ParamBlockFetchAllSystem>(cls, "ParamBlockFetchAllSystem",
                                                "Fetches all values in a System parameter block.", "None", kBlock,
                                                kValues);
    Def<&IConnection::ParamBlockFetchAllProgVar>(cls, "ParamBlockFetchAllProgVar",
                                                 "Fetches all values in a block of program variables.", "None",
                                                 kBlock, kValues);
}

template <class Class>
void RegisterProgramValueGetters(Class& cls) {
    const char* summary = "Retrieves a fetched value from a parameter block.";
    // Each typed getter takes blk and index and describes kTheResult. The getter's type decides
    // which type the value is read as.
    Def<&IConnection::ParamBlockGetProgDoubleValue>(cls, "ParamBlockGetProgDoubleValue", summary, kTheResult, kBlock,
                                                    kIndex);
    Def<&IConnection::ParamBlockGetProgInt64Value>(cls, "ParamBlockGetProgInt64Value", summary, kTheResult, kBlock,
                                                   kIndex);
    Def<&IConnection::ParamBlockGetProgUInt64Value>(cls, "ParamBlockGetProgUInt64Value", summary, kTheResult, kBlock,
                                                    kIndex);
    Def<&IConnection::ParamBlockGetProgInt32Value>(cls, "ParamBlockGetProgInt32Value", summary, kTheResult, kBlock,
                                                   kIndex);
    Def<&IConnection::ParamBlockGetProgUInt32Value>(cls, "ParamBlockGetProgUInt32Value", summary, kTheResult, kBlock,
                                                    kIndex);
    Def<&IConnection::ParamBlockGetProgBoolValue>(cls, "ParamBlockGetProgBoolValue", summary, kTheResult, kBlock,
                                                  kIndex);
    // The buffer form first: two arguments reach the str form, four this one.
    Def<py::overload_cast<std::int32_t, std::uint32_t, char*, std::uint32_t&>(
        &IConnection::ParamBlockGetProgStrValue)>(
        cls, "ParamBlockGetProgStrValue", summary, "None", kBlock, kIndex,
        Arg{"buff", "Buffer to receive the response string value"},
        Arg{"buff_size", "Size of the buffer on input and on exit required buffer size including null terminator"});
    // This form returns the string through its std::string_view& out-parameter, which is why it
    // describes kTheResult while the buffer form describes "None".
    Def<py::overload_cast<std::int32_t, std::uint32_t, std::string_view&>(&IConnection::ParamBlockGetProgStrValue)>(
        cls, "ParamBlockGetProgStrValue", summary, kTheResult, kBlock, kIndex);
}

template <class Class>
void RegisterIoFetches(Class& cls) {
    // The list form first: a list is refilled with the values, an array
    // receives them in place.
    const std::string changed =
        WithRules("Fetches only changed values in a Digital IO parameter block.", {kChangedRule});
    // The changed fetch describes kChangedMask as its result in both forms; only the container
    // type of values differs.
    Def<py::overload_cast<std::int32_t, bool, std::vector<std::uint64_t>&, std::uint64_t&>(
        &IConnection::ParamBlockFetchChangedIO)>(cls, "ParamBlockFetchChangedIO", changed, kChangedMask, kBlock,
                                                 kOutputs, kValues);
    Def<py::overload_cast<std::int32_t, bool, std::uint64_t*, std::uint32_t, std::uint64_t&>(
        &IConnection::ParamBlockFetchChangedIO)>(cls, "ParamBlockFetchChangedIO", changed, kChangedMask, kBlock,
                                                 kOutputs, kValues);
    const char* all = "Fetches all values in a Digital IO parameter block.";
    // The full IO fetch mirrors the changed one, with the vector form first and no mask.
    Def<py::overload_cast<std::int32_t, bool, std::vector<std::uint64_t>&>(&IConnection::ParamBlockFetchAllIO)>(
        cls, "ParamBlockFetchAllIO", all, "None", kBlock, kOutputs, kValues);
    Def<py::overload_cast<std::int32_t, bool, std::uint64_t*, std::uint32_t>(&IConnection::ParamBlockFetchAllIO)>(
        cls, "ParamBlockFetchAllIO", all, "None", kBlock, kOutputs, kValues);
}

}  // namespace

// Each helper binds a set of names that no other helper uses, so the order of these calls does not
// affect overload resolution. Only the order of the calls inside each helper does.
void RegisterParamBlockMethods(py::module_& module) {
    auto cls = ConnectionClass(module);
    RegisterDefinitions(cls);
    RegisterChangedFetches(cls);
    RegisterFullFetches(cls);
    RegisterProgramValueGetters(cls);
    RegisterIoFetches(cls);
}

}  // namespace Velto::PelluxApi::Python
