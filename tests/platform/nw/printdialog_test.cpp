// nw's print and print set-up dialogs and the print-to-file question on
// the headless screen, driven by clicks and typing from the dialog's idle
// callback; the print server is never asked, so the two built-in printers
// are the only ones.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogdriver.h"
#include "nwfixture.h"
#include "platform/nw/nwprint.h"

namespace printdialog_test {

namespace {

class PrintDialogTest : public NwTest {
 protected:
  static void SetUpTestSuite() {
    std::string none = std::string(::testing::TempDir()) + "no-print-server.sock";
    setenv("CUPS_SERVER", none.c_str(), 1);
  }
  void SetUp() override {
    NwTest::SetUp();
    if (IsSkipped()) return;
    hooked.clear();
    hookAnswer = 0;
    toFileAtOk = -1;
    script_.Install();
  }
  void TearDown() override {
    NWTestOnMessageBox(nullptr, nullptr);
    NwTest::TearDown();
  }

  // What the hook heard, in order, and what it saw of the dialog.
  inline static std::vector<uint32_t> hooked;
  inline static std::vector<int> commands;
  inline static void* custData = nullptr;
  inline static NWDevNames paintedFor{};
  inline static uintptr_t hookAnswer = 0;
  inline static int toFileAtOk = -1;
  static uintptr_t Hook(NWHWND dialog, uint32_t msg, NWWPARAM wParam, NWLPARAM lParam) {
    hooked.push_back(msg);
    if (msg == NW_WM_INITDIALOG) custData = reinterpret_cast<NWPrintDialog*>(lParam)->custData;
    if (msg == NW_WM_PAINT) NWPrintDialogChoice(dialog, nullptr, &paintedFor);
    if (msg == NW_WM_COMMAND) {
      if (NW_HIWORD(wParam) == NW_BN_CLICKED) commands.push_back(NW_LOWORD(wParam));
      if (NW_LOWORD(wParam) == NW_IDOK)
        toFileAtOk = (int)NWSendMessage(NWGetDlgItem(dialog, NW_PD_TOFILE), NW_BM_GETCHECK, 0, 0);
    }
    return msg == NW_WM_COMMAND && NW_LOWORD(wParam) == NW_IDOK ? hookAnswer : 0;
  }

  static void Choose(NWHWND dialog, int id, int index) {
    NWHWND box = NWGetDlgItem(dialog, id);
    NWSendMessage(box, NW_CB_SETCURSEL, (NWWPARAM)index, 0);
    NWSendMessage(dialog, NW_WM_COMMAND, NW_MAKELONG(id, NW_CBN_SELCHANGE), (NWLPARAM)box);
  }
  // The entry of a box that shows the text; -1 when none does.
  static int Entry(NWHWND dialog, int id, const char* text) {
    NWHWND box = NWGetDlgItem(dialog, id);
    const int n = (int)NWSendMessage(box, NW_CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      char shown[128] = "";
      NWSendMessage(box, NW_CB_GETLBTEXT, (NWWPARAM)i, (NWLPARAM)shown);
      if (std::strcmp(shown, text) == 0) return i;
    }
    return -1;
  }
  static bool Enabled(NWHWND dialog, int id) { return NWIsWindowEnabled(NWGetDlgItem(dialog, id)) != 0; }
  static int Ticked(NWHWND dialog, int id) {
    return (int)NWSendMessage(NWGetDlgItem(dialog, id), NW_BM_GETCHECK, 0, 0);
  }

  DialogScript script_;
};

// The set-up dialog with a hook and extra buttons: the hook hears the
// dialog open, every printer chosen, each command before the dialog, and
// the end; the controls it looks up are there; what the user chose comes
// back in the record.
TEST_F(PrintDialogTest, TheSetUpDialogReturnsWhatWasChosenAndTellsItsHook) {
  static const NWFileDialogButton extra[] = {{100, "Colour Separation..."}, {102, "Options..."}, {9, "Help"}};
  std::vector<int> missing;
  int helps = 0;
  NWDevMode during{};
  script_.steps = {[&](NWHWND d) {
                     for (int id : {1075, 1093, 1025, 1095, 1094, 1097, 1096, 1073, 1089, 1090, 1072, 1056, 1057, 1, 2,
                                    9, 103, 100, 102})
                       if (!NWGetDlgItem(d, id)) missing.push_back(id);
                     NWEnumChildWindows(
                         d,
                         [](NWHWND c, NWLPARAM n) {
                           if (NWGetDlgCtrlID(c) == NW_PD_HELP) ++*reinterpret_cast<int*>(n);
                           return 1;
                         },
                         (NWLPARAM)&helps);
                     ClickControl(d, 100);
                     Choose(d, NW_PD_PRINTER, Entry(d, NW_PD_PRINTER, NW_PS_PRINTER));
                   },
                   [&](NWHWND d) {
                     ClickControl(d, NW_PD_LANDSCAPE);
                     ClickControl(d, NW_PD_TOFILE);
                     Choose(d, NW_PD_PAPER, Entry(d, NW_PD_PAPER, "A3"));
                     Choose(d, NW_PD_COLOR, 1);
                     Choose(d, NW_PD_QUALITY, Entry(d, NW_PD_QUALITY, "600 dpi"));
                     NWSetWindowText(NWGetDlgItem(d, NW_PD_COPIES), "3");
                     NWPrintDialogChoice(d, &during, nullptr);
                     ClickControl(d, NW_IDOK);
                   }};
  int job = 7;
  NWPrintDialog r{};
  r.flags = NW_PD_PRINTSETUP | NW_PD_NOSELECTION | NW_PD_SHOWHELP | NW_PD_ENABLESETUPHOOK | NW_PD_ENABLESETUPTEMPLATE |
            NW_PD_USEDEVMODECOPIESANDCOLLATE | NW_PD_NONETWORKBUTTON;
  r.copies = 1;
  r.custData = &job;
  r.hook = &Hook;
  r.buttons = extra;
  r.buttonCount = 3;
  commands.clear();
  ASSERT_EQ(NWPrintDlg(&r), 1);
  EXPECT_TRUE(missing.empty()) << missing.size() << " controls missing, the first " << missing[0];
  EXPECT_EQ(helps, 1) << "the extra Help and the dialog's own both show";
  EXPECT_EQ(custData, &job);
  ASSERT_GE(hooked.size(), 4u);
  EXPECT_EQ(hooked.front(), (uint32_t)NW_WM_INITDIALOG);
  EXPECT_EQ(hooked[1], (uint32_t)NW_WM_PAINT);
  EXPECT_EQ(hooked.back(), (uint32_t)NW_WM_DESTROY);
  EXPECT_EQ(std::count(hooked.begin(), hooked.end(), (uint32_t)NW_WM_PAINT), 2) << "once open, once for a printer";
  EXPECT_STREQ(paintedFor.device, NW_PS_PRINTER);
  EXPECT_EQ(commands.front(), 100);
  EXPECT_EQ(commands.back(), NW_IDOK);
  EXPECT_EQ(toFileAtOk, NW_BST_CHECKED) << "the hook hears OK before the dialog ends";
  EXPECT_EQ(during.paperSize, NW_DMPAPER_A3);

  EXPECT_EQ(r.hasSettings, 1);
  EXPECT_STREQ(r.devNames.driver, "nw-cups");
  EXPECT_STREQ(r.devNames.device, NW_PS_PRINTER);
  EXPECT_STREQ(r.devNames.port, "file:");
  const NWDevMode& m = r.devMode;
  EXPECT_EQ(m.orientation, NW_DMORIENT_LANDSCAPE);
  EXPECT_EQ(m.paperSize, NW_DMPAPER_A3);
  EXPECT_EQ(m.paperWidth, 2970);
  EXPECT_EQ(m.paperLength, 4200);
  EXPECT_STREQ(m.paperName, "iso_a3");
  EXPECT_EQ(m.color, NW_DMCOLOR_MONOCHROME);
  EXPECT_EQ(m.printQuality, 600);
  EXPECT_EQ(m.copies, 3) << "the copies go in the device mode";
  EXPECT_EQ(r.copies, 1);
  EXPECT_NE(r.flags & NW_PD_PRINTTOFILE, 0u);
  // The choice makes a DC of that printer, paper and resolution.
  NWHDC dc = NWCreateDC(r.devNames.driver, r.devNames.device, r.devNames.port, &r.devMode);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(NWGetDeviceCaps(dc, NW_LOGPIXELSX), 600);
  EXPECT_EQ(NWGetDeviceCaps(dc, NW_PHYSICALWIDTH), 9921) << "A3 across at 600 dpi";
  NWDeleteDC(dc);
  EXPECT_EQ(NWTestOpenDialog(), nullptr);
}

// The print dialog honours its flags; pages outside the range are refused
// with a message and the dialog stays; the next dialog opens on the last
// choice; a hook that takes OK for itself keeps the dialog open, and
// Cancel leaves the record as it was.
// Return accepts the dialog with the printer shown, as OK does, while an
// open list of printers takes it as its choice.
TEST_F(PrintDialogTest, ReturnAcceptsAsOKDoes) {
  script_.steps = {[&](NWHWND d) {
    NWHWND box = NWGetDlgItem(d, NW_PD_PRINTER);
    NWSendMessage(box, NW_CB_SHOWDROPDOWN, 1, 0);
    NWSetFocus(box);
    for (int vk : {(int)NW_VK_DOWN, (int)NW_VK_RETURN, (int)NW_VK_RETURN}) {
      NWTestKey(vk, 1);
      NWTestKey(vk, 0);
    }
  }};
  NWPrintDialog r{};
  r.flags = NW_PD_PRINTSETUP;
  r.copies = 1;
  ASSERT_EQ(NWPrintDlg(&r), 1);
  EXPECT_STREQ(r.devNames.device, NW_PS_PRINTER) << "the first Return chose in the list, the second accepted";
}

TEST_F(PrintDialogTest, ThePrintDialogKeepsItsRangeAndItsLastChoice) {
  bool selectionOff = false, pagesOff = false, noToFile = false;
  std::vector<std::string> boxes;
  NWTestOnMessageBox(
      [](void* texts) { static_cast<std::vector<std::string>*>(texts)->push_back(NWTestMessageBoxText()); }, &boxes);
  script_.steps = {[&](NWHWND d) {
                     selectionOff = !Enabled(d, NW_PD_RANGE_SELECTION);
                     pagesOff = !Enabled(d, NW_PD_RANGE_PAGES);
                     noToFile = NWGetDlgItem(d, NW_PD_TOFILE) == nullptr;
                     ClickControl(d, NW_PD_RANGE_PAGES);
                     NWSetWindowText(NWGetDlgItem(d, NW_PD_FROM), "2");
                     NWSetWindowText(NWGetDlgItem(d, NW_PD_TO), "12");
                     NWSetWindowText(NWGetDlgItem(d, NW_PD_COPIES), "2");
                     ClickControl(d, NW_IDOK);
                   },
                   [&](NWHWND d) {
                     NWSetWindowText(NWGetDlgItem(d, NW_PD_TO), "4");
                     ClickControl(d, NW_PD_PRINT_LANDSCAPE);
                     ClickControl(d, NW_IDOK);
                   }};
  NWPrintDialog r{};
  r.flags = NW_PD_NOSELECTION | NW_PD_HIDEPRINTTOFILE;
  r.minPage = 1;
  r.maxPage = 10;
  r.fromPage = r.toPage = 1;
  r.copies = 1;
  ASSERT_EQ(NWPrintDlg(&r), 1);
  EXPECT_TRUE(selectionOff);
  EXPECT_FALSE(pagesOff);
  EXPECT_TRUE(noToFile);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("between 1 and 10"), std::string::npos) << boxes[0];
  EXPECT_NE(r.flags & NW_PD_PAGENUMS, 0u);
  EXPECT_EQ(r.fromPage, 2);
  EXPECT_EQ(r.toPage, 4);
  EXPECT_EQ(r.copies, 2) << "without the device-mode flag the copies stay in the record";
  EXPECT_EQ(r.devMode.copies, 1);
  EXPECT_STREQ(r.devNames.device, NW_PDF_PRINTER) << "no print server: the PDF file is the default";

  // Again, on the last choice; the hook keeps OK, Cancel ends it.
  bool landscape = false;
  std::string printer;
  script_.next = 0;
  script_.steps = {[&](NWHWND d) {
                     landscape = Ticked(d, NW_PD_PRINT_LANDSCAPE) == NW_BST_CHECKED;
                     char text[64] = "";
                     NWGetWindowText(NWGetDlgItem(d, NW_PD_PRINTER), text, sizeof text);
                     printer = text;
                     ClickControl(d, NW_IDOK);
                   },
                   [&](NWHWND d) { ClickControl(d, 2); }};
  r.flags |= NW_PD_ENABLEPRINTHOOK;
  r.hook = &Hook;
  hookAnswer = 1;
  const NWPrintDialog before = r;
  EXPECT_EQ(NWPrintDlg(&r), 0);
  EXPECT_TRUE(landscape);
  EXPECT_EQ(printer, NW_PDF_PRINTER);
  EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0) << "a cancelled dialog changed the record";
}

// The file to print to: an existing one only when the user agrees to
// replace it, a read-only one never, and a path of any length.
TEST_F(PrintDialogTest, ThePrintFileIsAskedWithoutLosingAFileOrALongPath) {
  char tmpl[] = "/tmp/nwprintdlgXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::string deep = dir;
  for (int i = 0; i < 4; ++i) deep += "/" + std::string(90, (char)('a' + i));
  std::filesystem::create_directories(deep);
  const std::string kept = dir + "/kept.prn", locked = dir + "/locked.prn", fresh = deep + "/fresh.prn";
  for (const std::string& f : {kept, locked}) std::fclose(std::fopen(f.c_str(), "w"));
  chmod(locked.c_str(), 0444);

  struct Boxes {
    std::vector<std::string> texts;
    int answer = NW_IDNO;
  } boxes;
  NWTestOnMessageBox(
      [](void* data) {
        auto* b = static_cast<Boxes*>(data);
        b->texts.push_back(NWTestMessageBoxText());
        NWTestAnswerMessageBox(b->answer);
      },
      &boxes);
  std::string title;
  script_.steps = {[&](NWHWND d) {
                     char text[64] = "";
                     NWGetWindowText(d, text, sizeof text);
                     title = text;
                     TypeName(d, locked);
                     ClickControl(d, NW_IDOK);
                   },
                   [&](NWHWND d) {
                     TypeName(d, kept);
                     ClickControl(d, NW_IDOK);  // answered No
                   },
                   [&](NWHWND d) {
                     TypeName(d, dir + "/missing/x.prn");
                     ClickControl(d, NW_IDOK);
                   },
                   [&](NWHWND d) {
                     TypeName(d, fresh);
                     ClickControl(d, NW_IDOK);
                   }};
  char* path = NWAskPrintFileName(nullptr, "out.prn");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), fresh) << "a path of " << fresh.size() << " characters";
  std::free(path);
  EXPECT_EQ(title, "Print to File");
  ASSERT_EQ(boxes.texts.size(), 2u);
  EXPECT_NE(boxes.texts[0].find("read-only"), std::string::npos) << boxes.texts[0];
  EXPECT_NE(boxes.texts[1].find("already exists"), std::string::npos) << boxes.texts[1];

  boxes.answer = NW_IDYES;
  script_.next = 0;
  script_.steps = {[&](NWHWND d) {
    TypeName(d, kept);
    ClickControl(d, NW_IDOK);
  }};
  path = NWAskPrintFileName(nullptr, nullptr);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), kept);
  std::free(path);
  // Nobody answers on the headless screen: cancelled.
  script_.steps.clear();
  EXPECT_EQ(NWAskPrintFileName(nullptr, nullptr), nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace

}  // namespace printdialog_test
