// Console text with screen-control sequences.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/low/console.h"

namespace {

// Reverse video: whether it is on, and what a "0" puts back once a "7" has
// saved it.
bool gReverse = false;
bool gSavedAny = false;
bool gSavedReverse = false;

// Plain text is gathered in a chunk and written out before each sequence,
// when full and at the end. On a terminal each sequence is carried out by
// writing its plain terminal form; files and pipes get the text only.
class Writer {
 public:
  explicit Writer(FILE* out) : out_(out), tty_(isatty(fileno(out)) == 1) {}
  ~Writer() {
    Flush();
    std::fflush(out_);
  }
  void Put(char c) {
    chunk_[n_++] = c;
    if (n_ >= 4094) Flush();
  }
  void Flush() {
    if (n_) std::fwrite(chunk_, 1, n_, out_);
    n_ = 0;
  }
  void Sequence(const char* format, int a = 0, int b = 0) {
    if (!tty_) return;
    std::fprintf(out_, format, a, b);
  }

 private:
  FILE* out_;
  bool tty_;
  char chunk_[4096];
  size_t n_ = 0;
};

// Numbers of at most three digits separated by ";", then the letter that
// ends the sequence. p points after "[" at a digit; false when malformed.
bool ReadNumbers(const char*& p, int* numbers, int& count, char& letter) {
  count = 0;
  for (;;) {
    int digits = 0, value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      if (++digits > 3) return false;
      value = value * 10 + (*p++ - '0');
    }
    if (digits == 0) return false;
    if (count < 16) numbers[count] = value;
    ++count;
    if (*p != ';') break;
    ++p;
  }
  letter = *p;
  if (!letter) return false;
  ++p;
  return true;
}

void SetReverse(Writer& w, bool on) {
  gReverse = on;
  w.Sequence(on ? "\033[7m" : "\033[27m");
}

bool Parameters(Writer& w, const char*& p) {
  int n[16];
  int count = 0;
  char letter = 0;
  if (!ReadNumbers(p, n, count, letter)) return false;
  switch (letter) {
    case 'A':
    case 'B':
    case 'C':
    case 'D': {
      if (count != 1) return false;
      // A terminal takes 0 for 1; a move by nothing is no move.
      if (n[0] > 0) {
        char format[8] = "\033[%d?";
        format[4] = letter;
        w.Sequence(format, n[0]);
      }
      return true;
    }
    case 'H':
    case 'F':
      if (count > 2) return false;
      w.Sequence("\033[%d;%dH", n[0], count == 2 ? n[1] : 1);
      return true;
    case 'm':
      for (int i = 0; i < count && i < 16; ++i) {
        if (n[i] == 0 && gSavedAny) {
          SetReverse(w, gSavedReverse);
        } else if (n[i] == 7) {
          gSavedAny = true;
          gSavedReverse = gReverse;
          SetReverse(w, true);
        }
      }
      return true;
    case 'n':
      return count == 1 && n[0] == 6;
    // Clearing with a number ("ESC[2J") is the usual way of asking for it.
    case 'J':
      if (count != 1) return false;
      w.Sequence("\033[2J");
      return true;
    case 'K':
      if (count != 1) return false;
      w.Sequence("\033[2K");
      return true;
    default:
      return false;
  }
}

// The terminal form of a sequence without numbers; null for none.
const char* PlainSequence(char c) {
  static const struct {
    char letter;
    const char* terminal;
  } kPlain[] = {{'H', "\033[H"}, {'F', "\033[H"}, {'J', "\033[2J"}, {'K', "\033[2K"}, {'s', "\0337"}, {'u', "\0338"}};
  for (const auto& p : kPlain)
    if (p.letter == c) return p.terminal;
  return nullptr;
}

}  // namespace

short AParseStream(FILE* stream, const char* text) {
  if (!stream || !text) return 0;
  Writer w(stream);
  for (const char* p = text; *p;) {
    if (*p != '\033') {
      w.Put(*p++);
      continue;
    }
    w.Flush();
    if (p[1] != '[') return -1;
    p += 2;
    char c = *p;
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (!Parameters(w, p)) return -1;
      continue;
    }
    ++p;
    const char* plain = PlainSequence(c);
    if (!plain) return -1;
    w.Sequence(plain);
  }
  return 0;
}

short AParse(const char* text) { return AParseStream(stdout, text); }

short ANSIPARSE(const char* text, int* length, const char* carriageControl, const char* option) {
  const int kLongest = 130;
  std::string copy;
  int n = length ? *length : 0;
  if (!text) text = "";
  if (n <= 0) {
    int i = 0;
    while (i < kLongest && text[i] && text[i] != '_') ++i;
    if (i < kLongest && text[i] == '_') copy.assign(text, static_cast<size_t>(i) + 1);
  } else {
    n = std::min(n, kLongest);
    copy.assign(text, strnlen(text, static_cast<size_t>(n)));
  }
  if (carriageControl && carriageControl[0] == ' ')
    copy += '\n';
  else if (option && option[0] && (option[1] == 'n' || option[1] == 'N'))
    copy += '\b';
  return AParse(copy.c_str());
}
