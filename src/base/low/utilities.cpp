// The small utilities: the tokenizers, fixed-field scanning and printing, the sleep that wakes on watched
// descriptors, the LU factorisation, the temporary record file (created exclusively) and the test log.
#include "base/low/utilities.h"

#include "base/low/environment.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/stringlist.h"
#include "base/low/stringlistbuilder.h"
#include "base/low/tempnames.h"
#include "platform/clock/clock.h"
#include "platform/socket/socket.h"

namespace {

// A fixed ASCII set, so that splitting does not change with the locale as it could with isspace.
inline bool IsBlankSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The terminator has to be excluded by hand, because strchr also finds the '\0' that ends the set.
// Without the test, the loops that skip delimiters would run past the end of the text.
inline bool IsDelimiter(char c, const char* set) { return c != '\0' && std::strchr(set, c); }

// At most the n first characters of the text.
std::string Field(const char* text, int n) { return std::string(text, strnlen(text, static_cast<size_t>(n))); }

// Leaves out the terminator on purpose: the number is laid into a fixed field and whatever follows
// it in the record stays untouched. The destination must have room for the whole formatted text.
void CopyField(char* destination, const char* work) { std::memcpy(destination, work, std::strlen(work)); }

// Never null, since InstallUSleepHook puts the default in place of a null hook; USleep calls it
// without a test.
USleepHook gSleepHook = DefaultUSleepHook;

// MkName hands these buffers out in turn, so a result stays intact for the next 31 calls and is
// overwritten by the 32nd, counted over all threads.
constexpr int kNameBuffers = 32;
constexpr size_t kNameSize = 1024;
char gNames[kNameBuffers][kNameSize];
std::atomic<unsigned> gNextName{0};

}  // namespace

// --- splitting -------------------------------------------------------------

StringList Tokenize(const char* text) {
  StringListBuilder out;
  const char* p = text ? text : "";
  while (*p) {
    while (IsBlankSpace(*p)) ++p;
    // White space at the end of the text must not produce an empty token.
    if (!*p) break;
    std::string part;
    while (*p && !IsBlankSpace(*p)) {
      // Quotes may open in the middle of a token and are dropped, so ab"c d"e gives the single
      // token abc de. A quote that is never closed takes in the rest of the text, and "" alone
      // gives an empty token.
      if (*p == '"') {
        ++p;
        while (*p && *p != '"') part += *p++;
        if (*p == '"') ++p;
      } else {
        part += *p++;
      }
    }
    out.Add(part.c_str());
  }
  return out.Release();
}

// Runs of delimiters count as one and those at either end are ignored, so "a,,b," split at commas
// gives a and b. With a null or empty set the whole text is one token.
StringList TokenizeDelim(const char* text, const char* delimiters) {
  StringListBuilder out;
  const char* p = text ? text : "";
  const char* set = delimiters ? delimiters : "";
  while (*p) {
    while (IsDelimiter(*p, set)) ++p;
    if (!*p) break;
    const char* start = p;
    while (*p && !IsDelimiter(*p, set)) ++p;
    out.Add(start, static_cast<size_t>(p - start));
  }
  return out.Release();
}

// Unlike TokenizeDelim, this keeps empty parts: ",a,,b," gives an empty part, a, an empty part and
// b.
StringList TokenizeDelim2(const char* text, const char* delimiters) {
  StringListBuilder out;
  const char* p = text ? text : "";
  const char* set = delimiters ? delimiters : "";
  while (*p) {
    const char* start = p;
    while (*p && !IsDelimiter(*p, set)) ++p;
    out.Add(start, static_cast<size_t>(p - start));
    if (*p) ++p;  // past the delimiter; at the end no empty part follows
  }
  return out.Release();
}

StringList TokenizeDelim3(const char* text, const char* delimiters, int dropEmpty) {
  StringListBuilder out;
  const char* p = text ? text : "";
  const char* set = delimiters ? delimiters : "";
  // Blanks and tabs before a part are skipped unless they are delimiters themselves; otherwise an
  // empty field between two tabs would vanish.
  const bool skipBlank = !std::strchr(set, ' ');
  const bool skipTab = !std::strchr(set, '\t');
  bool afterDelimiter = false;
  // An empty part is stored as a single tab, or left out with dropEmpty. Splitting a, "b,c",,d at
  // commas gives a, then b,c, then a tab, then d.
  auto add = [&](const char* start, size_t n) {
    if (n > 0)
      out.Add(start, n);
    else if (!dropEmpty)
      out.Add("\t", 1);
  };
  while (*p) {
    while ((skipBlank && *p == ' ') || (skipTab && *p == '\t')) ++p;
    if (!*p) break;
    if (*p == '"') {
      const char* close = std::strchr(p + 1, '"');
      // An unclosed quote makes the whole call fail: the caller gets null, not the parts found so
      // far.
      if (!close) {
        Debug("Error! Missing double quote\n");
        return nullptr;
      }
      add(p + 1, static_cast<size_t>(close - p - 1));
      p = close + 1;
      // The character after the closing quote is its delimiter.
      afterDelimiter = *p && IsDelimiter(*p, set);
      if (*p) ++p;
    } else {
      const char* start = p;
      while (*p && !IsDelimiter(*p, set)) ++p;
      add(start, static_cast<size_t>(p - start));
      afterDelimiter = *p != '\0';
      if (*p) ++p;
    }
  }
  // The text ended just after a delimiter, so one more, empty, field follows it. The flag survives
  // skipped blanks, so "a," and "a, " end alike.
  if (afterDelimiter) out.Add("\t", 1);
  return out.Release();
}

char* GetLastToken(const char* text, const char* delimiters) {
  if (!text) return nullptr;
  StringList parts = TokenizeDelim(text, delimiters);
  int n = CountStringList(parts);
  // A text made up only of delimiters has no parts, and then the text itself is copied. The copy
  // has to come before the list is destroyed, because the last part lives in the list.
  char* last = _HString(n > 0 ? parts[n - 1] : text);
  DestroyStringList(parts);
  return last;
}

// --- numbers from fixed fields ---------------------------------------------

double ScanDouble(const char* text, int length) {
  if (!text) return 0.0;
  // A length of zero or less means a field of 40 characters; the cap of 63 leaves room for the
  // terminator in work.
  int n = length <= 0 ? 40 : (length > 63 ? 63 : length);
  char work[64];
  size_t len = strnlen(text, static_cast<size_t>(n));
  std::memcpy(work, text, len);
  work[len] = '\0';
  // Fortran writes double precision exponents with a D, which strtod does not accept. "1.5D3"
  // becomes "1.5E3" and reads as 1500.
  for (char* p = work; *p; ++p) {
    if (*p == 'd')
      *p = 'e';
    else if (*p == 'D')
      *p = 'E';
  }
  return std::strtod(work, nullptr);
}

namespace {

// The digits from position i as a number with the given sign, held at the
// ends of the 64-bit range when there are too many.
int64_t ParseDigits(const std::string& f, size_t i, bool negative) {
  // Accumulated as a negative number so that the smallest value fits.
  int64_t v = 0;
  for (; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i) {
    int d = f[i] - '0';
    // Tests before multiplying, since signed overflow is undefined. Division rounds toward zero,
    // which makes the limit exact: with v at -922337203685477580 a digit 8 still fits and gives
    // the smallest value, while a 9 stops the loop.
    if (v < (INT64_MIN + d) / 10) {
      v = INT64_MIN;
      break;
    }
    v = v * 10 - d;
  }
  if (negative) return v;
  // The smallest value has no positive counterpart, so negating it would overflow; the largest
  // value is returned instead.
  return v == INT64_MIN ? INT64_MAX : -v;
}

size_t SkipBlanksAndTabs(const std::string& f) {
  size_t i = 0;
  while (i < f.size() && (f[i] == ' ' || f[i] == '\t')) ++i;
  return i;
}

}  // namespace

int ScanInt(const char* text, int length) {
  if (!text) return 0;
  std::string f = Field(text, length <= 0 ? 40 : length);
  size_t i = SkipBlanksAndTabs(f);
  bool negative = false;
  // The sign is read and stepped over in one expression, so i stands on the first digit
  // afterwards.
  if (i < f.size() && (f[i] == '-' || f[i] == '+')) negative = f[i++] == '-';
  int64_t v = ParseDigits(f, i, negative);
  // The number was read in 64 bits, so a field too large for an int is held at the nearer limit
  // and does not wrap: "3000000000" gives 2147483647. A field without digits gives 0.
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

int64_t ScanInt64(const char* text, int length) {
  if (!text) return 0;
  std::string f = Field(text, length <= 0 ? 40 : length);
  size_t i = SkipBlanksAndTabs(f);
  bool negative = false;
  if (i < f.size() && f[i] == '-') negative = true, ++i;
  if (i < f.size() && f[i] == '+') ++i;
  return ParseDigits(f, i, negative);
}

// --- numbers into fixed fields ---------------------------------------------

void PrintInt(char* destination, const char* format, int value) {
  char work[64];
  std::snprintf(work, sizeof work, format, value);
  CopyField(destination, work);
}

void PrintFloat(char* destination, const char* format, double value) {
  char work[64];
  std::snprintf(work, sizeof work, format, value);
  CopyField(destination, work);
}

void PrintDouble(char* destination, const char* format, double value) {
  char work[64];
  std::snprintf(work, sizeof work, format, value);
  // Produces the exponent form that Fortran programs read and ScanDouble takes back: with "%.4E",
  // 1500 becomes 1.5000D+03. Any other e in the formatted text is changed as well.
  for (char* p = work; *p; ++p)
    if (*p == 'E' || *p == 'e') *p = 'D';
  CopyField(destination, work);
}

const char* PrintInt64(int64_t value) {
  // One buffer for all calls, so a result must be used or copied before the next call. The longest
  // value takes 20 characters and the terminator.
  static char text[24];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  return text;
}

char* FormatDouble(double value, char* buffer) {
  static char own[64];
  char* out = buffer ? buffer : own;
  const size_t size = 32;  // every form below fits in 25 bytes
  double mag = std::fabs(value);
  double whole = std::floor(value);
  if (mag < 2147483648.0 && value == whole) {
    std::snprintf(out, size, "%ld", static_cast<long>(value));
  } else if (mag > 0.5 && value - whole < 1e-11 && std::fabs(whole) < 9.2e18) {
    // Values beyond the integer range go to the exponent form below.
    std::snprintf(out, size, "%ld", static_cast<long>(whole));
  } else if (mag > 10000000.0 || mag < 1e-7) {
    std::snprintf(out, size, "%24.15e", value);
  } else {
    std::snprintf(out, size, "%24.11f", value);
  }
  return out;
}

// Fills exactly width bytes and writes no terminator. A longer text is cut, and a null text gives
// a field of blanks.
void TextFieldFill(char* destination, const char* text, int width) {
  if (width <= 0) return;
  size_t w = static_cast<size_t>(width);
  size_t n = text ? strnlen(text, w) : 0;
  if (n) std::memcpy(destination, text, n);
  std::memset(destination + n, ' ', w - n);
}

char* CutString(char* text, int width) {
  if (!text || width <= 2) return text;
  size_t len = std::strlen(text);
  size_t w = static_cast<size_t>(width);
  if (len <= w) return text;
  // Keeps the end of the text, which for a path is the telling part: "abcdefgh" at width 5 becomes
  // "..fgh". The regions can overlap, hence memmove, and the extra byte carries the terminator
  // along.
  std::memmove(text + 2, text + len - (w - 2), w - 2 + 1);
  text[0] = '.';
  text[1] = '.';
  return text;
}

char* MkName(const char* format, ...) {
  char* out = gNames[gNextName.fetch_add(1, std::memory_order_relaxed) % kNameBuffers];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(out, kNameSize, format, ap);
  va_end(ap);
  return out;
}

char* UCaseString(char* text) {
  if (!text) return nullptr;
  for (char* p = text; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  return text;
}

char* LCaseString(char* text) {
  if (!text) return nullptr;
  for (char* p = text; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  return text;
}

// For positive arguments, the smallest multiple of b not below a: 10 and 4 give 4 * (13 / 4) = 12,
// and 12 stays 12. The sum is formed in 64 bits so that it cannot overflow; b must not be 0.
int NextMult(int a, int b) {
  int64_t m = static_cast<int64_t>(b) * ((static_cast<int64_t>(a) + b - 1) / b);
  return static_cast<int>(m);
}

double PowInt(double x, int n) {
  double r = 1.0;
  for (int i = 0; i < n; ++i) r *= x;
  return r;
}

double ZYQ_modf(double x, double* whole) {
  // Rounds toward zero so that both parts carry the sign of x: -2.75 splits into -2 and -0.75.
  double w = x >= 0 ? std::floor(x) : std::ceil(x);
  *whole = w;
  return x - w;
}

// --- sleeping --------------------------------------------------------------

void USleep(int microseconds) {
  if (microseconds <= 0) return;
  gSleepHook(microseconds);
}

// Returns the hook that was in place, so a caller can install its own for a while and put the
// former one back.
USleepHook InstallUSleepHook(USleepHook hook) {
  USleepHook old = gSleepHook;
  gSleepHook = hook ? hook : DefaultUSleepHook;
  return old;
}

// ---- descriptors that end a sleep ----

namespace {

// One entry for each pair of descriptor and thread. Its life runs from fresh input, which ends a
// sleep and sets stale, to IMPInputTaken, which clears it so that the next input can end a sleep
// again.
struct Watched {
  int fd;
  std::thread::id thread;
  // It had input when it last ended a wait and nobody has read it since.
  bool stale;
  IMPInputWaker waker;
  void* wakerData;
};

// Registered from the main loop's thread and read by whichever thread
// sleeps.
std::mutex gWatchedLock;
std::vector<Watched> gWatched;

// How long a wait lasts while unread input that already woke the loop is
// pending: short enough that the round which takes it runs soon after it
// is due, long enough not to spin.
constexpr int kStaleStepMs = 2;

}  // namespace

void IMPWatchDescriptor(int fd) {
  if (fd < 0) return;
  std::lock_guard<std::mutex> hold(gWatchedLock);
  const std::thread::id me = std::this_thread::get_id();
  // Watching again is harmless and keeps the entry's stale mark and waker.
  for (const Watched& w : gWatched)
    if (w.fd == fd && w.thread == me) return;
  gWatched.push_back(Watched{fd, me, false, nullptr, nullptr});
}

// Changes only entries that exist, so the descriptor has to be watched first.
void IMPSetInputWaker(int fd, IMPInputWaker waker, void* data) {
  std::lock_guard<std::mutex> hold(gWatchedLock);
  for (Watched& w : gWatched)
    if (w.fd == fd) {
      w.waker = waker;
      w.wakerData = waker ? data : nullptr;
    }
}

// To be called once the input has been read. Until then the descriptor counts as already seen, and
// more input arriving on it does not end a sleep.
void IMPInputTaken(int fd) {
  std::lock_guard<std::mutex> hold(gWatchedLock);
  for (Watched& w : gWatched)
    if (w.fd == fd) w.stale = false;
}

// Drops the entries of every thread. Descriptor numbers are reused by the system, so an entry
// outliving its descriptor could end up watching an unrelated one.
void IMPUnwatchDescriptor(int fd) {
  std::lock_guard<std::mutex> hold(gWatchedLock);
  gWatched.erase(std::remove_if(gWatched.begin(), gWatched.end(), [fd](const Watched& w) { return w.fd == fd; }),
                 gWatched.end());
}

// Gives -1 when there is nothing to wait on, 1 when new input ended the sleep, and 0 when the time
// ran out or a signal came. Only the calling thread's descriptors count, plus extra if it is not
// negative.
int IMPSleepUntilInput(int microseconds, int extra) {
  const std::thread::id me = std::this_thread::get_id();
  std::vector<int> fds;
  std::vector<char> stale;
  {
    // Copies the entries so that the lock is not held during the wait, when other threads may need
    // the table.
    std::lock_guard<std::mutex> hold(gWatchedLock);
    for (const Watched& w : gWatched)
      if (w.thread == me) {
        fds.push_back(w.fd);
        stale.push_back(w.stale);
      }
  }
  const size_t watched = fds.size();
  if (extra >= 0) {
    // Stands after the watched ones and is never stale, so its input always ends the sleep. The
    // last loop stops at watched and so finds no waker for it.
    fds.push_back(extra);
    stale.push_back(0);
  }
  if (fds.empty()) return -1;

  // A first look without waiting: input new since the last wake ends the
  // sleep at once; input already seen and still unread does not.
  std::vector<unsigned char> readable(fds.size(), 0);
  const int count = static_cast<int>(fds.size());
  bool fresh = false, pending = false;
  if (PLTSocketPoll(fds.data(), count, 0, readable.data()) > 0) {
    for (size_t i = 0; i < fds.size(); ++i) {
      if (!readable[i]) continue;
      if (stale[i])
        pending = true;
      else
        fresh = true;
    }
  }
  std::vector<unsigned char> woke(readable);
  int answer = 1;
  if (!fresh) {
    std::vector<int> waitOn;
    std::vector<size_t> at;
    for (size_t i = 0; i < fds.size(); ++i)
      if (!readable[i]) {
        // Descriptors with unread input are left out, since a poll including them would return at
        // once and the loop would spin.
        waitOn.push_back(fds[i]);
        at.push_back(i);
      }
    // Rounds up, so that 1 microsecond waits 1 millisecond and does not become a poll without any
    // wait.
    int ms = static_cast<int>((static_cast<int64_t>(microseconds) + 999) / 1000);
    if (pending) ms = std::min(ms, kStaleStepMs);
    std::vector<unsigned char> got(waitOn.size(), 0);
    // Interrupted by a signal, the sleep ends: the loop then looks at what
    // the signal asked for.
    int n = 0;
    if (waitOn.empty())
      PLTSleepMicroseconds(int64_t{ms} * 1000);
    else
      n = PLTSocketPoll(waitOn.data(), static_cast<int>(waitOn.size()), ms, got.data());
    answer = n > 0 ? 1 : 0;
    // The array at leads back from the shortened list: with descriptors 5, 7 and 9 and unread
    // input on 5, at holds 1 and 2, so got[1] belongs to woke[2].
    for (size_t j = 0; n > 0 && j < at.size(); ++j) woke[at[j]] = got[j];
  }

  // Input that was already seen before this wait wakes nobody again.
  std::vector<std::pair<IMPInputWaker, void*>> wakers;
  {
    std::lock_guard<std::mutex> hold(gWatchedLock);
    for (size_t i = 0; i < watched; ++i)
      for (Watched& w : gWatched) {
        // Searches the table afresh because it may have changed during the wait; an entry removed
        // meanwhile is simply not found.
        if (w.fd != fds[i] || w.thread != me) continue;
        const std::pair<IMPInputWaker, void*> waker(w.waker, w.wakerData);
        // Descriptors sharing the same waker and data cause one call, not one each.
        if (woke[i] && !stale[i] && waker.first && std::find(wakers.begin(), wakers.end(), waker) == wakers.end())
          wakers.push_back(waker);
        w.stale = woke[i] != 0;
      }
  }
  // Called after the lock is released, because a waker that calls IMPInputTaken or another
  // function here would otherwise block on a mutex its own thread holds.
  for (const auto& waker : wakers) waker.first(waker.second);
  return answer;
}

// With descriptors to watch, waits on them; else sleeps in steps of n/1000
// milliseconds until at least n/10000 clock ticks (milliseconds; at least
// one) have passed.
void DefaultUSleepHook(int microseconds) {
  if (IMPSleepUntilInput(microseconds, -1) >= 0) return;
  // 50000 microseconds give 5 ticks and steps of 50 milliseconds, so normally a single step is
  // enough.
  int64_t ticks = microseconds / 10000;
  if (ticks < 1) ticks = 1;
  int64_t step = static_cast<int64_t>(microseconds / 1000) * 1000;
  int64_t start = PLTMonotonicMillis();
  while (PLTMonotonicMillis() - start < ticks) PLTSleepMicroseconds(step);
}

// --- LU factorisation ------------------------------------------------------

void ddcompc(int* n, double* a, int* ipvt, int* status) {
  const int order = *n;
  *status = 0;
  if (order < 1) return;
  // The last element holds no row number but the sign of the row exchanges, so the determinant is
  // this element times the product of the diagonal. For rows (1, 2) and (3, 4) the rows swap, the
  // diagonal becomes 3 and 2/3, the sign -1, and the product -2.
  ipvt[order - 1] = 1;
  double biggest = 0.0;
  // Row-major storage: the columns of one row are adjacent.
  auto at = [&](int r, int c) -> double& { return a[static_cast<size_t>(r) * order + c]; };
  for (int k = 0; k < order - 1; ++k) {
    int p = k;
    for (int i = k + 1; i < order; ++i)
      if (std::fabs(at(i, k)) > std::fabs(at(p, k))) p = i;
    // Row numbers are stored counting from 1, as Fortran callers expect.
    ipvt[k] = p + 1;
    if (p != k) {
      // Whole rows are exchanged, including the multipliers already stored to the left, so the
      // lower factor stays in step with the final row order.
      for (int j = 0; j < order; ++j) std::swap(at(k, j), at(p, j));
      ipvt[order - 1] = -ipvt[order - 1];
    }
    double pivot = at(k, k);
    // A pivot too small to change the largest one so far when added to it counts as zero. The
    // column is then skipped, which avoids dividing by it, and the factorisation goes on with
    // status -1.
    if (biggest + std::fabs(pivot) == biggest) {
      *status = -1;
      continue;
    }
    if (std::fabs(pivot) > biggest) biggest = std::fabs(pivot);
    for (int i = k + 1; i < order; ++i) {
      double m = at(i, k) / pivot;
      // The eliminated element would become 0, so its place holds the multiplier; the lower factor
      // thus lies below the diagonal, its own diagonal of ones being implied.
      at(i, k) = m;
      for (int j = k + 1; j < order; ++j) at(i, j) -= m * at(k, j);
    }
  }
  // The last pivot decides as well: a matrix whose dependence shows only
  // there is singular too.
  double last = at(order - 1, order - 1);
  if (biggest + std::fabs(last) == biggest) *status = -1;
}

// --- temporary record file -------------------------------------------------

struct CTempFile::File {
  FILE* stream = nullptr;
  std::string name;
  ~File() { CloseAndDelete(); }
  // A null stream marks the file as already gone, so the destructor may follow an explicit close
  // without removing the name twice.
  void CloseAndDelete() {
    if (!stream) return;
    std::fclose(stream);
    stream = nullptr;
    ::unlink(name.c_str());
  }
};

CTempFile::CTempFile() = default;
// Copies share one File. It is deleted when the last copy goes, or as soon as one of them calls
// Close.
CTempFile::CTempFile(const CTempFile& other) = default;
CTempFile& CTempFile::operator=(const CTempFile& other) = default;
CTempFile::~CTempFile() = default;

bool CTempFile::Create(long recordWords, long second, int /*flag*/) {
  Close();
  recordWords_ = recordWords;
  second_ = second;
  const char* name = IMPTempName();
  if (!name) return false;
  auto file = std::make_shared<File>();
  file->name = name;
  ::unlink(name);
  // Created exclusively so that nothing planted under the name in the
  // meantime (a link elsewhere) is opened instead.
  int fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  file->stream = ::fdopen(fd, "w+");
  // The descriptor belongs to the stream only once fdopen succeeds; until then it must be closed
  // here, and the name removed, since File does neither without a stream.
  if (!file->stream) {
    ::close(fd);
    ::unlink(name);
    return false;
  }
  file_ = std::move(file);
  return true;
}

bool CTempFile::WriteLine(long record, const void* data) {
  if (!file_ || !file_->stream) return false;
  int64_t size = static_cast<int64_t>(recordWords_) * 4;
  // Records count from 1 and their words are 4 bytes: with 10 words, record 3 starts at 2 * 40 =
  // 80.
  fseeko(file_->stream, static_cast<off_t>((record - 1) * size), SEEK_SET);
  std::fwrite(data, 1, static_cast<size_t>(size), file_->stream);
  return true;
}

bool CTempFile::ReadLine(long record, void* buffer) {
  if (!file_ || !file_->stream) return false;
  int64_t size = static_cast<int64_t>(recordWords_) * 4;
  // The seek is also what C requires between writing and reading on one stream, so it must stay
  // even when the position is already right.
  fseeko(file_->stream, static_cast<off_t>((record - 1) * size), SEEK_SET);
  size_t got = std::fread(buffer, 1, static_cast<size_t>(size), file_->stream);
  (void)got;
  return true;
}

void CTempFile::Close() {
  // Closes the shared file itself, so other copies find a null stream and their reads and writes
  // return false.
  if (file_) file_->CloseAndDelete();
  file_.reset();
}

const char* CTempFile::FileName() const { return file_ ? file_->name.c_str() : nullptr; }

// --- test log --------------------------------------------------------------

namespace {
FILE* gTestLog = nullptr;
// Set only for a log opened here by name, so that CCLEndTest does not close stdout or stderr.
bool gTestLogOwned = false;
int gTestResult = 1;
int gTestRunning = 0;
}  // namespace

int CCLStartTest(const char* target) {
  gTestLog = nullptr;
  gTestLogOwned = false;
  if (target) {
    if (std::strcmp(target, "<stderr>") == 0) {
      gTestLog = stderr;
    } else if (std::strcmp(target, "<stdout>") == 0) {
      gTestLog = stdout;
    } else {
      // An existing log is continued, so several tests can write to one file in turn.
      gTestLog = std::fopen(target, ::access(target, F_OK) == 0 ? "a" : "w");
      gTestLogOwned = gTestLog != nullptr;
    }
  }
  gTestResult = 1;
  gTestRunning = 1;
  return 1;
}

void CCLLogError(const char* testName, const char* format, ...) {
  // Recorded before the log is looked at, so an error counts even when the test runs without one.
  gTestResult = 0;
  if (!gTestLog) return;
  std::fprintf(gTestLog, "ERROR in %s\n", testName);
  va_list ap;
  va_start(ap, format);
  std::vfprintf(gTestLog, format, ap);
  va_end(ap);
  std::fputs("\n", gTestLog);
}

void CCLLogSuccess(const char* testName) {
  if (gTestLog) std::fprintf(gTestLog, "Success in %s\n", testName);
}

int CCLEndTest() {
  // Closing flushes an owned file; the standard streams stay open and are only flushed.
  if (gTestLogOwned)
    std::fclose(gTestLog);
  else if (gTestLog)
    std::fflush(gTestLog);
  gTestLog = nullptr;
  gTestLogOwned = false;
  gTestRunning = 0;
  return gTestResult;
}

// Expands a path in a Fortran character field: fixed length, padded with blanks, no terminator.
// The field is copied out, ended with a '\0' for IMPPathExpand, and written back cut or padded to
// its old length.
void impexp_(char* buffer, int* length) {
  if (!buffer || !length || *length <= 0) return;
  // Kept between calls and grown when needed, so two threads must not be in here at once.
  static std::vector<char> work;
  const size_t n = static_cast<size_t>(*length);
  // Room for the expansion to grow beyond the field before it is cut back.
  if (work.size() < n + 4096) work.resize(n + 4096);
  std::memcpy(work.data(), buffer, n);
  size_t used = n;
  while (used > 0 && (work[used - 1] == ' ' || work[used - 1] == '\0')) --used;
  work[used] = '\0';
  IMPPathExpand(work.data(), work.size());
  size_t out = std::strlen(work.data());
  if (out > n) out = n;
  std::memcpy(buffer, work.data(), out);
  std::memset(buffer + out, ' ', n - out);
}

int GDBInviewFindVisibleAreas(void*, void*) { return 1; }
