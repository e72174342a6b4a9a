#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>

#include "shared/resource_categories.hpp"
#include "shared/resource_stores.hpp"
#include "shared/string_resources.hpp"

using namespace Velto::PelluxApi::Shared;
namespace Category = Velto::PelluxApi::Shared::ResourceCategory;

// The test program defines the resource library's export itself, which the
// ELF loader lets it do, so that every fetch is counted on its way to the
// library.
namespace {

// How often each document was fetched from the resource library.
std::map<std::string, int>& DocumentFetches() {
    static std::map<std::string, int> fetches;
    return fetches;
}

}  // namespace

extern "C" const void* kyx_get_resource(const char* name, std::size_t* size) {
    using Export = const void* (*)(const char*, std::size_t*);
    static const auto library_export = reinterpret_cast<Export>(
        dlsym(dlopen(VELTO_RESOURCE_LIBRARY, RTLD_NOW | RTLD_LOCAL), "kyx_get_resource"));
    if (name != nullptr) ++DocumentFetches()[name];
    return library_export(name, size);
}

TEST(ResourceStores, EachDocumentIsFetchedOnlyUntilItLoads) {
    const auto use_every_store = [] {
        AxisInfoStore::Instance();
        SystemErrorStore::Instance();
        ServexAlarmStore::Instance();
        CommsStore::Instance();
        EthercatIdStore::Instance();
        EthercatStandardAlarmStore::Instance();
        GetStringResource(Category::CommsType_Name, 42);
    };
    use_every_store();
    const std::map<std::string, int> loaded = DocumentFetches();
    for (const char* document : {"AxisInfo.resx", "SystemErrors.resx", "ServexAlarms.resx", "Comms.resx",
                                 "EthercatID.resx", "EthercatStandardAlarms.resx"}) {
        EXPECT_EQ(loaded.count(document), 1u) << document;
    }
    use_every_store();
    use_every_store();
    EXPECT_EQ(DocumentFetches(), loaded);
}
