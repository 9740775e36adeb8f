// The cipher of encrypted data files and the key store.
#include "base/low/cipher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "testsupport.h"

namespace cipher_test {

namespace {

// Repeatable test bytes. The term i * 31 alone would repeat every 256 bytes; i / 7 shifts each
// round, so byte 0 is 0 but byte 256 is 36.
std::vector<uint8_t> Sample(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 31 + i / 7);
  return v;
}

TEST(Cipher, EncipheringIsUndoneByTheSameKeyAndTweakOnly) {
  const std::vector<uint8_t> plain = Sample(1000);
  std::vector<uint8_t> coded(plain.size()), back(plain.size()), xored(plain.size());
  ASSERT_EQ(IMPEncryptBuffer("hunter2", plain.data(), coded.data(), 1000), 0);
  EXPECT_NE(coded, plain);
  ASSERT_EQ(IMPDecryptBuffer("hunter2", coded.data(), back.data(), 1000), 0);
  EXPECT_EQ(back, plain);
  // Not a plain repetition of the key.
  ASSERT_EQ(IMPXorWithString("hunter2", plain.data(), xored.data(), 1000), 0);
  EXPECT_NE(coded, xored);
  // Source and destination are the same buffer. A second XOR with the same key cancels the first
  // and brings the plain bytes back.
  ASSERT_EQ(IMPXorWithString("hunter2", xored.data(), xored.data(), 1000), 0);
  EXPECT_EQ(xored, plain);

  // Another key, or another tweak, gives another stream; in place works.
  std::vector<uint8_t> other(plain.size()), tweaked = plain, tweaked2 = plain;
  IMPEncryptBuffer("hunter3", plain.data(), other.data(), 1000);
  EXPECT_NE(other, coded);
  ASSERT_EQ(IMPEncryptBufferAt("hunter2", 7, tweaked.data(), tweaked.data(), 1000), 0);
  ASSERT_EQ(IMPEncryptBufferAt("hunter2", 8, tweaked2.data(), tweaked2.data(), 1000), 0);
  // The call without a tweak must differ from tweak 7, and tweak 7 from tweak 8, although the key
  // and the data are the same.
  EXPECT_NE(tweaked, coded);
  EXPECT_NE(tweaked, tweaked2);
  // Enciphering again with the same key and tweak restores the text, so the operation is its own
  // inverse.
  IMPEncryptBufferAt("hunter2", 7, tweaked.data(), tweaked.data(), 1000);
  EXPECT_EQ(tweaked, plain);
}

TEST(Cipher, AnEmptyKeyIsRefused) {
  uint8_t buffer[4] = {1, 2, 3, 4};
  // An empty and a null key are treated alike: the call returns 1 and sets imp_errno to 11. The
  // buffer is both source and destination, so its first byte would show a change.
  for (const char* key : {"", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(IMPEncryptBuffer(key, buffer, buffer, 4), 1);
    EXPECT_EQ(imp_errno, 11);
    EXPECT_EQ(IMPXorWithString(key, buffer, buffer, 4), 1);
    EXPECT_EQ(imp_errno, 11);
  }
  EXPECT_EQ(buffer[0], 1);
}

int gPrompts = 0;
std::string gAnswer;
// Answers with gAnswer as a heap copy, or with null when it is empty, and counts the call. It also
// checks that the prompt text arrives unchanged.
char* Prompter(const void*, const char*, const char* prompt) {
  ++gPrompts;
  EXPECT_STREQ(prompt, "file.zyq is encrypted.");
  return gAnswer.empty() ? nullptr : strdup(gAnswer.c_str());
}

TEST(Cipher, MatchingKeysComeFromTheStoreThenFromThePrompter) {
  const char expected[] = "ZYQDSK-KEY-CHECK";
  uint8_t check[16];
  // Enciphers the 16 characters without the terminator. A key matches when it turns these check
  // bytes back into the expected text.
  IMPEncryptBuffer("opensesame", expected, check, 16);
  // The store and the prompter belong to the whole process, so both are reset before the first
  // lookup, and again at the end for later tests.
  IMPForgetEncryptKeys();
  IMPSetEncryptKeyPrompter(nullptr);
  EXPECT_EQ(IMPGetMatchingKey(check, expected, "file.zyq is encrypted."), nullptr);

  IMPSetEncryptKeyPrompter(Prompter);
  EXPECT_EQ(IMPGetEncryptKeyPrompter(), Prompter);
  gPrompts = 0;
  gAnswer = "wrong";
  EXPECT_EQ(IMPGetMatchingKey(check, expected, "file.zyq is encrypted."), nullptr);
  gAnswer = "opensesame";
  EXPECT_EQ(TakeText(IMPGetMatchingKey(check, expected, "file.zyq is encrypted.")), "opensesame");
  // One question for each of the two calls: a wrong answer ends the call with null instead of
  // asking again.
  EXPECT_EQ(gPrompts, 2);
  // Now remembered: no more questions, and a wrong answer is not kept.
  IMPRememberEncryptKey("another");
  // The store now also holds a key that does not fit, and the lookup must still pick the fitting
  // one without asking.
  EXPECT_EQ(TakeText(IMPGetMatchingKey(check, expected, "file.zyq is encrypted.")), "opensesame");
  EXPECT_EQ(gPrompts, 2);
  // The store is the process's own: nothing reaches the environment that
  // started programs inherit.
  for (char** e = environ; *e; ++e) {
    EXPECT_EQ(std::strstr(*e, "opensesame"), nullptr) << *e;
    EXPECT_EQ(std::strstr(*e, "another"), nullptr) << *e;
  }
  IMPSetEncryptKeyPrompter(nullptr);
  IMPForgetEncryptKeys();
  EXPECT_EQ(IMPGetMatchingKey(check, expected, "file.zyq is encrypted."), nullptr);
}

}  // namespace

TEST(Cipher, GeneratedKeysUseLettersAndDigitsOnly) {
  std::set<std::string> keys;
  for (int i = 0; i < 20; i++) {
    char* key = IMPGenerateEncryptionKey(8);
    ASSERT_NE(key, nullptr);
    std::string text(key);
    std::free(key);
    ASSERT_EQ(text.size(), 8u);
    for (char c : text) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << text;
    keys.insert(text);
  }
  // Eight places with 36 possible characters give about 2.8 million million keys, so repeats among
  // twenty are very unlikely. The limit of 15 leaves ample room.
  EXPECT_GT(keys.size(), 15u);  // random, not one fixed sequence
  EXPECT_EQ(IMPGenerateEncryptionKey(0), nullptr);
}

TEST(Cipher, RecalledKeysAreTheRememberedOnesInOrder) {
  IMPForgetEncryptKeys();
  EXPECT_EQ(IMPRecallEncryptKeys(), nullptr);
  IMPRememberEncryptKey("first");
  IMPRememberEncryptKey("second");
  // Remembering a key again neither adds it twice nor moves it behind "second".
  IMPRememberEncryptKey("first");
  EXPECT_EQ(TakeList(IMPRecallEncryptKeys()), (std::vector<std::string>{"first", "second"}));
  IMPForgetEncryptKeys();
}

// The console prompter reads keys from the standard input until one fits
// and never writes a key to the standard output.
TEST(Cipher, ConsolePrompterAsksUntilAKeyFitsOrTheUserGivesUp) {
  // The test reopens stdin and stdout on files and does not restore them, hence the separate
  // process.
  IN_FRESH_PROCESS([] {
    const char expected[] = "ZYQDSK-KEY-CHECK";
    uint8_t check[16];
    IMPEncryptBuffer("opensesame", expected, check, 16);
    TempDir dir;
    struct Case {
      const char* input;
      const char* key;  // null: none answered
      int prompts;
    } cases[] = {
        {"wrongkey\nopensesame\n", "opensesame", 2},
        {"wrongkey\n\nopensesame\n", nullptr, 2},  // an empty line cancels
        {"wrongkey", nullptr, 2},                  // so does the end of the input
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.input);
      const std::string in = dir.file("in"), out = dir.file("out");
      WriteFile(in, c.input);
      ASSERT_NE(std::freopen(in.c_str(), "r", stdin), nullptr);
      ASSERT_NE(std::freopen(out.c_str(), "w", stdout), nullptr);
      char* key = IMPPromptTermEncryptKey(check, expected, "file.zyq is encrypted.");
      // Without the flush the prompts could still sit in the stdio buffer when the file is read.
      std::fflush(stdout);
      EXPECT_EQ(key ? TakeText(key) : std::string("<none>"), c.key ? c.key : "<none>");
      const std::string shown = ReadFile(out);
      size_t prompts = 0;
      // Counts the prompts. Stepping one character past each hit keeps the search from finding the
      // same one again.
      for (size_t at = 0; (at = shown.find("Enter Key (return to cancel):", at)) != std::string::npos; ++at) ++prompts;
      EXPECT_EQ(prompts, static_cast<size_t>(c.prompts)) << shown;
      EXPECT_NE(shown.find("file.zyq is encrypted.\n"), std::string::npos);
      EXPECT_EQ(shown.find("opensesame"), std::string::npos) << shown;
      EXPECT_EQ(shown.find("wrongkey"), std::string::npos) << shown;
    }
  });
}

}  // namespace cipher_test
