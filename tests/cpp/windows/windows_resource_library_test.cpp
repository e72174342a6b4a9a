// The resource DLL as a connection to it from outside sees it: one export,
// kyx_get_resource by name, handing out the documents byte for byte.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using GetResource = const void* (*)(const char* name, std::size_t* size);

namespace {

// GetModuleFileNameW with a null module gives the running test executable's own path; its folder
// holds the "documents" directory read below.
std::filesystem::path ProgramDirectory() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length)).parent_path();
}

// Binary mode reads the file byte for byte, with no line-end translation, so it can be compared
// with the DLL's copy exactly.
std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The names in the DLL's export directory.
std::vector<std::string> ExportedNames(HMODULE module) {
    // Walks the PE headers from the module base: e_lfanew locates the NT headers, and these are
    // read in their 64-bit layout, so the module must be a 64-bit image.
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // A module with no export directory has no names, so an empty list comes back.
    if (directory.Size == 0) return {};
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    // AddressOfNames is an RVA to an array of further RVAs, one per exported name, each pointing
    // at a NUL-terminated string.
    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    std::vector<std::string> result;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) result.emplace_back(reinterpret_cast<const char*>(base + names[i]));
    // Equal counts mean every exported function has a name, so no ordinal-only export can hide
    // beside the listed names.
    EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames);
    return result;
}

// Each test gets a freshly loaded library, with the export looked up by name the way an outside
// caller would do it.
class WindowsResourceLibrary : public testing::Test {
protected:
    void SetUp() override {
        library_ = LoadLibraryA(VELTO_RESOURCE_LIBRARY);
        ASSERT_NE(library_, nullptr);
        // GetProcAddress returns FARPROC; going through void* converts it to the typed function
        // pointer.
        get_resource_ =
            reinterpret_cast<GetResource>(reinterpret_cast<void*>(GetProcAddress(library_, "kyx_get_resource")));
        ASSERT_NE(get_resource_, nullptr);
    }
    // Each SetUp load is matched by this one free after the test.
    void TearDown() override { FreeLibrary(library_); }

    HMODULE library_ = nullptr;
    GetResource get_resource_ = nullptr;
};

}  // namespace

TEST_F(WindowsResourceLibrary, ItsOneExportIsKyxGetResource) {
    EXPECT_EQ(ExportedNames(library_), std::vector<std::string>{"kyx_get_resource"});
}

TEST_F(WindowsResourceLibrary, HandsOutEachDocumentByteForByte) {
    std::size_t documents = 0;
    // Every file in the documents folder next to the executable must be served under its file
    // name.
    for (const auto& file : std::filesystem::directory_iterator(ProgramDirectory() / "documents")) {
        const std::string name = file.path().filename().string();
        const std::string expected = FileBytes(file.path());
        ASSERT_FALSE(expected.empty()) << name;
        // Starts at 1, not 0, so a lookup that leaves the size unwritten cannot pass by chance.
        std::size_t size = 1;
        const void* data = get_resource_(name.c_str(), &size);
        ASSERT_NE(data, nullptr) << name;
        EXPECT_EQ(size, expected.size()) << name;
        EXPECT_TRUE(std::string(static_cast<const char*>(data), size) == expected) << name;
        // A null size pointer is accepted, and the same pointer comes back, so the data has fixed
        // storage inside the DLL.
        EXPECT_EQ(get_resource_(name.c_str(), nullptr), data) << name;
        ++documents;
    }
    // Exactly six documents are expected, so a file added or dropped shows up here.
    EXPECT_EQ(documents, 6u);

    // None of these names matches a document, because the lookup is exact. An unknown name gives
    // null and resets the size to 0.
    for (const char* unknown : {"axisinfo.resx", "AxisInfo", "AxisInfo.resx "}) {
        std::size_t size = 1;
        EXPECT_EQ(get_resource_(unknown, &size), nullptr) << unknown;
        EXPECT_EQ(size, 0u) << unknown;
    }
}
