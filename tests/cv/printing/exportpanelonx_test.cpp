// The export panel driven by a person at the X server: from the viewer's
// "ExportMap" action, a base name typed into the file name field and OK
// write a bitmap, or a web page with its picture, into the working
// directory, where outside readers read them, or hand a plot to the
// plotting program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "../panels/layerpanelfixture.h"
#include "../panels/onscreen.h"
#include "base/low/directory.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/prmfile.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/printing/exportformats.h"
#include "cv/printing/exportpanel.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace exportpanelonx_test {

namespace {

using screenperson::Person;

void StartShown() {
  TempDir* dir = new TempDir();  // the program keeps its files for the process
  ASSERT_NE(programstart::StartOnNewImage(*dir, 40, 30, 3), nullptr);
  ASSERT_TRUE(programstart::PumpUntil([] {
    return NWTestNativeWindow(static_cast<NWHWND>(ViewerWindow()->GetToolkitWindow()->GetNTVElement())) != 0 &&
           !ViewerWindow()->GetView()->IsRasterSizePending();
  }));
  programstart::Settle();
  gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);
}

// What the person's typing put into the file name field so far (the field
// takes the value into its own text only when the panel reads it).
std::string TKVExportPanel_FieldText() {
  TKVExportPanel* panel = TKVLatestExportPanel();
  HeapText native(panel ? panel->GetFileField()->GetNTVText() : nullptr);
  return native ? native.get() : "";
}

WUXWindow* PanelWindow() { return TKVLatestExportPanel() ? TKVLatestExportPanel()->GetWindow() : nullptr; }

void ClickElement(const Person& p, const char* name) {
  NWPoint at{};
  ASSERT_TRUE(screenperson::OnProgramOr(
      [&] {
        WUXWindow* w = PanelWindow();
        return w && onscreen::Middle(layerpanelfixture::Find(w, name), &at);
      },
      false))
      << name;
  p.Click(at.x, at.y);
}

// From the "ExportMap" action: the panel up, the base name typed into the
// file name field, the format chosen (from the end of the menu when
// negative) and OK pressed.
void ExportFromTheMenu(const Person& p, const std::string& base, int format) {
  screenperson::OnProgram([] { FindAction("ExportMap")->Invoke(nullptr, 0, nullptr); });
  const auto shown = p.WaitForWindow(NLSLookup("@TKVExport-PrintMapToFile:Print map to file"));
  ASSERT_NE(shown.xid, 0u);
  // The first click may only bring the new window forward, and on a
  // loaded server keys may arrive before the field has the focus: click
  // and type again until the field holds the name.
  const auto holds = [&] {
    return screenperson::OnProgramOr([&] { return TKVExportPanel_FieldText() == base; }, false);
  };
  for (int attempt = 0; attempt < 3 && !holds(); ++attempt) {
    ClickElement(p, "FileNameTF");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    p.Key(XK_End);
    for (int i = 0; i < 24; ++i) p.Key(XK_BackSpace);
    p.Type(base.c_str());
    Person::WaitUntil(holds, std::chrono::seconds(3));
  }
  EXPECT_TRUE(holds());
  screenperson::OnProgram([format] {
    TKVExportManager* manager = TKVLatestExportPanel()->GetManager();
    manager->GetMenu()->SetSelection(format < 0 ? manager->FormatCount() + format : format, 1, 0);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ClickElement(p, "okB");
}

}  // namespace

TEST(ExportPanelOnX, ABaseNameAndOkWriteTheBitmapIntoTheWorkingDirectory) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartShown();
    const std::string folder = IMPGetCWD();
    screenperson::WithPerson([&](const Person& p) {
      ExportFromTheMenu(p, "shown", 4);
      const std::string file = folder + "/shown.bmp";
      ASSERT_TRUE(Person::WaitUntil([&] { return access(file.c_str(), F_OK) == 0; }, std::chrono::seconds(20))) << file;
      EXPECT_TRUE(
          Person::WaitUntil([&] { return !p.Showing(NLSLookup("@TKVExport-PrintMapToFile:Print map to file")); },
                            std::chrono::seconds(10)));
      const std::string info = CommandOutput("gdalinfo " + ShellWord(file));
      EXPECT_NE(info.find("Band 3 Block="), std::string::npos) << info;
      EXPECT_EQ(info.find("Band 4"), std::string::npos) << info;
    });
  });
}

// The web page, the last kind the menu lists: the page and its picture
// beside it, the page parsed by python's HTML parser and its picture
// found where the page points.
TEST(ExportPanelOnX, AWebPageFromTheMenuRefersToItsPicture) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    StartShown();
    const std::string folder = IMPGetCWD();
    screenperson::WithPerson([&](const Person& p) {
      ExportFromTheMenu(p, "webpage", -1);
      const std::string page = folder + "/webpage.htm", picture = folder + "/webpage.jpg";
      ASSERT_TRUE(Person::WaitUntil([&] { return access(page.c_str(), F_OK) == 0; }, std::chrono::seconds(20))) << page;
      EXPECT_TRUE(
          Person::WaitUntil([&] { return !p.Showing(NLSLookup("@TKVExport-PrintMapToFile:Print map to file")); },
                            std::chrono::seconds(10)));
      const std::string found =
          CommandOutput("python3 -c " +
                        ShellWord("import html.parser, os, sys\n"
                                  "class P(html.parser.HTMLParser):\n"
                                  "  def handle_starttag(s, tag, attrs):\n"
                                  "    if tag == 'img': print(dict(attrs)['src'], os.path.exists(dict(attrs)['src']))\n"
                                  "P().feed(open(sys.argv[1]).read())\n") +
                        " " + ShellWord(page));
      EXPECT_EQ(found, picture + " True\n");
      const std::string info = CommandOutput("gdalinfo " + ShellWord(picture));
      EXPECT_NE(info.find("Driver: JPEG"), std::string::npos) << info;
      EXPECT_NE(info.find("Band 3 "), std::string::npos) << info;
    });
  });
}

// The plotter format, fourth in the menu: the plotting program (a stand-in
// that keeps the parameter file it is handed) gets the typed name with the
// plotter's extension and the paper. The name is short: the parameter file
// keeps 64 characters of it.
TEST(ExportPanelOnX, ThePlotterFormatHandsTheTypedNameToThePlottingProgram) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir master;
    setenv("ZYQMASTER", master.path().c_str(), 1);
    IMPMkDirectory(master.file("exe").c_str());
    WriteFile(master.file("exe/HPRTL.EXE"), "#!/bin/sh\ncp \"$ZYQ_PRMPRM\" handed.prm\n");
    chmod(master.file("exe/HPRTL.EXE").c_str(), 0755);
    StartShown();
    const std::string handed = std::string(IMPGetCWD()) + "/handed.prm";
    const std::string base = "/tmp/p" + std::to_string(getpid());
    screenperson::WithPerson([&](const Person& p) {
      ExportFromTheMenu(p, base, 3);
      ASSERT_TRUE(Person::WaitUntil([&] { return access(handed.c_str(), F_OK) == 0; }, std::chrono::seconds(20)));
      EXPECT_TRUE(
          Person::WaitUntil([&] { return !p.Showing(NLSLookup("@TKVExport-PrintMapToFile:Print map to file")); },
                            std::chrono::seconds(10)));
    });
    IMPOpen(0);
    IMPSetEnv("ZYQ_PRMPRM", handed.c_str());
    for (const auto& [key, value] :
         {std::pair<const char*, std::string>{"PLOTFILE;", base + ".rtl"}, {"PAPERSIZ;", "LETTER"}}) {
      char text[65] = "";
      EXPECT_EQ(IMPGetChar(key, text, 64), 0) << key;
      EXPECT_EQ(text, value) << key;
    }
    IMPOpen(0);
  });
}

}  // namespace exportpanelonx_test
