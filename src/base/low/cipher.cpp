// The cipher of encrypted data files and the session's key store.
#include "base/low/cipher.h"

#include <nettle/chacha.h>
#include <nettle/pbkdf2.h>
#include <sys/random.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"

namespace {

// Stretching makes every guess of a key cost as much as this many
// HMAC-SHA-256 rounds; the salt keeps our derived keys apart from any
// other use of the same text.
const unsigned kRounds = 20000;
const char kSalt[] = "ZYQ data file key 1";

void Wipe(std::string& text) {
  volatile char* p = text.empty() ? nullptr : &text[0];
  for (size_t i = 0; p && i < text.size(); ++i) p[i] = 0;
  text.clear();
}

void Wipe(uint8_t* bytes, size_t count) {
  volatile uint8_t* p = bytes;
  for (size_t i = 0; i < count; ++i) p[i] = 0;
}

struct KeyStore {
  std::vector<std::string> keys;
  // The last stretched key, so that a file's tiles cost one stretching.
  std::string lastKey;
  uint8_t lastDerived[CHACHA_KEY_SIZE] = {};
  IMPEncryptKeyPrompter prompter = nullptr;
  ~KeyStore() {
    for (std::string& k : keys) Wipe(k);
    Wipe(lastKey);
    Wipe(lastDerived, sizeof lastDerived);
  }
};

KeyStore& Store() {
  static KeyStore store;
  return store;
}

void CheckKey(const char* key, const char* function) {
  if (!key || !*key)
    IMPError(11, IMP_FATAL, NLSLookup("@ZeroLengthKeyIllegalIn_FNCT_:Zero length key illegal in %s."), function);
}

const uint8_t* Derived(const char* key) {
  KeyStore& s = Store();
  if (s.lastKey != key) {
    pbkdf2_hmac_sha256(std::strlen(key), reinterpret_cast<const uint8_t*>(key), kRounds, sizeof kSalt - 1,
                       reinterpret_cast<const uint8_t*>(kSalt), sizeof s.lastDerived, s.lastDerived);
    Wipe(s.lastKey);
    s.lastKey = key;
  }
  return s.lastDerived;
}

void Stream(const char* key, uint64_t tweak, const void* input, void* output, int64_t length) {
  chacha_ctx context;
  chacha_set_key(&context, Derived(key));
  uint8_t nonce[CHACHA_NONCE_SIZE];
  for (int i = 0; i < CHACHA_NONCE_SIZE; ++i) nonce[i] = static_cast<uint8_t>(tweak >> (8 * i));
  chacha_set_nonce(&context, nonce);
  const uint8_t* in = static_cast<const uint8_t*>(input);
  uint8_t* out = static_cast<uint8_t*>(output);
  // Whole 64-byte stream blocks per call keep the stream continuous.
  const int64_t step = int64_t{1} << 30;
  for (int64_t done = 0; done < length; done += step) {
    const int64_t count = length - done < step ? length - done : step;
    chacha_crypt(&context, static_cast<size_t>(count), out + done, in + done);
  }
  Wipe(reinterpret_cast<uint8_t*>(&context), sizeof context);
}

bool Matches(const char* key, const void* checkData, const char* expected) {
  const size_t n = std::strlen(expected);
  std::vector<uint8_t> plain(n);
  Stream(key, 0, checkData, plain.data(), static_cast<int64_t>(n));
  bool same = std::memcmp(plain.data(), expected, n) == 0;
  Wipe(plain.data(), n);
  return same;
}

// Turns the terminal's echo off while it lives, when the standard input
// is a terminal.
class EchoOff {
 public:
  EchoOff() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  bool active() const { return active_; }

 private:
  termios saved_{};
  bool active_ = false;
};

// One line of at most 126 characters from the standard input, without its
// line end; false at the end of the input. A longer line is read to its
// end and kept to its first 126 characters.
bool ReadKeyLine(std::string* line) {
  line->clear();
  EchoOff quiet;
  int c;
  bool any = false;
  while ((c = std::getchar()) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line->size() < 126) line->push_back(static_cast<char>(c));
  }
  // The user's return was not echoed: end the prompt's line ourselves.
  if (quiet.active()) std::putchar('\n');
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return any;
}

}  // namespace

int IMPXorWithString(const char* key, const void* input, void* output, int length) {
  return IMPTrap([&] {
    CheckKey(key, "IMPXorWithString()");
    const size_t n = std::strlen(key);
    const uint8_t* in = static_cast<const uint8_t*>(input);
    uint8_t* out = static_cast<uint8_t*>(output);
    for (int i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(in[i] ^ key[static_cast<size_t>(i) % n]);
  })
             ? 0
             : 1;
}

int IMPEncryptBufferAt(const char* key, uint64_t tweak, const void* input, void* output, int64_t length) {
  return IMPTrap([&] {
    CheckKey(key, "IMPEncryptBuffer()");
    if (length > 0) Stream(key, tweak, input, output, length);
  })
             ? 0
             : 1;
}

int IMPEncryptBuffer(const char* key, const void* input, void* output, int length) {
  return IMPEncryptBufferAt(key, 0, input, output, length);
}

int IMPDecryptBuffer(const char* key, const void* input, void* output, int length) {
  return IMPEncryptBufferAt(key, 0, input, output, length);
}

char* IMPGenerateEncryptionKey(int length) {
  if (length < 1) return nullptr;
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  char* key = static_cast<char*>(std::malloc(length + 1));
  int filled = 0;
  while (filled < length) {
    uint8_t draws[64];
    ssize_t got = getrandom(draws, sizeof draws, 0);
    if (got <= 0) continue;  // interrupted before any byte arrived
    // Bytes of 252 and above are dropped so that each character is
    // equally likely (252 = 7 x 36).
    for (ssize_t i = 0; i < got && filled < length; i++)
      if (draws[i] < 252) key[filled++] = kAlphabet[draws[i] % 36];
    Wipe(draws, sizeof draws);
  }
  key[length] = '\0';
  return key;
}

void IMPRememberEncryptKey(const char* key) {
  if (!key || !*key) return;
  KeyStore& s = Store();
  for (const std::string& k : s.keys)
    if (k == key) return;
  s.keys.emplace_back(key);
}

void IMPForgetEncryptKeys() {
  KeyStore& s = Store();
  for (std::string& k : s.keys) Wipe(k);
  s.keys.clear();
}

char** IMPRecallEncryptKeys() {
  StringList list = nullptr;
  for (const std::string& k : Store().keys) list = AddStringToList(list, k.c_str());
  return list;
}

IMPEncryptKeyPrompter IMPSetEncryptKeyPrompter(IMPEncryptKeyPrompter prompter) {
  IMPEncryptKeyPrompter old = Store().prompter;
  Store().prompter = prompter;
  return old;
}

IMPEncryptKeyPrompter IMPGetEncryptKeyPrompter() { return Store().prompter; }

char* IMPGetMatchingKey(const void* checkData, const char* expected, const char* prompt) {
  char* found = nullptr;
  IMPTrapHere([&] {
    if (!checkData || !expected) return;
    for (const std::string& k : Store().keys)
      if (Matches(k.c_str(), checkData, expected)) {
        DebugOver(1, "IMPGetMatchingKey(): a remembered key matches.\n");
        found = static_cast<char*>(std::malloc(k.size() + 1));
        std::memcpy(found, k.c_str(), k.size() + 1);
        return;
      }
    IMPEncryptKeyPrompter prompter = Store().prompter;
    if (!prompter) return;
    const int fatal = IMPFatal(0);
    char* given = prompter(checkData, expected, prompt ? prompt : "");
    IMPFatal(fatal);
    if (!given) return;
    if (*given && Matches(given, checkData, expected)) {
      IMPRememberEncryptKey(given);
      found = given;
      return;
    }
    volatile char* p = given;
    for (size_t i = 0; p[i]; ++i) p[i] = 0;
    std::free(given);
  });
  return found;
}

char* IMPPromptTermEncryptKey(const void* checkData, const char* expected, const char* prompt) {
  if (!checkData || !expected) return nullptr;
  std::string line;
  for (;;) {
    std::printf("%s\n", prompt ? prompt : "");
    std::printf("%s", NLSLookup("@EnterKeyReturnToCancel:Enter Key (return to cancel):"));
    std::fflush(stdout);
    if (!ReadKeyLine(&line) || line.empty()) {
      Wipe(line);
      return nullptr;
    }
    if (Matches(line.c_str(), checkData, expected)) {
      std::printf("%s\n", NLSLookup("@EncryptionKeyAccepted:Key accepted."));
      std::fflush(stdout);
      char* key = static_cast<char*>(std::malloc(line.size() + 1));
      std::memcpy(key, line.c_str(), line.size() + 1);
      Wipe(line);
      return key;
    }
    std::printf("%s\n", NLSLookup("@EncryptionKeyIncorrect:Key is incorrect, please try again."));
  }
}
