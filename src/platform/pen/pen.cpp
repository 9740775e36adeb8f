// The tablet-driver calls over the kernel's event devices: the first device under /dev/input that is a pen, its
// events gathered into packets at each report (presses only, or presses, releases and moves with relative buttons).
#include "platform/pen/pen.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Buttons are numbered from 0 to kButtons - 1, and that number is also the button's bit in
// Context::down and Context::pending.
constexpr int kButtons = 3;

std::string gDirectory = "/dev/input";
// While this is negative, FindPen searches gDirectory; otherwise it uses this descriptor and never
// looks at the directory.
int gEvents = -1;
std::string gEventsName;

struct Context {
  int fd = -1;
  PLTPenContext settings{0, 0};
  int32_t x = 0, y = 0;
  unsigned down = 0;     // buttons down as last reported
  unsigned pending = 0;  // buttons down as the events since then say
  bool moved = false;
  std::deque<PLTPenPacket> queue;
};

// The kernel fills these masks as arrays of longs, lowest bit first: with 64-bit longs, bit 320 is
// bit 0 of word 5.
bool HasBit(const unsigned long* bits, int bit) {
  const int width = 8 * sizeof(unsigned long);
  return (bits[bit / width] >> (bit % width)) & 1UL;
}

// A device with a pen tool and absolute x and y: its name, or false.
bool IsPen(int fd, std::string* name) {
  unsigned long keys[KEY_MAX / (8 * sizeof(unsigned long)) + 1] = {};
  unsigned long axes[ABS_MAX / (8 * sizeof(unsigned long)) + 1] = {};
  if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys) < 0) return false;
  if (ioctl(fd, EVIOCGBIT(EV_ABS, sizeof axes), axes) < 0) return false;
  if (!HasBit(keys, BTN_TOOL_PEN) || !HasBit(axes, ABS_X) || !HasBit(axes, ABS_Y)) return false;
  char text[256] = {};
  if (ioctl(fd, EVIOCGNAME(sizeof text - 1), text) < 0) text[0] = '\0';
  *name = text;
  return true;
}

// A descriptor on the pen tablet (the caller closes it) and its name; -1
// when there is none.
int FindPen(std::string* name) {
  if (gEvents >= 0) {
    *name = gEventsName;
    // The caller closes what it gets, so it is given a duplicate and gEvents stays open for the
    // next call.
    int fd = fcntl(gEvents, F_DUPFD_CLOEXEC, 0);
    // Drain reads until nothing is left, so a blocking descriptor would hang it. Duplicates share
    // their status flags, so gEvents becomes non-blocking too.
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
  }
  std::vector<std::string> paths;
  if (DIR* dir = opendir(gDirectory.c_str())) {
    while (dirent* e = readdir(dir))
      if (std::strncmp(e->d_name, "event", 5) == 0) paths.push_back(gDirectory + "/" + e->d_name);
    closedir(dir);
  }
  // readdir gives no fixed order; sorting makes the choice repeatable. The order is by text, so
  // event10 comes before event2.
  std::sort(paths.begin(), paths.end());
  for (const std::string& path : paths) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (IsPen(fd, name)) return fd;
    close(fd);
  }
  return -1;
}

int ButtonOf(int code) {
  switch (code) {
    case BTN_TOUCH:
      return 0;
    case BTN_STYLUS:
      return 1;
    case BTN_STYLUS2:
      return 2;
    default:
      return -1;
  }
}

// Turns what one report changed into packets.
void Report(Context* c) {
  bool relative = c->settings.packetMode & PLT_PEN_RELATIVE_BUTTONS;
  // Only the net change counts: a button that goes down and up again within one report leaves its
  // bit equal and yields no packet.
  unsigned changed = c->down ^ c->pending;
  for (int b = 0; b < kButtons; b++) {
    if (!(changed & (1u << b))) continue;
    bool pressed = c->pending & (1u << b);
    // Relative packets hold 2 for a press or 1 for a release in the high half and the button
    // number in the low half: pressing button 1 gives 0x20001, releasing it 0x10001. Otherwise a
    // press gives the bare number and a release gives nothing.
    if (relative)
      c->queue.push_back({c->x, c->y, (static_cast<uint32_t>(pressed ? 2 : 1) << 16) | static_cast<uint32_t>(b)});
    else if (pressed)
      c->queue.push_back({c->x, c->y, static_cast<uint32_t>(b)});
  }
  // A button packet already carries the new position, so a separate move packet is queued only
  // when no button changed.
  if (relative && !changed && c->moved) c->queue.push_back({c->x, c->y, 0});
  c->down = c->pending;
  c->moved = false;
}

// Reads every event that waits.
void Drain(Context* c) {
  input_event events[64];
  for (;;) {
    ssize_t got = read(c->fd, events, sizeof events);
    if (got < 0 && errno == EINTR) continue;
    // This ends the loop when nothing waits (read gives -1), at end of file and on errors. The
    // cast keeps the comparison signed; unsigned, -1 would pass as a huge size.
    if (got < static_cast<ssize_t>(sizeof(input_event))) return;
    for (size_t i = 0; i < static_cast<size_t>(got) / sizeof(input_event); i++) {
      const input_event& e = events[i];
      if (e.type == EV_ABS && e.code == ABS_X) {
        c->x = e.value;
        c->moved = true;
      } else if (e.type == EV_ABS && e.code == ABS_Y) {
        c->y = e.value;
        c->moved = true;
      } else if (e.type == EV_KEY && ButtonOf(e.code) >= 0) {
        unsigned bit = 1u << ButtonOf(e.code);
        // Any nonzero value counts as down, so a key repeat leaves the bit set.
        c->pending = e.value ? (c->pending | bit) : (c->pending & ~bit);
      } else if (e.type == EV_SYN && e.code == SYN_REPORT) {
        // Packets are made only here, once the whole report has been taken in, so x, y and the
        // buttons belong together.
        Report(c);
      }
    }
  }
}

}  // namespace

void PLTPenSearchIn(const char* directory) { gDirectory = directory ? directory : "/dev/input"; }

// The descriptor remains the caller's to close; a negative one brings back the directory search.
void PLTPenUseEvents(int descriptor, const char* name) {
  gEvents = descriptor;
  gEventsName = name ? name : "";
}

// Returns the size of the answer in bytes, also when output is null, so a caller can ask for the
// size first. Without a pen, every query gives 0.
unsigned PLTPenInfo(unsigned category, unsigned index, void* output) {
  std::string name;
  int fd = FindPen(&name);
  if (fd < 0) return 0;
  close(fd);
  if (category == PLT_PEN_DEFAULT_CONTEXT && index == 0) {
    PLTPenContext context{0, 0};
    if (output) std::memcpy(output, &context, sizeof context);
    return sizeof context;
  }
  if (category == PLT_PEN_DEVICES && index == 1) {
    if (output) std::memcpy(output, name.c_str(), name.size() + 1);
    return static_cast<unsigned>(name.size() + 1);
  }
  if (category == PLT_PEN_CURSORS && index == 7) {
    unsigned char map[32] = {};
    for (int b = 0; b < kButtons; b++) map[b] = static_cast<unsigned char>(b);
    if (output) std::memcpy(output, map, sizeof map);
    return sizeof map;
  }
  return 0;
}

// The returned handle owns its descriptor and queue until PLTPenClose; the first and last
// arguments are ignored.
void* PLTPenOpen(void*, const PLTPenContext* context, int) {
  std::string name;
  int fd = FindPen(&name);
  if (fd < 0) return nullptr;
  auto* c = new Context;
  c->fd = fd;
  c->settings = context ? *context : PLTPenContext{0, 0};
  return c;
}

int PLTPenClose(void* context) {
  auto* c = static_cast<Context*>(context);
  if (!c) return 0;
  close(c->fd);
  delete c;
  return 1;
}

int PLTPenPacketsGet(void* context, int count, PLTPenPacket* packets) {
  auto* c = static_cast<Context*>(context);
  if (!c) return 0;
  Drain(c);
  // A count of zero or less empties the queue, including what Drain just added; position and
  // button state are kept.
  if (count <= 0) {
    c->queue.clear();
    return 0;
  }
  int taken = 0;
  while (taken < count && !c->queue.empty()) {
    // With null packets, up to count packets are still removed and counted.
    if (packets) packets[taken] = c->queue.front();
    c->queue.pop_front();
    taken++;
  }
  return taken;
}

int PLTPenGet(void* context, PLTPenContext* out) {
  auto* c = static_cast<Context*>(context);
  if (!c || !out) return 0;
  *out = c->settings;
  return 1;
}

int PLTPenSet(void* context, const PLTPenContext* in) {
  auto* c = static_cast<Context*>(context);
  if (!c || !in) return 0;
  // Report reads the mode as events are drained, so a new mode also applies to events still
  // unread, but packets already queued keep their old form.
  c->settings = *in;
  return 1;
}
