// The program's start-up run in the test's own process as its main runs
// it, without the endless loop, on the headless screen.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shell/initmanager.h"
#include "cv/shell/startup.h"
#include "cv/shell/widgetfactories.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wuutil.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace programstart {

// Starts with the preferences and the data files, each named after "-f" in
// turn (beforeStages runs once the toolkit is up, before the first stage);
// false when it could not. The preferences are a file named on the command
// line, which the program only reads; with ownPreferences they are the
// user's own file in the home instead ("brisel.prf", written only when it
// is not there yet), which the program keeps from one run to the next.
inline bool StartLikeTheProgramOn(const TempDir& dir, const char* preferences, const std::vector<std::string>& files,
                                  void (*beforeStages)() = nullptr, bool ownPreferences = false) {
  if (!ownPreferences)
    WriteFile(dir.file("test.prf"), preferences);
  else if (access(dir.file("brisel.prf").c_str(), F_OK) != 0)
    WriteFile(dir.file("brisel.prf"), preferences);
  setenv("HOME", dir.path().c_str(), 1);
  setenv("ZYQGROUP", ZYQ_TEST_SHARE, 1);
  if (chdir(dir.path().c_str()) != 0) return false;
  // The start keeps the words it was given for the life of the process.
  static std::vector<std::string> words;
  static std::vector<char*> argv;
  words = {"brisel"};
  if (!ownPreferences) words.insert(words.end(), {"-rpreffile", dir.file("test.prf")});
  for (const std::string& file : files) words.insert(words.end(), {"-f", file});
  argv.clear();
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  WINInstallNativeLayer();
  WuxWinMain(NWGetModuleHandle(), argc, argv.data());
  SetupProgramHome();
  PrepareParameterFile(argc, argv.data());
  WUSetShutdownFunction(HShutdown);
  // Without the program's element factories the actions make no menu
  // entries or tool buttons, and the window would lack its tool-bar rows.
  InstallWidgetFactories();
  LegacyLayerInit(argc, argv.data(), "brisel");
  WUDispatchEvents(EvLow);
  if (beforeStages) beforeStages();
  static BriselArgs frame;
  frame.argc = argc;
  frame.argv = argv.data();
  CreateInitManager(&frame)->Start();
  return true;
}

// Starts with the preferences and the one data file.
inline bool StartLikeTheProgram(const TempDir& dir, const char* preferences, const std::string& file,
                                void (*beforeStages)() = nullptr, bool ownPreferences = false) {
  return StartLikeTheProgramOn(dir, preferences, {file}, beforeStages, ownPreferences);
}

// Runs the program's events until done() holds; false after 30 s.
template <class Done>
bool PumpUntil(Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    NWTestPumpUntilIdle(200);
    gpoDispatcher->Dispatch(EvAllButLowest);
    if (done()) return true;
  }
  return false;
}

// Runs the program's events until none is left, the screen's messages
// with them; at most 10 s.
inline void Settle() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    const int messages = NWTestPumpUntilIdle(200);
    int served = 0;
    while (served < 1000 && gpoDispatcher->Dispatch(EvAllButLowest)) ++served;
    if (messages == 0 && served == 0) return;
  }
}

// A person's pause at the screen: its clock moves on a second, so that the
// next press starts a gesture of its own and not a double click.
inline void Pause() {
  static int64_t skew = 0;
  static const bool installed = [] {
    NWTestSetClock([] {
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) + skew;
    });
    return true;
  }();
  (void)installed;
  skew += 1000000;
}

// The RGB layer the started program's viewer window shows, once it shows
// one; null when none came within the wait.
inline TYRNMapRGBLayer* ShownRGBLayer() {
  TYRNMapRGBLayer* layer = nullptr;
  PumpUntil([&] {
    TYRNProject* project = GetTKVApp() ? GetTKVApp()->GetProject(0) : nullptr;
    TYRNMap* map = project && project->GetViewWindow() ? ViewerCurrentMap() : nullptr;
    layer = map ? dynamic_cast<TYRNMapRGBLayer*>(map->GetCurrentLayer("TYRNMapRGBLayer")) : nullptr;
    return layer != nullptr;
  });
  return layer;
}

// Runs the program's events until its viewer window is on the screen
// with its view sized; the screen's pump then brings a person's input to
// the loops of its questions and panels too. False after the wait.
inline bool UntilViewerShown() {
  const bool shown = PumpUntil([] {
    TYRNViewWindow* window = ViewerWindow();
    return window && NWTestNativeWindow(static_cast<NWHWND>(window->GetToolkitWindow()->GetNTVElement())) != 0 &&
           !window->GetView()->IsRasterSizePending();
  });
  Settle();
  gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
  return shown;
}

// Starts on a new native file of 8-bit channels; the RGB layer shown, or
// null.
inline TYRNMapRGBLayer* StartOnNewImage(const TempDir& dir, int width, int height, int bands,
                                        bool ownPreferences = false) {
  const std::string path = dir.file("scene.zyq");
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), width, height, bands, 1, "BAND");
  if (!fp) return nullptr;
  GDBClose(fp);
  return StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path, nullptr, ownPreferences) ? ShownRGBLayer() : nullptr;
}

}  // namespace programstart
