// What the toolkit's native tests share: a fresh headless screen, a
// scratch working folder (the trace file "debug" is written there) and the
// native layer's seams installed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "../recording.h"
#include "base/low/debug.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "wux/parent.h"
#include "wux/win/winmain.h"

// Debian's fontconfig loses a block while it parses its configuration;
// Mesa's off-screen renderer, behind the OpenGL plug-in, keeps its
// allocations and threads for the process.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libOSMesa.so\nleak:libglapi.so\nleak:libLLVM\n";
}

class WinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* why = MissingDisplay()) GTEST_SKIP() << why;
    NWTestReset(1280, 1024, 24);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    cwd_ = here;
    ASSERT_EQ(chdir(scratch_.path().c_str()), 0);
    WINCloseTraceFile();
    savedMode_ = DebugMode;
    WINInstallNativeLayer();
  }
  void TearDown() override {
    // Skipped before SetUp moved into the scratch folder: nothing to undo.
    if (cwd_.empty()) return;
    WINCloseTraceFile();
    DebugMode = savedMode_;
    ASSERT_EQ(chdir(cwd_.c_str()), 0);
  }
  // What the traces wrote to "debug" so far.
  std::string Traced() const { return ReadFile(scratch_.file("debug")); }

  TempDir scratch_;

 private:
  std::string cwd_;
  int savedMode_ = 0;
};

// A widget of a class that does not exist yet: its class index and name,
// and optionally a native control standing in for its own.
class FakeWidget : public RecElement {
 public:
  FakeWidget(WUXParent* parent, const char* name, int index, const char* className, NWHWND control = nullptr)
      : RecElement(parent, name, index), className_(className), control_(control) {}
  const char* GetClassName() const override { return className_; }
  void* GetNTVElement() const override { return control_; }
  void SetControl(NWHWND control) { control_ = control; }

 private:
  const char* className_;
  NWHWND control_;
};

// An area that answers as another area-like class (a title bar, a tab
// control).
class FakeArea : public WUXArea {
 public:
  template <class... A>
  FakeArea(WUXParent* parent, const char* name, int index, const char* className, A... args)
      : WUXArea(parent, name, args...), index_(index), className_(className) {}
  int GetClassIndex() const override { return index_; }
  const char* GetClassName() const override { return className_; }

 private:
  int index_;
  const char* className_;
};
