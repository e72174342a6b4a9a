/*
 * Checks kyx_get_resource: a null, empty or inexactly matching name returns null and sets any
 * given size to zero, while the exact name returns data with a nonzero size.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "resources/resource_library.hpp"

TEST(ResourceLibrary, NullOrUnknownNameIsNotFound) {
    const char* const names[] = {nullptr, "", "Comms", "comms.resx", "Comms.resx "};
    for (const char* name : names) {
        std::size_t size = 12345;
        EXPECT_EQ(kyx_get_resource(name, &size), nullptr) << (name ? name : "(null)");
        EXPECT_EQ(size, 0u) << (name ? name : "(null)");
        EXPECT_EQ(kyx_get_resource(name, nullptr), nullptr) << (name ? name : "(null)");
    }
    std::size_t size = 0;
    EXPECT_NE(kyx_get_resource("Comms.resx", &size), nullptr);
    EXPECT_GT(size, 0u);
}
