// A person at the X server in front of the program started in the test's
// process: the pointer and the keys go through XTEST from a thread of the
// person's own, and what the screen shows is read back through a
// connection of the person's own; the program's thread runs its events and
// answers the person's questions about its state between them, also while
// a menu, a dialog or a panel holds it in a loop of its own. Include it
// last: Xlib's macros clash with names of the program.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "gearkit/wuevents.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwdialogs.h"
#include "platform/nw/nwtest.h"
#include "programstart.h"
#include "wux/element.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// The files compiled after this one in the same unit use these names.
#undef Expose
#undef AddToList
#undef None
#undef Status
#undef DestroyAll

namespace screenperson {

inline bool OnXServer() {
  const char* backEnd = std::getenv("ZYQ_NW_BACKEND");
  const char* display = std::getenv("DISPLAY");
  return backEnd && std::strcmp(backEnd, "x11") == 0 && display && *display;
}

// Questions for the program's thread, answered where it can take them:
// between its events, and in the idle turns of its menus, dialogs and
// event loops. A box that holds the program in a loop of its own answers
// nothing while it is up: a question asked with a wait that runs out then
// goes unanswered and is taken back.
class Mailbox {
 public:
  static Mailbox& Get() {
    static Mailbox box;
    return box;
  }
  // On the program's thread.
  void Serve() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!jobs.empty()) {
      Job* job = jobs.front();
      jobs.pop_front();
      job->running = true;
      lock.unlock();
      job->run();
      lock.lock();
      job->done = true;
      answered.notify_all();
    }
  }
  // On the person's thread: false when the wait ran out before the
  // program took the question (the function then never runs).
  bool Post(std::function<void()> run, std::chrono::milliseconds most) {
    Job job{std::move(run)};
    std::unique_lock<std::mutex> lock(mutex);
    jobs.push_back(&job);
    if (answered.wait_for(lock, most, [&] { return job.done; })) return true;
    if (!job.running) {
      jobs.erase(std::find(jobs.begin(), jobs.end(), &job));
      return false;
    }
    answered.wait(lock, [&] { return job.done; });
    return true;
  }

 private:
  struct Job {
    std::function<void()> run;
    bool running = false, done = false;
  };
  std::mutex mutex;
  std::condition_variable answered;
  std::deque<Job*> jobs;
};

// The program's answer; waits for as long as it takes.
template <class F>
auto OnProgram(F f) -> decltype(f()) {
  using R = decltype(f());
  if constexpr (std::is_void_v<R>) {
    Mailbox::Get().Post([&] { f(); }, std::chrono::hours(1));
  } else {
    R result{};
    Mailbox::Get().Post([&] { result = f(); }, std::chrono::hours(1));
    return result;
  }
}

// The program's answer, or the fallback when it took no questions within
// the wait (a box holds it).
template <class F, class R>
R OnProgramOr(F f, R fallback, std::chrono::milliseconds most = std::chrono::milliseconds(1500)) {
  R result = fallback;
  Mailbox::Get().Post([&] { result = f(); }, most);
  return result;
}

// Sends itself a timed event again and again: its turns come in every
// loop that runs the program's events.
class Ticker : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "ScreenPersonTicker"; }
  void Start() {
    AddCallback(WRecomputeEvent::Code, Tick, EvNormal, this, nullptr);
    SendDelayedEvent(new WRecomputeEvent, 0.02);
  }

 private:
  static void Tick(XOMEvent* event) {
    Mailbox::Get().Serve();
    static_cast<Ticker*>(event->GetTarget())->SendDelayedEvent(new WRecomputeEvent, 0.02);
  }
};

// The program's thread until the person is done: its events, the screen's
// messages and the person's questions.
inline void RunProgramUntil(const std::atomic<bool>& done) {
  static Ticker* ticker = new Ticker;
  ticker->Start();
  NWTestOnMenuIdle([](void*) { Mailbox::Get().Serve(); }, nullptr);
  NWTestOnDialogIdle([](NWHWND, void*) { Mailbox::Get().Serve(); }, nullptr);
  while (!done) {
    NWTestPumpUntilIdle(200);
    gpoDispatcher->Dispatch(EvAllButLowest);
    Mailbox::Get().Serve();
    usleep(2000);
  }
  NWTestOnMenuIdle(nullptr, nullptr);
  NWTestOnDialogIdle(nullptr, nullptr);
  XOMGetDispatcher()->DestroyObjectsEvents(ticker);
  ticker->RemoveCallback(-1, nullptr, EvAny, ticker, nullptr);
}

// A top-level window as the server shows it.
struct Shown {
  Window xid = 0;
  std::string title, cls;
  int x = 0, y = 0, width = 0, height = 0;
};

using Clock = std::chrono::steady_clock;

class Person {
 public:
  Person() : x(XOpenDisplay(nullptr)) {
    // Windows come and go while they are listed.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~Person() {
    if (x) XCloseDisplay(x);
  }
  Person(const Person&) = delete;
  Person& operator=(const Person&) = delete;
  bool Ready() const { return x != nullptr; }

  // Each gesture starts after a pause, so that no press makes a double
  // click with the one before.
  void Click(int px, int py, int button = 1) const {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    XTestFakeMotionEvent(x, DefaultScreen(x), px, py, 0);
    XSync(x, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(x, static_cast<unsigned>(button), True, 0);
    XTestFakeButtonEvent(x, static_cast<unsigned>(button), False, 0);
    XSync(x, False);
  }
  // Presses at one point, moves in small steps to another and lets go.
  void Drag(int fromX, int fromY, int toX, int toY, int button = 1) const {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    XTestFakeMotionEvent(x, DefaultScreen(x), fromX, fromY, 0);
    XSync(x, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(x, static_cast<unsigned>(button), True, 0);
    XSync(x, False);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      XTestFakeMotionEvent(x, DefaultScreen(x), fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps,
                           0);
      XSync(x, False);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(x, static_cast<unsigned>(button), False, 0);
    XSync(x, False);
  }
  void MoveTo(int px, int py) const {
    XTestFakeMotionEvent(x, DefaultScreen(x), px, py, 0);
    XSync(x, False);
  }
  void Key(KeySym sym, bool shift = false) const {
    const KeyCode shiftKey = XKeysymToKeycode(x, XK_Shift_L), key = XKeysymToKeycode(x, sym);
    if (shift) XTestFakeKeyEvent(x, shiftKey, True, 0);
    XTestFakeKeyEvent(x, key, True, 0);
    XTestFakeKeyEvent(x, key, False, 0);
    if (shift) XTestFakeKeyEvent(x, shiftKey, False, 0);
    XSync(x, False);
  }
  void Type(const std::string& text) const {
    for (char c : text) {
      const KeySym sym = static_cast<unsigned char>(c);
      const KeyCode key = XKeysymToKeycode(x, sym);
      Key(sym, key && XkbKeycodeToKeysymShifted(key, sym));
    }
  }

  // The mapped top-level windows, bottom first.
  std::vector<Shown> Windows() const {
    std::vector<Shown> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a{};
      if (!XGetWindowAttributes(x, children[i], &a) || a.map_state != IsViewable) continue;
      Shown s;
      s.xid = children[i];
      s.x = a.x;
      s.y = a.y;
      s.width = a.width;
      s.height = a.height;
      char* name = nullptr;
      if (XFetchName(x, children[i], &name) && name) s.title = name;
      if (name) XFree(name);
      XClassHint hint{};
      if (XGetClassHint(x, children[i], &hint)) {
        if (hint.res_class) s.cls = hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
      found.push_back(s);
    }
    if (children) XFree(children);
    return found;
  }
  // The shown window with that title, once it shows (xid 0 when none did
  // within the wait).
  Shown WaitForWindow(const std::string& title, std::chrono::milliseconds most = std::chrono::seconds(20)) const {
    Shown found;
    WaitUntil(
        [&] {
          for (const Shown& s : Windows())
            if (s.title == title) found = s;
          return found.xid != 0;
        },
        most);
    return found;
  }
  // Whether the server gives the window the keys now.
  bool HasFocus(const Shown& window) const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    return focus == window.xid;
  }
  bool Showing(const std::string& title) const {
    for (const Shown& s : Windows())
      if (s.title == title) return true;
    return false;
  }
  // What a window manager sends for a press of the window's close button.
  void Close(const Shown& window) const {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window.xid;
    close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window.xid, False, NoEventMask, &close);
    XSync(x, False);
  }
  // The screen's pixels of a rectangle, 0xRRGGBB, row by row.
  std::vector<uint32_t> Pixels(int left, int top, int width, int height) const {
    std::vector<uint32_t> out;
    XImage* image = XGetImage(x, DefaultRootWindow(x), left, top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return out;
    out.reserve(static_cast<size_t>(width) * height);
    for (int py = 0; py < height; ++py)
      for (int px = 0; px < width; ++px) out.push_back(static_cast<uint32_t>(XGetPixel(image, px, py) & 0xFFFFFF));
    XDestroyImage(image);
    return out;
  }

  template <class Test>
  static bool WaitUntil(Test test, std::chrono::milliseconds most) {
    for (const auto end = Clock::now() + most; Clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(50)))
      if (test()) return true;
    return test();
  }

 private:
  bool XkbKeycodeToKeysymShifted(KeyCode key, KeySym sym) const {
    int per = 0;
    KeySym* syms = XGetKeyboardMapping(x, key, 1, &per);
    const bool plain = syms && per > 0 && syms[0] == sym;
    if (syms) XFree(syms);
    return !plain;
  }
  Display* x;
};

// An entry of an open menu level as the program made it and the screen
// shows it.
struct MenuEntry {
  std::string name, text;
  bool sensitive = false, cascade = false, separator = false;
  NWRect at{};
};

// The screen point of a place in an element's own coordinates; false while
// the element has no native window.
inline bool ElementOnScreen(WUXElement* element, int x, int y, NWPoint* at) {
  auto* hwnd = element ? static_cast<NWHWND>(element->GetNTVElement()) : nullptr;
  if (!hwnd) return false;
  NWPoint p{x, y};
  if (!NWClientToScreen(hwnd, &p)) return false;
  *at = p;
  return true;
}

// The person's steps on their own thread while the program runs.
inline void WithPerson(const std::function<void(const Person&)>& steps) {
  std::atomic<bool> done{false};
  std::thread person([&] {
    Person p;
    EXPECT_TRUE(p.Ready());
    if (p.Ready()) steps(p);
    done = true;
  });
  RunProgramUntil(done);
  person.join();
}

}  // namespace screenperson
