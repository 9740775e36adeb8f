// The update check in the started program: update.cfg and update.dat in a
// folder of their own, a fetcher "update" and a desktop opener "xdg-open"
// of the test's own on the search path that only write down their
// arguments, and the windows the check shows read back.
#include "cv/shell/updatecheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../panels/elementsearch.h"
#include "base/low/environment.h"
#include "cv/app/tkvapp.h"
#include "cv/viewer/viewwindowcommands.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/window.h"

namespace updatecheck_test {
namespace {

std::string gEtc;
std::vector<std::string> gDialogs;

char* FindInEtc(const char* subdirectory, const char* name) {
  const std::string path = gEtc + "/" + name;
  struct stat st;
  if (strcmp(subdirectory, "etc") != 0 || stat(path.c_str(), &st) != 0) return nullptr;
  return strdup(path.c_str());
}

int RecordDialog(WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
  std::string text;
  for (char** l = lines; l && *l; ++l) text += std::string(*l) + "\n";
  gDialogs.push_back(text);
  return 1;
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A program that writes its arguments, one a line, into the record file.
void WriteRecorder(const std::string& program, const std::string& record) {
  WriteFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + ".part'\nmv '" +
                         record + ".part' '" + record + "'\n");
  chmod(program.c_str(), 0755);
}

// What the recorder wrote, once it has, within ten seconds; empty when it
// was not started.
std::string Recorded(const std::string& record, int seconds = 10) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  struct stat st;
  while (stat(record.c_str(), &st) != 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return Read(record);
}

struct Installation {
  TempDir dir;
  std::string bin, fetched, opened;
  std::string product;

  // The files in an "etc" folder whose name holds blanks and quotes.
  explicit Installation(const char* etcName = "e t\"c'") {
    unsetenv("DISPLAY");
    EXPECT_NE(programstart::StartOnNewImage(dir, 16, 16, 1), nullptr);
    bin = dir.file("bin");
    mkdir(bin.c_str(), 0755);
    fetched = dir.file("fetched.txt");
    opened = dir.file("opened.txt");
    WriteRecorder(bin + "/update", fetched);
    WriteRecorder(bin + "/xdg-open", opened);
    setenv("PATH", (bin + ":" + getenv("PATH")).c_str(), 1);
    gEtc = dir.file(etcName);
    mkdir(gEtc.c_str(), 0755);
    IMPOverrideFindFileFunc(FindInEtc);
    WUXSetDialogShower(RecordDialog);
    setenv("ZYQ_AUTOUPDATE", "http://127.0.0.1:9/autoupdate/", 1);
    product = std::string(GetTKVApp()->GetInstallName()) + " V9.1.0";
  }
  std::string Cfg() const { return gEtc + "/update.cfg"; }
  std::string Dat() const { return gEtc + "/update.dat"; }
  int Check(int period) {
    gDialogs.clear();
    const int result = TKVUpdateCheck(GetTKVApp()->GetDisplay(), GetTKVApp()->GetInstallName(), "V9.1.0", 0, period);
    programstart::Settle();
    return result;
  }
};

long LastCheck(const std::string& cfg) {
  const std::string text = Read(cfg);
  const size_t at = text.find("LAST_CHECK=");
  return at == std::string::npos ? -1 : atol(text.c_str() + at + 11);
}

TEST(UpdateCheckInTheProgram, SwitchesPeriodAndTheFetcherStartedWithItsArgumentsWhole) {
  IN_FRESH_PROCESS([] {
    Installation s;
    // Without the list nothing is read or written.
    WriteFile(s.Cfg(), "CHECK_FOR_UPDATE=YES\nLAST_CHECK=0\n");
    EXPECT_EQ(s.Check(60), 0);
    EXPECT_EQ(Read(s.Cfg()), "CHECK_FOR_UPDATE=YES\nLAST_CHECK=0\n");
    EXPECT_EQ(s.Check(-1), 0);
    EXPECT_TRUE(gDialogs.empty());

    // Checking off: the files are opened and closed, nothing more.
    WriteFile(s.Dat(), "PRODUCT_NAME=" + s.product + "\nUPDATE=New\n");
    WriteFile(s.Cfg(), "NOTIFY=YES\nLAST_CHECK=0\n");
    EXPECT_EQ(s.Check(60), 1);
    EXPECT_EQ(Read(s.Cfg()), "NOTIFY=YES\nLAST_CHECK=0\n");
    EXPECT_EQ(UpdatePanel::Shown(), nullptr);

    // "YESxyz" turns checking on and leaves notification off; a last check
    // in the future starts the fetcher, and the file says so.
    const long now = static_cast<long>(time(nullptr));
    WriteFile(s.Cfg(), "check_for_update=YESxyz\nNOTIFY=YESxyz\nLAST_CHECK=" + std::to_string(now + 100000) + "\n");
    EXPECT_EQ(s.Check(60), 1);
    EXPECT_EQ(Recorded(s.fetched), "http://127.0.0.1:9/autoupdate/update.dat\n-o\n" + s.Dat() + "\n");
    EXPECT_EQ(UpdatePanel::Shown(), nullptr) << "notification was off";
    EXPECT_EQ(Read(s.Cfg()).substr(0, 38), "CHECK_FOR_UPDATE=YES\nNOTIFY=YES\nLAST_C");
    EXPECT_NEAR(LastCheck(s.Cfg()), now, 5);

    // Checked just now: no fetch within the period; notification on shows
    // the window and turns it off again.
    std::remove(s.fetched.c_str());
    EXPECT_EQ(s.Check(60), 1);
    ASSERT_NE(UpdatePanel::Shown(), nullptr);
    EXPECT_EQ(Read(s.Cfg()).substr(0, 31), "CHECK_FOR_UPDATE=YES\nNOTIFY=NO\n");
    EXPECT_EQ(Recorded(s.fetched, 1), "");
    UpdatePanel::Shown()->OnLater();
    programstart::Settle();

    // Without an address set nothing is fetched, and the file still
    // records the attempt.
    unsetenv("ZYQ_AUTOUPDATE");
    WriteFile(s.Cfg(), "CHECK_FOR_UPDATE=YES\nNOTIFY=NO\nLAST_CHECK=0\n");
    EXPECT_EQ(s.Check(60), 1);
    EXPECT_EQ(Recorded(s.fetched, 1), "");
    EXPECT_EQ(Read(s.Cfg()).substr(0, 32), "CHECK_FOR_UPDATE=YES\nNOTIFY=YES\n");
  });
}

TEST(UpdateCheckInTheProgram, AManualCheckShowsTheListedUpdateOrSaysItIsUpToDate) {
  IN_FRESH_PROCESS([] {
    Installation s("etc");
    // Off and not to notify: a check the user asks for still shows the
    // window, with the box pressed, and never fetches.
    WriteFile(s.Cfg(), "CHECK_FOR_UPDATE=NO\nNOTIFY=NO\nLAST_CHECK=0\n");
    std::string upper = s.product;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    WriteFile(s.Dat(),
              "PRODUCT_NAME=Other V1\nUPDATE=Not ours\nPAGE=https://example.org/other\n"
              "PRODUCT_NAME=" +
                  upper +
                  "\r\nUPDATE=First\nPAGE=https://example.org/first\nHELLO=x\n"
                  "UPDATE=Release 9.2 is out\nPAGE=https://example.org/9.2\nPRODUCT_NAME=Third\nUPDATE=Late\n");
    EXPECT_EQ(s.Check(-1), 1);
    UpdatePanel* panel = UpdatePanel::Shown();
    ASSERT_NE(panel, nullptr);
    WUXWindow* window = panel->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->GetText(), "Update Available");
    EXPECT_TRUE(window->IsShowing());
    EXPECT_STREQ(window->FindElement("seUpdateA|ProductL")->GetText(), s.product.c_str());
    EXPECT_STREQ(window->FindElement("seUpdateA|UpdateL")->GetText(), "Release 9.2 is out");
    EXPECT_STREQ(window->FindElement("seUpdateA|PageL")->GetText(), "https://example.org/9.2");
    auto* ask = dynamic_cast<WUXCheckBox*>(FindBelow(window, "AskAgainCB"));
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->GetPressed(), 1);
    EXPECT_EQ(Recorded(s.fetched, 1), "");

    // "Get Update" opens the page and closes; the pressed box turns
    // checking off for good.
    WUXElement* get = FindBelow(window, "GetUpdateB");
    ASSERT_NE(get, nullptr);
    EXPECT_TRUE(get->IsSensitive());
    get->SendEvent(new WUXSelectEvent(get));
    programstart::Settle();
    EXPECT_EQ(Recorded(s.opened), "https://example.org/9.2\n");
    EXPECT_EQ(UpdatePanel::Shown(), nullptr);
    EXPECT_EQ(Read(s.Cfg()).substr(0, 30), "CHECK_FOR_UPDATE=NO\nNOTIFY=NO\n");

    // A page that is no web address is shown but never opened.
    std::remove(s.opened.c_str());
    for (const char* page : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "http://"}) {
      WriteFile(s.Dat(), "PRODUCT_NAME=" + s.product + "\nUPDATE=u\nPAGE=" + page + "\n");
      EXPECT_EQ(s.Check(-1), 1);
      ASSERT_NE(UpdatePanel::Shown(), nullptr) << page;
      get = FindBelow(UpdatePanel::Shown()->GetWindow(), "GetUpdateB");
      EXPECT_FALSE(get->IsSensitive()) << page;
      UpdatePanel::Shown()->OnGetUpdate();
      programstart::Settle();
      EXPECT_EQ(UpdatePanel::Shown(), nullptr) << page;
    }
    EXPECT_EQ(Recorded(s.opened, 1), "");

    // Listed for another product only: up to date.
    WriteFile(s.Dat(), "PRODUCT_NAME=" + s.product + " beta\nUPDATE=u\n");
    EXPECT_EQ(s.Check(-1), 1);
    EXPECT_EQ(UpdatePanel::Shown(), nullptr);
    ASSERT_EQ(gDialogs.size(), 1u);
    EXPECT_NE(gDialogs[0].find("This installation is up to date."), std::string::npos) << gDialogs[0];
    // The Help menu's item is there when both files are.
    EXPECT_EQ(ViewerCanCheckForUpdates(), 1);
    std::remove(s.Dat().c_str());
    EXPECT_EQ(ViewerCanCheckForUpdates(), 0);
  });
}

}  // namespace
}  // namespace updatecheck_test
