#include <gtest/gtest.h>

#include "shared/xml_reader.hpp"

using namespace Velto::PelluxApi::Shared;

// Here a directory opens as a file but cannot be read, which is what a file
// that fails part-way looks like to the reader.
TEST(XmlReader, AFileThatOpensButCannotBeReadSaysSo) {
    XmlDocument document;
    EXPECT_FALSE(document.LoadFile(::testing::TempDir()));
    EXPECT_EQ(document.error(), "Failed to read the file");
}
