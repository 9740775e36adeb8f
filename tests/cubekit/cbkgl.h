// An OpenGL context for the cube viewer's drawing cases: a window of the
// window layer's screen with a context made current on it, and the OpenGL
// table from the plug-in the build puts in the test installation.
#pragma once

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "platform/nw/nw.h"
#include "platform/nw/nwgl.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "wux/opengl.h"

// Mesa's off-screen renderer keeps its allocations and threads for the
// process.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libOSMesa.so\nleak:libglapi.so\nleak:libLLVM\n";
}

class GLCase : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64, kHeight = 64;
  void SetUp() override {
    if (const char* why = MissingDisplay()) GTEST_SKIP() << why;
    if (!OpenGLWrapper::IsOpenGLAvailable()) GTEST_SKIP() << "no OpenGL renderer (libosmesa6)";
    gl_ = OpenGLWrapper::GetInstance();
    NWWndClass wc{};
    wc.lpfnWndProc = NWDefWindowProc;
    wc.hInstance = NWGetModuleHandle();
    wc.lpszClassName = "CbkGLCase";
    NWRegisterClass(&wc);
    hwnd_ = NWCreateWindowEx(0, "CbkGLCase", "", NW_WS_POPUP | NW_WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                             NWGetModuleHandle(), nullptr);
    ASSERT_NE(hwnd_, nullptr);
    context_ = NWGLCreateContext(hwnd_);
    ASSERT_NE(context_, nullptr);
    ASSERT_TRUE(NWGLMakeCurrent(hwnd_, context_));
    gl_->glClearColor(0, 0, 0, 1);
    gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void TearDown() override {
    if (context_) NWGLDeleteContext(context_);
    if (hwnd_) NWDestroyWindow(hwnd_);
  }
  // The pixel at (x, y) from the bottom left, 0xRRGGBB.
  uint32_t Pixel(int x, int y, unsigned buffer = GL_BACK) {
    unsigned char rgba[4] = {0, 0, 0, 0};
    gl_->glReadBuffer(buffer);
    gl_->glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return (uint32_t(rgba[0]) << 16) | (uint32_t(rgba[1]) << 8) | rgba[2];
  }
  std::vector<unsigned char> All(unsigned buffer) {
    std::vector<unsigned char> rgba(size_t(kWidth) * kHeight * 4);
    gl_->glReadBuffer(buffer);
    gl_->glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

  ScopedEnv group_{"ZYQGROUP", ZYQ_TEST_SHARE};
  OpenGLWrapper* gl_ = nullptr;
  NWHWND hwnd_ = nullptr;
  void* context_ = nullptr;
};
