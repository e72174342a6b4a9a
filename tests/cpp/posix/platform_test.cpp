/*
 * Checks the POSIX platform layer: fixed error numbers map to set texts, and a failed library load
 * or symbol lookup leaves an error number and text that LastError reports afterwards.
 */
#include <gtest/gtest.h>

#include "platform/platform.hpp"

using namespace Velto::PelluxApi;

TEST(Platform, SystemErrorTextsKeepWindowsWording) {
    EXPECT_EQ(Platform::SystemErrorText(5), "Access is denied.");
    EXPECT_EQ(Platform::SystemErrorText(126), "The specified module could not be found.");
    EXPECT_EQ(Platform::SystemErrorText(193), "%1 is not a valid Win32 application.");
    // A number with no entry in the table yields an empty string rather than a failure.
    EXPECT_EQ(Platform::SystemErrorText(0xDEAD), "");
}

TEST(Platform, FailedLoadReportsModuleNotFoundWithLoaderText) {
    EXPECT_EQ(Platform::LoadSharedLibrary("/nonexistent/Velto_PelluxApi_TCP.so"), nullptr);
    const auto error = Platform::LastError();
    EXPECT_EQ(error.number, Platform::kErrorModuleNotFound);
    EXPECT_NE(error.text.find("Velto_PelluxApi_TCP.so"), std::string::npos);
}

TEST(Platform, MissingSymbolReportsProcedureNotFound) {
    // A null path must still give a handle, so the lookup below fails only for want of the symbol.
    Platform::LibraryHandle self = Platform::LoadSharedLibrary(nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(Platform::FindSymbol(self, "no_such_symbol_anywhere"), nullptr);
    EXPECT_EQ(Platform::LastError().number, Platform::kErrorProcedureNotFound);
    EXPECT_TRUE(Platform::UnloadSharedLibrary(self));
}
