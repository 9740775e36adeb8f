// Runs a test body in a child process with the native file driver, the
// rendering library's file hooks and a tile manager, as a program has them;
// the child's failures are reported on its error stream.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilemanager.h"

namespace filechild {

template <class F>
void InChild(const char* what, F body) {
  const std::string passed = std::string(what) + " passed";
  EXPECT_EXIT(
      {
        dup2(2, 1);
        IDBRegister();
        TYRNInstallDataAccessHooks();
        TYRNInstallRasterLayerHooks();
        if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
        body();
        std::fprintf(stderr, "%s %s\n", what, ::testing::Test::HasFailure() ? "failed" : "passed");
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), passed);
}

}  // namespace filechild
