// A parameter file of the test's own, in its working folder, naming the
// displays that a test opens, and the substitute they are served by.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "displayserver.h"
#include "testsupport.h"

#include "base/low/prmfile.h"

class DeviceTest : public ::testing::Test {
 protected:
  // Starts the substitute (a 512 x 512 display of three image and two
  // graphic planes unless the options say otherwise).
  void Serve(std::vector<std::string> options = {}) { server_ = std::make_unique<SubstituteServer>(options); }
  int port() const { return server_->port(); }

  // The parameter `name` naming `device` ("VD1:"), and the device's entry
  // of integers (kind, x size, y size, image planes, graphic planes, port).
  void Define(const char* name, const char* device, std::vector<float> entry = {}) {
    ASSERT_EQ(IMPDefParm(name, "display", 'C', 0, 0, 0, device), 1);
    IMPPutChar(name, device);
    if (entry.empty()) return;
    std::string key = device;
    key.back() = '#';
    ASSERT_EQ(IMPDefParm(key.c_str(), "display entry", 'N', 0, -1e9, 1e9, nullptr), 1);
    ASSERT_EQ(IMPPutReal(key.c_str(), entry.data(), static_cast<int>(entry.size())), 0);
  }
  // A display of kind 19 on the substitute.
  void DefineDisplay(const char* name, const char* device, float width = 200, float height = 100, float imagePlanes = 3,
                     float graphicPlanes = 2) {
    Define(name, device, {19, width, height, imagePlanes, graphicPlanes, static_cast<float>(port())});
  }

  TempDir dir_;
  OwnParameterFile parameters_{dir_.path()};
  std::unique_ptr<SubstituteServer> server_;
};
