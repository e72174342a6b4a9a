#include "resources/resource_library.hpp"

#include <map>
#include <string_view>

namespace Velto::PelluxApi::Shared {

#define VELTO_RESOURCE_DOCUMENT(symbol, name) \
    extern const char symbol[];               \
    extern const std::size_t symbol##_size;
#include "embedded_documents.inc"
#undef VELTO_RESOURCE_DOCUMENT

namespace {

struct ResourceDocument {
    const char* data;
    std::size_t size;
};

// Built while the library loads, read-only afterwards; the documents stay
// where the loader mapped them and are never copied.
const std::map<std::string_view, ResourceDocument> kDocuments = {
#define VELTO_RESOURCE_DOCUMENT(symbol, name) {name, {symbol, symbol##_size}},
#include "embedded_documents.inc"
#undef VELTO_RESOURCE_DOCUMENT
};

}  // namespace
}  // namespace Velto::PelluxApi::Shared

extern "C" const void* kyx_get_resource(const char* name, std::size_t* size) {
    using Velto::PelluxApi::Shared::kDocuments;
    // A null name is not found, like any name the table does not hold.
    const auto found = name == nullptr ? kDocuments.end() : kDocuments.find(std::string_view(name));
    if (found == kDocuments.end()) {
        if (size) *size = 0;
        return nullptr;
    }
    if (size) *size = found->second.size;
    return found->second.data;
}
