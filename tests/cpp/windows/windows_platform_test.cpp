// The kernel32 side of the platform layer: loader errors, the system's error
// texts and the debugger trace.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/platform.hpp"
#include "shared/error_codes.hpp"
#include "shared/utilities.hpp"
#include "system_text.hpp"

using namespace Velto::PelluxApi;

namespace {

// Only the last byte is checked, so a text ending in either CR or LF counts, and an empty text
// never does.
bool EndsWithLineBreak(std::string_view text) {
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

}  // namespace

TEST(WindowsPlatform, LoaderFailuresKeepTheSystemNumberAndText) {
    // The directory does not exist, so the load must fail and leave the module-not-found number
    // behind.
    EXPECT_EQ(Platform::LoadSharedLibrary("C:\\velto-nonexistent\\Velto_PelluxApi_TCP.dll"), nullptr);
    Platform::LastErrorInfo error = Platform::LastError();
    EXPECT_EQ(error.number, Platform::kErrorModuleNotFound);
    // 126 is the Windows module-not-found number; the stored text must match what the ANSI message
    // call gives for it, word for word.
    EXPECT_EQ(error.text, SystemTextThroughAnsiCall(126));
    EXPECT_FALSE(error.text.empty());

    // Loaded by name, so the loader takes the copy already mapped into every process, and the
    // lookups below have a real module to search.
    const Platform::LibraryHandle kernel = Platform::LoadSharedLibrary("kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    EXPECT_NE(Platform::FindSymbol(kernel, "GetLastError"), nullptr);
    EXPECT_EQ(Platform::FindSymbol(kernel, "velto_no_such_export"), nullptr);
    // Calls in between must not lose the number.
    SetLastError(0);
    // SetLastError(0) just cleared the thread's own value, so getting the procedure-not-found
    // number back here means the platform layer kept it from the failed lookup.
    EXPECT_EQ(Platform::LastError().number, Platform::kErrorProcedureNotFound);
    EXPECT_TRUE(Platform::UnloadSharedLibrary(kernel));
    // A null handle is refused with false.
    EXPECT_FALSE(Platform::UnloadSharedLibrary(nullptr));
}

TEST(WindowsPlatform, SystemErrorEntriesHoldTheSystemsTextOnce) {
    // Each number is looked up twice below, so the second lookup exercises the cache rather than
    // the system call.
    for (const std::uint32_t number : {2u, 5u, 126u, 127u, 193u, 10061u}) {
        const Shared::ErrorEntry& entry = Shared::GetSystemErrorEntry(number);
        EXPECT_EQ(entry.code, number);
        // The name is built from the decimal number, so 10061 gives "SysErr_10061".
        EXPECT_EQ(entry.name, "SysErr_" + std::to_string(number));
        EXPECT_EQ(entry.message, SystemTextThroughAnsiCall(number)) << number;
        EXPECT_FALSE(entry.message.empty()) << number;
        // The stored text carries no trailing CR or LF.
        EXPECT_FALSE(EndsWithLineBreak(entry.message)) << number;
        // The message is a view, and the byte just past it must be a NUL, so its data() can be
        // handed on as a C string.
        EXPECT_EQ(entry.message.data()[entry.message.size()], '\0') << number;

        // A second lookup serves the stored entry and its texts.
        const Shared::ErrorEntry& again = Shared::GetSystemErrorEntry(number);
        // The same entry object, the same message buffer, and GetSystemErrorStringRef returning
        // that very member all show the text is fetched and stored only once per number.
        EXPECT_EQ(&again, &entry);
        EXPECT_EQ(again.message.data(), entry.message.data());
        EXPECT_EQ(&Shared::GetSystemErrorStringRef(number), &entry.message);
    }
    // Inserts are left as written.
    EXPECT_NE(Shared::GetSystemErrorEntry(193).message.find("%1"), std::string_view::npos);
}

TEST(WindowsPlatform, NumberWithoutSystemTextIsCachedWithEmptyMessage) {
    constexpr std::uint32_t kUnknown = 0xDEAD;
    // Precondition: the system has no text for this number, otherwise the test below proves
    // nothing.
    ASSERT_TRUE(SystemTextThroughAnsiCall(kUnknown).empty());
    const Shared::ErrorEntry& entry = Shared::GetSystemErrorEntry(kUnknown);
    // 0xDEAD is 57005, and the name uses the decimal form.
    EXPECT_EQ(entry.name, "SysErr_57005");
    // A number without system text still gets a cached entry; only its message is empty.
    EXPECT_EQ(entry.message, "");
    EXPECT_EQ(&Shared::GetSystemErrorEntry(kUnknown), &entry);
    // GetErrorName is expected to resolve this ErrorCode value to the same name as the system
    // entry.
    EXPECT_EQ(Shared::GetErrorName(static_cast<Shared::ErrorCode>(0x2'0000'DEADull)), "SysErr_57005");
}

namespace {

// OutputDebugStringA raises DBG_PRINTEXCEPTION_C with the text before any
// debugger sees it; a first vectored handler takes the text and goes on.
std::string g_debugger_output;

// Runs inside the OutputDebugStringA call, on the same thread, before any debugger is asked.
LONG CALLBACK TakeDebuggerOutput(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    // Other exceptions are passed on untouched, and fewer than two parameters means there is no
    // text pointer to read.
    if (record.ExceptionCode != DBG_PRINTEXCEPTION_C || record.NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    // Parameter 1 is the address of the ANSI text (parameter 0 is its length). Appending lets
    // several traces collect in order.
    g_debugger_output += reinterpret_cast<const char*>(record.ExceptionInformation[1]);
    // Resumes at the point of the raise, so OutputDebugStringA returns as if the text had been
    // delivered.
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

TEST(WindowsPlatform, DebugTraceGoesToTheDebuggerAsOneStampedLine) {
    g_debugger_output.clear();
    // A first argument of 1 puts the handler ahead of any other vectored handler, so it sees the
    // print exception first.
    void* const handler = AddVectoredExceptionHandler(1, TakeDebuggerOutput);
    ASSERT_NE(handler, nullptr);
    Shared::DebugTrace("value %d", 42);
    Shared::DebugTrace("%s", "");
    // Removed before the checks, so a failing ASSERT cannot leave the handler installed.
    RemoveVectoredExceptionHandler(handler);

    // "YYYY-MM-DD HH:MM:SS value 42\n"; the empty text writes nothing.
    const std::string& out = g_debugger_output;
    // 20 bytes of "YYYY-MM-DD HH:MM:SS ", 8 of "value 42" and 1 for the line feed make 29. Any
    // output from the empty trace would make the size larger.
    ASSERT_EQ(out.size(), 20u + 8u + 1u) << out;
    // Positions 0-3 hold the year, 5-6 the month, 8-9 the day, 11-12 the hour, 14-15 the minute
    // and 17-18 the second.
    for (const std::size_t digit : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u}) {
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(out[digit]))) << out;
    }
    // Joins the separators at positions 4, 7, 10, 13 and 16 into one string, so a single
    // comparison checks all five.
    EXPECT_EQ(out.substr(4, 1) + out.substr(7, 1) + out.substr(10, 1) + out.substr(13, 1) + out.substr(16, 1),
              "-- ::");
    EXPECT_EQ(out.substr(19), " value 42\n");
}
