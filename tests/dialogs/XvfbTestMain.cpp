#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include <QApplication>

#include "XvfbServer.h"

// Qt's xcb platform asks the session bus about accessibility, and libdbus keeps that buffer for
// the life of the process. Only windows on a real display bring libdbus in.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

// The display comes before the application, which connects to it once, and goes after it.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::optional<tarvix::XvfbServer> display;
  if (GTEST_FLAG_GET(list_tests)) {
    // Listing the tests, as ctest does before running them, needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
  } else {
    tarvix::XvfbServer::Options options;
#ifdef TARVIX_WITH_WINDOW_MANAGER
    options.windowManager = true;
#endif
    display.emplace(options);
    if (!display->IsUp()) {
      std::fputs("Xvfb or its window manager did not start.\n", stderr);
      return EXIT_FAILURE;
    }
    display->UseInThisProcess();
  }
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
