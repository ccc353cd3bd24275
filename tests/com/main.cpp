#include <gtest/gtest.h>

#include "com/dispatch.h"

// The whole test program runs in one COM apartment with the message filter, as the tool does.
int main(int argc, char** argv) {
  bk::com::Apartment apartment;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
