#include <gtest/gtest.h>

TEST(PalewickCoreTest, LibraryLinks) { SUCCEED(); }
