// Programs, files and BASIC functions: memory listing, running and stopping
// programs, auto-run, checksums, transfers, compiling, processes, system
// update, projects and the catalogue of Velto BASIC functions.

#include "binding/method_frame.hpp"
#include "binding/registration.hpp"

#include <string>

namespace Velto::PelluxApi::Python {

using Shared::BasicFunctionInfoCallback;
using Shared::BasicFunctionNameCallback;
using Shared::IConnection;

void RegisterProgramMethods(py::module_& module) {
    auto cls = ConnectionClass(module);
    // Location prefixes of remote file names.
    const std::string ram = "\"RAM:\" - the location of the file is in the controller RAM.";
    const std::string sd = "\"SD:\" - the location of the file is on the SD card.";
    const std::string fifo = "\"FIFO:\" - The target file is a FIFO file on the controller.";
    // The result is the lead-in followed by the RAM, SD and FIFO sentences, separated by single
    // spaces.
    const std::string remoteFile = "Remote file name. Can be prefixed by: " + ram + " " + sd + " " + fifo;
    // Only UploadFile uses this extended text; DownloadFile uses plain remoteFile.
    const std::string uploadRemoteFile =
        remoteFile + " It is expected that the controller (a program) will consume the data.";
    // The text for FileExists lists only the RAM and SD prefixes and adds the full-path
    // requirement.
    const std::string fileExistsName = "Name of the file or program to check. Can be prefixed by: " + ram + " " + sd +
                                       " Must be a full path and file name with extension.";
    // Like fileExistsName, the update-file text lists only the RAM and SD prefixes.
    const std::string updateFile = "The system update file, a local file unless prefixed by: " + ram + " " + sd;
    // compileHandler is shared by Compile and CompileAll, progressHandler by UploadFile and
    // DownloadFile, and functionHandler by all six GetBasicFunctionNames and GetBasicFunctionInfos
    // forms.
    const Arg compileHandler{"handler", "Optional callback handler function executed for compiler message"};
    const Arg progressHandler{"handler", "Callback handler with the progress advance"};
    const Arg functionHandler{"handler", "Callback handler executed for each function."};
    const Arg funcName{"funcName", "Function name"};
    // libName and offset are shared by the name and info listings, which take the same argument
    // shapes.
    const Arg libName{"libName", "Optional library name or empty string to iterate over all libraries"};
    const Arg offset{"offset", "Starting offset within the resulting set of functions"};

    // Dir describes no result; items reach Python only through the handler, once per item.
    Def<&IConnection::Dir>(cls, "Dir",
                           "Function returns the list of programs and files in internal memory of the Zentor", "None",
                           Arg{"handler", "Callback handler function executed for each item in internal memory"});

    const Arg stopName{"name", "Name of the program to be stopped."};
    // The two StopProgram forms differ in arity, since process_number has no default. A call with
    // only a name matches the first form, and a call with two arguments matches the second.
    Def<py::overload_cast<std::string_view>(&IConnection::StopProgram)>(
        cls, "StopProgram", "Stops a program at its current line.", "None", stopName);
    Def<py::overload_cast<std::string_view, std::int32_t>(&IConnection::StopProgram)>(
        cls, "StopProgram", "Stops a program at its current line.", "None", stopName,
        Arg{"process_number",
            "Optional process number to be used when multiple instances of the program are running and only one is "
            "to be stopped."});
    const Arg runName{"name", "Name of the program to run."};
    // RunProgram is split the same way as StopProgram: one form with the name only, and one with
    // an added process_number.
    Def<py::overload_cast<std::string_view>(&IConnection::RunProgram)>(cls, "RunProgram", "Runs a program.", "None",
                                                                       runName);
    Def<py::overload_cast<std::string_view, std::int32_t>(&IConnection::RunProgram)>(
        cls, "RunProgram", "Runs a program", "None", runName,
        Arg{"process_number", "Optional process number to run the process on."});
    // Unlike RunProgram, SetAutoRun is a single binding with a default. process_number falls back
    // to -1 when omitted, which lets the system choose the process.
    Def<&IConnection::SetAutoRun>(
        cls, "SetAutoRun",
        "Sets the program auto-run state.\n\n"
        "When set to true the program will automatically start running after the Zentor is rebooted or when "
        "Autorun command is executed. The auto-run state of a program is returned by the Dir command.",
        "None", Arg{"name", "Name of the program."},
        Arg{"enable", "If true, enables auto-run for the program. If false, disables auto-run."},
        Arg{"process_number",
            "If not specified the system will choose the process number for you on program run.", -1});
    Def<&IConnection::AutoRun>(cls, "AutoRun",
                               "Starts running all the programs that have been set to run at power up.", "None");
    // GetRemoteFileCRC checksums a file on the controller, while GetLocalFileCRC checksums one on
    // the local side. isBinary chooses between a checksum over all bytes and one computed line by
    // line.
    Def<&IConnection::GetRemoteFileCRC>(cls, "GetRemoteFileCRC", "Get CRC16 of a file or program on Zentor.",
                                        "CRC-16 of the program.",
                                        Arg{"name", "Name of the program to calculate the checksum for."});
    Def<&IConnection::GetLocalFileCRC>(
        cls, "GetLocalFileCRC", "Get CRC16 of a local file.", "CRC-16 of the file.",
        Arg{"path", "Full path of the local file to calculate the checksum for."},
        Arg{"isBinary",
            "If true file is treated as binary and checksum is calculated directly on all bytes. If false the file "
            "is treated as text and checksum is calculated line by line as it is done inside Zentor for programs "
            "and text files"});
    Def<&IConnection::FileExists>(cls, "FileExists", "Check if file or program exists on Zentor",
                                  "Result from operation.", Arg{"name", fileExistsName.c_str()});
    Def<&IConnection::ClearVariables>(cls, "ClearVariables",
                                      "Sets all global (numbered) variables and VR values to 0 and sets local "
                                      "variables on the process on which command is run to 0.",
                                      "None");

    // The Python argument order is local_file, remote_file, remote_file_type, opt, then the
    // progress handler.
    Def<&IConnection::UploadFile>(
        cls, "UploadFile", "Uploads a file to the Zentor.", "None", Arg{"local_file", "Local file name"},
        Arg{"remote_file", uploadRemoteFile.c_str()},
        Arg{"remote_file_type",
            "The type of the file. Ignored when uploading to the SD card or with for FIFO transfers."},
        Arg{"opt", "File transfer option"}, progressHandler);
    // DownloadFile takes no file type or transfer option, only the two names and the progress
    // handler.
    Def<&IConnection::DownloadFile>(cls, "DownloadFile", "Downloads a file from the Zentor.", "None",
                                    Arg{"local_file", "Local source file"}, Arg{"remote_file", remoteFile.c_str()},
                                    progressHandler);
    // compiled_code_only defaults to false, so by default all data related to a program is
    // deleted.
    Def<&IConnection::Delete>(
        cls, "Delete", "Deletes a file on the Zentor.", "None", Arg{"remote_file", "The name of the file"},
        Arg{"compiled_code_only",
            "In case of a program: when true only the compiled code of the program will be deleted, the source code "
            "will remain. When false all data related to the program will be deleted",
            false});
    // The single target argument chooses one of the three behaviours described: a file name, "ALL"
    // or "TABLE".
    Def<&IConnection::New>(cls, "New",
                           "Deletes a file, all files or the TABLE data the Zentor.\n\n"
                           "a file name: deletes the file with given name from the Zentor\n"
                           "\"ALL\": deletes all user files from the Zentor. System files are not deleted.\n"
                           "\"TABLE\": sets all TABLE values to 0 .",
                           "None", Arg{"target", "The target to be cleared (deleted)"});
    // The compiler handler is described as optional for both Compile and CompileAll.
    Def<&IConnection::Compile>(cls, "Compile", "Compiles a program or library", "None",
                               Arg{"remote_file", "The remote program or library to be compiled"}, compileHandler);
    Def<&IConnection::CompileAll>(cls, "CompileAll", "Compiles all programs and libraries", "None", compileHandler);
    // file_type gives the type of the program that is created when the named one does not exist.
    Def<&IConnection::Select>(
        cls, "Select",
        "Makes the named program the currently selected program on the Zentor, if the named program does not exist "
        "then it makes a program of that name.\n\n"
        "The selected program cannot be changed when programs are running. When a program is selected any "
        "previously selected program is compiled.",
        "None", Arg{"remote_file", "The file (program) name"},
        Arg{"file_type", "The type of the file (program) to be created"});

    // As with Dir, the processes reach Python only through the handler.
    Def<&IConnection::GetProcessList>(cls, "GetProcessList", "Function returns the list of processes on the Zentor",
                                      "None",
                                      Arg{"handler", "Callback handler function executed for each process item"});
    // The second argument, progress, is bound with an empty description.
    Def<&IConnection::SystemUpdate>(cls, "SystemUpdate",
                                    "Runs a system update procedure.\n\n"
                                    "Reads the system update file and applies it to the zentor.",
                                    "None", Arg{"update_file", updateFile.c_str()}, Arg{"progress", ""});
    // The handler's return value matters here: returning false cancels the load, and the load then
    // fails.
    Def<&IConnection::LoadProject>(
        cls, "LoadProject",
        "Loads a Solvira project on the Zentor.\n\n"
        "All the running programs and motion are stopped. All the existing content on the Zentor is deleted.",
        "None",
        Arg{"project_file",
            "The project file name. The folder should contain all the other project content - as saved by Solvira."},
        Arg{"handler",
            "Callback handler called with a name during the load; returning false cancels the load, which then "
            "fails"});

    // Both calls look a function up by funcName; the type query adds paramIndex after the name.
    Def<&IConnection::GetBasicFunctionParamCount>(cls, "GetBasicFunctionParamCount",
                                                  "Return parameter count of a function", "Parameter count", funcName);
    Def<&IConnection::GetBasicFunctionParamType>(cls, "GetBasicFunctionParamType",
                                                 "Return type of a parameter of a function", "Parameter data type",
                                                 funcName, Arg{"paramIndex", "Parameter index"});

    // namesCount and infosCount share the keyword count and differ only in their doc text.
    const Arg namesCount{"count", "Maximum number of function names to be returned"};
    // The three GetBasicFunctionNames forms take one, two and four arguments. offset and count are
    // bound only together, after libName.
    Def<py::overload_cast<const BasicFunctionNameCallback&>(&IConnection::GetBasicFunctionNames)>(
        cls, "GetBasicFunctionNames", "Get Velto BASIC function names", "None", functionHandler);
    Def<py::overload_cast<const BasicFunctionNameCallback&, std::string_view>(&IConnection::GetBasicFunctionNames)>(
        cls, "GetBasicFunctionNames", "Get Velto BASIC function names", "None", functionHandler, libName);
    Def<py::overload_cast<const BasicFunctionNameCallback&, std::string_view, std::uint32_t, std::uint32_t>(
        &IConnection::GetBasicFunctionNames)>(cls, "GetBasicFunctionNames", "Get Velto BASIC function names", "None",
                                              functionHandler, libName, offset, namesCount);

    const Arg infosCount{"count", "Maximum number of function infos to be returned"};
    // GetBasicFunctionInfos repeats the one-, two- and four-argument forms, with an info callback
    // in place of the name callback.
    Def<py::overload_cast<const BasicFunctionInfoCallback&>(&IConnection::GetBasicFunctionInfos)>(
        cls, "GetBasicFunctionInfos", "Get Velto BASIC function infos", "None", functionHandler);
    Def<py::overload_cast<const BasicFunctionInfoCallback&, std::string_view>(&IConnection::GetBasicFunctionInfos)>(
        cls, "GetBasicFunctionInfos", "Get list of Velto BASIC function infos", "None", functionHandler, libName);
    Def<py::overload_cast<const BasicFunctionInfoCallback&, std::string_view, std::uint32_t, std::uint32_t>(
        &IConnection::GetBasicFunctionInfos)>(cls, "GetBasicFunctionInfos", "Get list of Velto BASIC function infos",
                                              "None", functionHandler, libName, offset, infosCount);
}

}  // namespace Velto::PelluxApi::Python
