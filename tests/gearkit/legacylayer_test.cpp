/*
 * Starts the layer in child processes and checks what the start leaves behind and how its handlers
 * answer runtime errors, missing keys and floating point errors. Display switches, preferences,
 * devices and handlers are process-wide state, so a start in one test must not reach the next.
 * Handlers that open a window wait for the user inside the call. A test therefore queues the
 * user's actions with Post first, makes the call, and the actions run while it waits. What was
 * shown is then read from Dialogs() or from the elements that Find returns.
 */
#include "gearkit/legacylayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/cipher.h"
#include "base/low/imperror.h"
#include "base/omxrst/devices.h"
#include "cv/shell/startup.h"
#include "gearkit/wpref.h"
#include "legacyfixture.h"

namespace legacylayer_test {

namespace {

// Counts matches that do not overlap, since the search goes on behind the whole piece: "aa" is
// found once in "aaa". The piece must not be empty, or the search would never move forward.
int CountOf(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

// A small -memsize counts as megabytes, so 64 gives 64 x 1024 x 1024 = 67108864, while 300 is kept
// as it stands. A missing or negative value leaves the size at 0. In the last case -splash takes
// "-memsize" as its value, which leaves the 2 without a switch and the size again at 0.
TEST_F(LegacyTest, SwitchesSetScratchLocaleAndToolTips) {
  struct Case {
    std::vector<const char*> args;
    int scratch;
    const char* locale;  // null: not set
    int toolTips;
    bool secondary;
  } cases[] = {
      {{"-memsize", "64"}, 67108864, nullptr, 1, false},
      {{"-memsize", "300"}, 300, nullptr, 1, false},
      {{"-memsize"}, 0, nullptr, 1, false},
      {{"-memsize", "-5"}, 0, nullptr, 1, false},
      {{"-language", "fr"}, 0, "fr", 1, false},
      {{"-language"}, 0, nullptr, 1, false},
      {{"-NoToolTips", "-mainwin", "other:0"}, 0, nullptr, 0, true},
      {{"-splash", "-memsize", "2"}, 0, nullptr, 1, false},  // the value of -splash is stepped over
  };
  for (const Case& c : cases) {
    IN_FRESH_PROCESS([&] {
      // A locale inherited from the environment would make the cases that expect none fail.
      unsetenv("ZYQLOCALE");
      StartLayer(c.args);
      EXPECT_EQ(WUGetScratchBufferSize(), c.scratch);
      const char* locale = getenv("ZYQLOCALE");
      // EXPECT_STREQ accepts null on both sides, so a case with a null locale passes only if the
      // variable is still unset.
      EXPECT_STREQ(locale, c.locale);
      WUXDisplay* primary = WUGetPrimaryDisplay();
      ASSERT_NE(primary, nullptr);
      EXPECT_STREQ(primary->GetName(), "Primary");
      EXPECT_EQ(primary->CanShowToolTip(), c.toolTips);
      auto* secondary = static_cast<WUXDisplay*>(WUXGetRoot()->FindElement("Secondary"));
      // Compares presence with what the case expects; only -mainwin brings a second display. The
      // assertion comes before the pointer is used, and the tooltip switch has to hold for both
      // displays.
      ASSERT_EQ(secondary != nullptr, c.secondary);
      if (secondary) {
        EXPECT_EQ(secondary->CanShowToolTip(), c.toolTips);
      }
    });
  }
}

TEST_F(LegacyTest, LoadsThePreferencesRegistersTheDevicesInOrderAndInstallsTheHandlers) {
  IN_FRESH_PROCESS([] {
    // The file has to exist before StartLayer, because the start is what loads it.
    WriteFile("brisel.prf", "AuxilaryTarget: brisel\nLegacyTestKey: Loaded\n");
    StartLayer();
    EXPECT_STREQ(WPrefFetch("LegacyTestKey"), "Loaded");
    std::vector<std::string> names;
    std::vector<uint32_t> kinds;
    for (OMXDevice_t* d = OMXGetDeviceList(); d; d = d->next) {
      names.push_back(d->name);
      kinds.push_back(d->caps);
    }
    // Other devices may stand before these in the list, so only the last nine are compared. The
    // size check must come first: with fewer entries, end() - 9 would lie before the beginning.
    // Both vectors grow in the same loop, so one check covers the two.
    ASSERT_GE(names.size(), 9u);
    names.erase(names.begin(), names.end() - 9);
    kinds.erase(kinds.begin(), kinds.end() - 9);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Screen", "GDIScreen", "GDIPRNScreen", "GDI PostScript Level 2", "GDIMEMDevice",
                                        "GDIZYQDSK file", "GDITIFF file", "GDI HPRTL", "GDIGDB file"}));
    EXPECT_EQ(kinds, (std::vector<uint32_t>{1, 17, 27, 2, 20, 26, 26, 26, 26}));
    EXPECT_EQ(IMPGetEncryptKeyPrompter(), WUEncryptKeyPrompter);
  });
}

// Warnings and notes of the runtime reach the user as dialogs; an error 18
// that nothing trapped gives the out-of-memory warning, not the fatal window.
TEST_F(LegacyTest, RuntimeReportsBecomeDialogs) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    IMPError(5, IMP_WARNING, "Careful with %s", "that");
    IMPReportError(-1, IMP_INFO, "Just so you know", 0);
    // Sets the error state by hand and calls the handler directly, which gives the handler an
    // untrapped error 18 without raising one. The type and number must be in place before the
    // call, as the text passed in does not carry them.
    imp_errtype = IMP_ERROR;
    IMPSetErrno(18);
    WUErrorHandler("ERROR:   no memory\n");
    ASSERT_EQ(Dialogs().size(), 3u);
    EXPECT_EQ(Dialogs()[0].type, 3);
    EXPECT_EQ(Dialogs()[0].title, "Warning");
    EXPECT_NE(Dialogs()[0].text.find("Careful with that"), std::string::npos);
    EXPECT_EQ(Dialogs()[0].buttons, "OK");
    EXPECT_EQ(Dialogs()[1].type, 1);
    EXPECT_EQ(Dialogs()[1].title, "Information");
    EXPECT_EQ(Dialogs()[1].text, "Just so you know");
    EXPECT_EQ(Dialogs()[2].type, 3);
    EXPECT_EQ(Dialogs()[2].text,
              "An operation has been aborted due to a lack of\nmemory.  Please consider saving your work and\n"
              "exiting.");
    EXPECT_EQ(Find("UntrappedErrorW"), nullptr);
    EXPECT_EQ(WUGetExitStatus(), 0);
  });
}

// The fatal window waits for the user; accepting it shuts the program down
// with a failing status, and an assertion failure keeps its number.
TEST_F(LegacyTest, UntrappedErrorWindowEndsTheProgramWithAFailingStatus) {
  // The body of the death test, told apart by its exit status: 1 is the shutdown asked for, 3 a
  // failed check inside the window's step, and 4 a handler that returned.
  auto run = [] {
    StartLayer();
    WUSetShutdownFunction(HShutdown);
    // Queued before the error is reported, because WUErrorHandler does not come back and nothing
    // after it could press the button.
    Post({[] {
      WUXElement* window = Find("UntrappedErrorW");
      ASSERT_NE(window, nullptr);
      EXPECT_STREQ(window->GetText(), "Untrapped Fatal Error");
      EXPECT_TRUE(static_cast<WUXWindow*>(window)->IsShowing());
      const Made* block = MadeNamed("MessageTB");
      ASSERT_NE(block, nullptr);
      EXPECT_STREQ(static_cast<const char*>(block->resources.GetPtr(wuxText, nullptr)),
                   "A fatal error has occured.\n\nERROR:   assertion failed\n");
      EXPECT_STREQ(Find("UntrappedErrorW|MessageTB")->GetText(),
                   "A fatal error has occured.\n\nERROR:   assertion failed\n");
      EXPECT_EQ(IMPErrno(), 364);
      EXPECT_STREQ(Find("UntrappedErrorW|AcceptB")->GetText(), "Accept");
      // Failures recorded in the child of a death test do not reach the parent, so they are turned
      // into a status that the parent will not accept.
      if (::testing::Test::HasFailure()) _exit(3);
      Press("UntrappedErrorW|AcceptB");
    }});
    imp_errtype = IMP_ERROR;
    IMPSetErrno(364);
    WUErrorHandler("ERROR:   assertion failed\n");
    _exit(4);  // the handler must not come back
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "");
}

// Shares one key and one known text among the prompt tests. A key is right when it fits the check
// data, which is that text encrypted under kKey.
class KeyPrompt : public LegacyTest {
 protected:
  static constexpr const char* kKey = "Right-Key-42";
  static constexpr const char* kExpected = "ZYQ-CHECK-TEXT";
  // The check data of an encrypted file: the expected text under the key.
  static std::vector<char> CheckData() {
    // Holds the 14 characters of the text without a terminating null, so the result is a byte
    // buffer and not a C string.
    std::vector<char> data(std::strlen(kExpected));
    EXPECT_EQ(IMPEncryptBuffer(kKey, kExpected, data.data(), static_cast<int>(data.size())), 0);
    return data;
  }
  // Works only while the prompt is open, since the element found is used without a null check.
  static void Type(const char* key) { Find("EncryptKeyPromptW|KeyTF")->SetText(key, 0); }
};

// The prompt has to appear twice within one call of IMPGetMatchingKey: the first step answers with
// a wrong key, the second with the right one. The single dialog in between must say that the key
// is incorrect without repeating what was typed.
TEST_F(KeyPrompt, AWrongKeyIsRefusedWithoutShowingItAndAskedAgain) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    const std::vector<char> check = CheckData();
    Post({[] {
            EXPECT_STREQ(Find("EncryptKeyPromptW")->GetText(), "Decryption Key Needed");
            EXPECT_STREQ(Find("EncryptKeyPromptW|QuestionL")->GetText(), "Key for scene.pix?");
            EXPECT_EQ(MadeNamed("KeyTF")->resources.GetInt(wuxFieldType, 0), 3);
            Type("wrong-key-7");
            Press("EncryptKeyPromptW|AcceptB");
          },
          [] {
            Type(kKey);
            Press("EncryptKeyPromptW|AcceptB");
          }});
    char* key = IMPGetMatchingKey(check.data(), kExpected, "Key for scene.pix?");
    ASSERT_NE(key, nullptr);
    EXPECT_STREQ(key, kKey);
    // The key returned is allocated with malloc and belongs to the caller.
    std::free(key);
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_EQ(Dialogs()[0].type, 3);
    EXPECT_NE(Dialogs()[0].text.find("incorrect"), std::string::npos);
    EXPECT_EQ(Dialogs()[0].text.find("wrong-key-7"), std::string::npos);
    EXPECT_EQ(Find("EncryptKeyPromptW"), nullptr);  // on its way to deletion
  });
}

// The Cancel button and the window's close request must end alike: the prompter leaves by an error
// and not by a return, and its window is gone afterwards.
TEST_F(KeyPrompt, CancelOrCloseRaisesAnErrorIntoTheCallersTrap) {
  void (*const ways[])() = {
      [] { Press("EncryptKeyPromptW|CancelB"); },
      [] { Find("EncryptKeyPromptW")->SendEvent(new WUXCloseRequestEvent); },
  };
  for (const auto& way : ways) {
    IN_FRESH_PROCESS([&] {
      StartLayer();
      const std::vector<char> check = CheckData();
      Post({way});
      // Calls the prompter itself, without the matching loop around it. The error jumps out of the
      // body into this trap, so the ADD_FAILURE line is reached only if the prompter returns; the
      // 0 checked below goes with a body that was left early.
      const int ran = IMPTrapHere([&] {
        WUEncryptKeyPrompter(check.data(), kExpected, "Key?");
        ADD_FAILURE() << "the prompt came back without an error";
      });
      EXPECT_EQ(ran, 0);
      EXPECT_EQ(imp_errtype, IMP_ERROR);
      EXPECT_NE(std::string(IMPErrString()).find("Cancelled opening of encrypted file"), std::string::npos);
      EXPECT_EQ(Find("EncryptKeyPromptW"), nullptr);
    });
  }
}

TEST_F(LegacyTest, FloatingPointErrorsShowOnceAndTraceByHundreds) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    // Must be in place before the first error, or the counts below would miss calls.
    TraceCapture trace(1);
    WUFloatingPointHandler(2);
    WUFloatingPointHandler(2);
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_EQ(Dialogs()[0].text,
              "A floating point error has been trapped and\nignored.  All further floating point errors will\n"
              "be ignored without notification.");
    // Together with the two calls above this makes 100, which leave 99 single marks and one line
    // for the hundred. Call 101 then adds nothing to the trace, and calls 102 to 200 bring just
    // the second summary line.
    for (int i = 3; i <= 100; ++i) WUFloatingPointHandler(2);
    EXPECT_EQ(CountOf(trace.text(), "<FPE> "), 99);
    EXPECT_EQ(CountOf(trace.text(), "<100 more FPEs>\n"), 1);
    const std::string after100 = trace.text();
    WUFloatingPointHandler(2);
    EXPECT_EQ(trace.text(), after100);
    for (int i = 102; i <= 200; ++i) WUFloatingPointHandler(2);
    EXPECT_EQ(CountOf(trace.text(), "<100 more FPEs>\n"), 2);
    EXPECT_EQ(Dialogs().size(), 1u);
  });
}

}  // namespace

}  // namespace legacylayer_test
