// The set-up of raster map-layer cases: drivers, the rendering library's
// hooks and tile manager, and an application whose current project (in
// styletabletest::gCurrent) holds the files the cases open.
#pragma once

#include <gtest/gtest.h>

#include "base/gdbfrmts/registration.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/renderers/layerrenderers.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/project.h"
#include "styletablefixture.h"

namespace rasterlayertest {

class RasterLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ALLRegister();
    TYRNInstallDataAccessHooks();
    TYRNInstallRasterLayerHooks();
    TYRNInstallHistogramHooks();
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    formerAppLinks = TYRNSetProjectAppHooks(&styletabletest::kAppLinks);
    app = new TKVApp("Test", 1, styletabletest::gArgv);
    formerApp = SetTKVApp(app);
    styletabletest::gCurrent = new TYRNProject(app, "<unnamed project>");
  }
  void TearDown() override {
    if (styletabletest::gCurrent) styletabletest::gCurrent->DestroyNow();
    styletabletest::gCurrent = nullptr;
    SetTKVApp(formerApp);
    app->DestroyNow();
    TYRNSetProjectAppHooks(formerAppLinks);
  }

  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
  const TYRNProjectAppHooks* formerAppLinks = nullptr;
};

}  // namespace rasterlayertest
