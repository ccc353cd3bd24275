#include <gtest/gtest.h>

#include "com/dispatch.h"

// The driver sees the screen in its real pixels, as the program does, and asks the simulated
// SolidWorks over COM from one apartment.
int main(int argc, char** argv) {
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  bk::com::Apartment apartment;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
