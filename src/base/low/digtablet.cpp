// The serial tablet over its definition, every device call under a trap with errors shown as warnings; and the pen
// tablet over the driver's six bound entry points, packets turned into points or presses, releases and moves.
#include "base/low/digtablet.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/imperror.h"
#include "base/low/tablet.h"
#include "base/low/vocabulary.h"
#include "platform/pen/pen.h"

namespace {

// Runs a device call with the fatal flag cleared, so that the runtime's own
// traps handle what fails inside, and shows an error recorded meanwhile as
// a warning. `failed` is the answer when the call itself was trapped.
template <class T, class F>
T DeviceCall(T failed, F&& body) {
  // Cleared first, so that a number found after the call can only come from this call and not from
  // an older error.
  imp_errno = 0;
  T value = failed;
  {
    // The inner block ends the scope before the warning is reported, so the cleared flag covers
    // the device call alone.
    IMPFatalScope cleared;
    value = IMPTrapValue<T>(failed, body);
  }
  if (imp_errno != 0) {
    std::string text = imp_errstring ? imp_errstring : "";
    IMPReportError(imp_errno, IMP_WARNING, text.c_str(), 1);
  }
  return value;
}

}  // namespace

DIGTablet::~DIGTablet() = default;

void DIGTablet::SetMode(DIGTabletMode mode) { mode_ = mode; }

DIGGenericTablet::DIGGenericTablet(const char* device, const Tablet* definition) {
  Assign(device, definition);
  PrintTablets(definition_, 1);
}

DIGGenericTablet::DIGGenericTablet(const DIGGenericTablet& other) : DIGTablet(other) {
  Assign(other.device_, other.definition_);
}

DIGGenericTablet& DIGGenericTablet::operator=(const DIGGenericTablet& other) {
  // Release frees the very device text and definition that Assign copies from, so assigning a
  // tablet to itself must stop here.
  if (this == &other) return *this;
  Release();
  DIGTablet::operator=(other);
  Assign(other.device_, other.definition_);
  return *this;
}

DIGGenericTablet::~DIGGenericTablet() { Release(); }

// Overwrites both pointers without freeing them, so an object already in use must go through
// Release first. The definition is raw malloc memory and has to be initialised before TabCopy or
// anything else reads it.
void DIGGenericTablet::Assign(const char* device, const Tablet* definition) {
  device_ = IMPCopyText(device ? device : "");
  definition_ = static_cast<Tablet*>(std::malloc(sizeof(Tablet)));
  TabInitStructure(definition_);
  if (definition) TabCopy(definition_, definition);
  lastButton_ = 0;
}

void DIGGenericTablet::Release() {
  // Closing needs the definition and its port, so it comes before both are freed. The null pointer
  // left behind makes IsOpened answer 0.
  if (IsOpened()) Close();
  TabFreeTablets(definition_, 1);
  definition_ = nullptr;
  std::free(device_);
  device_ = nullptr;
}

int DIGGenericTablet::IsOpened() { return definition_ && definition_->port ? 1 : 0; }

int DIGGenericTablet::Open() {
  if (IsOpened()) return 1;
  return DeviceCall(0, [&] {
    lastButton_ = 0;
    if (!TabOpen(device_, definition_)) return 0;
    int result = TabWriteCommand(definition_, definition_->initialize);
    if (result) {
      result = TabWriteCommand(definition_, "\\pause(0.2)");
      // The mode is sent with each opening, so a SetMode made while the tablet was closed takes
      // effect here.
      result = TabWriteCommand(definition_, mode_ == DIG_POINT_MODE ? definition_->point : definition_->stream);
    }
    return result;
  });
}

int DIGGenericTablet::Close() {
  if (!IsOpened()) return 1;
  return DeviceCall(0, [&] {
    TabFlush(definition_);
    lastButton_ = 0;
    return TabClose(definition_);
  });
}

int DIGGenericTablet::Read(DIGPacket* packet) {
  if (!IsOpened() || !packet) return 0;
  return DeviceCall(0, [&] {
    TabletPoint point;
    if (!TabRead(&point, definition_, 0)->valid) return 0;
    packet->x = point.x;
    packet->y = point.y;
    packet->button = point.button;
    // In stream mode the events come from comparing each button with the last one. Buttons 0, 2,
    // 2, 0 give move, press of 2, move, release of 2. A direct change from 2 to 3 first gives the
    // release of 2; the next point with 3 is then its press.
    if (mode_ == DIG_POINT_MODE) {
      packet->event = DIG_EVENT_POINT;
    } else if (point.button == lastButton_) {
      packet->event = DIG_EVENT_MOVE;
    } else if (lastButton_ == 0) {
      packet->event = DIG_EVENT_PRESS;
      lastButton_ = point.button;
    } else {
      packet->event = DIG_EVENT_RELEASE;
      // The point itself carries the new button, often 0, so the packet is given the one that was
      // let go.
      packet->button = lastButton_;
      lastButton_ = 0;
    }
    return 1;
  });
}

void DIGGenericTablet::FlushQueue() {
  if (!IsOpened()) return;
  DeviceCall(0, [&] { return TabFlush(definition_); });
  // Forgetting the button means that one still held down in stream mode is reported as a new press
  // by the next Read.
  lastButton_ = 0;
}

void DIGGenericTablet::SetMode(DIGTabletMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  if (!IsOpened()) return;
  DeviceCall(0, [&] {
    TabWriteCommand(definition_, mode == DIG_POINT_MODE ? definition_->point : definition_->stream);
    return TabFlush(definition_);
  });
}

const char* DIGGenericTablet::GetName() { return definition_ ? definition_->name : nullptr; }

const char* DIGGenericTablet::GetDeviceString() { return definition_ ? definition_->record : nullptr; }

// ---- the system's tablet driver ----

namespace {

// The driver's entry points; null until bound, and every operation that
// needs one fails without it.
struct PenDriver {
  unsigned (*info)(unsigned, unsigned, void*) = nullptr;
  void* (*open)(void*, const PLTPenContext*, int) = nullptr;
  int (*close)(void*) = nullptr;
  int (*packetsGet)(void*, int, PLTPenPacket*) = nullptr;
  int (*get)(void*, PLTPenContext*) = nullptr;
  int (*set)(void*, const PLTPenContext*) = nullptr;
};
PenDriver gPen;

// Packets hold the buttons and x and y.
constexpr uint32_t kPacketData = 0x1C0;

// Read decodes the buttons by mode_, so this choice and its decoding must stay in step.
uint32_t PacketMode(DIGTabletMode mode) { return mode == DIG_POINT_MODE ? 0 : PLT_PEN_RELATIVE_BUTTONS; }

}  // namespace

// Has to run before tablets are made or opened: without the entry points Open answers 0, and a
// constructor cannot ask for the button map and leaves zeroBased_ at its default.
void DIGWintabTablet::RegisterLibrary() {
  gPen.info = PLTPenInfo;
  gPen.open = PLTPenOpen;
  gPen.close = PLTPenClose;
  gPen.packetsGet = PLTPenPacketsGet;
  gPen.get = PLTPenGet;
  gPen.set = PLTPenSet;
}

int DIGWintabTablet::AsAWintabDriver() {
  return gPen.info && gPen.info(PLT_PEN_DEFAULT_CONTEXT, 0, nullptr) != 0 ? 1 : 0;
}

DIGWintabTablet::DIGWintabTablet(void* window) : window_(window) {
  unsigned char map[32] = {};
  if (gPen.info && gPen.info(PLT_PEN_CURSORS, 7, map) != 0) zeroBased_ = map[0] == 0;
}

// The open context is not copied, since two objects would otherwise close the same one. The copy
// has to be opened on its own.
DIGWintabTablet::DIGWintabTablet(const DIGWintabTablet& other)
    : DIGTablet(other), window_(other.window_), zeroBased_(other.zeroBased_) {}

DIGWintabTablet& DIGWintabTablet::operator=(const DIGWintabTablet& other) {
  if (this == &other) return *this;
  Close();
  DIGTablet::operator=(other);
  window_ = other.window_;
  zeroBased_ = other.zeroBased_;
  return *this;
}

DIGWintabTablet::~DIGWintabTablet() { Close(); }

int DIGWintabTablet::Open() {
  if (context_) return 1;
  if (!gPen.info || !gPen.open) return 0;
  PLTPenContext context{};
  // The driver's default context is the starting point; only the packet contents and the button
  // mode are changed before opening.
  if (gPen.info(PLT_PEN_DEFAULT_CONTEXT, 0, &context) == 0) return 0;
  context.packetData = kPacketData;
  context.packetMode = PacketMode(mode_);
  context_ = gPen.open(window_, &context, 1);
  return context_ ? 1 : 0;
}

int DIGWintabTablet::Close() {
  if (!context_) return 1;
  FlushQueue();
  if (gPen.close) gPen.close(context_);
  context_ = nullptr;
  return 1;
}

int DIGWintabTablet::Read(DIGPacket* packet) {
  if (!context_ || !packet || !gPen.packetsGet) return 0;
  PLTPenPacket p;
  if (gPen.packetsGet(context_, 1, &p) != 1) return 0;
  packet->x = p.x;
  packet->y = p.y;
  if (mode_ == DIG_POINT_MODE) {
    packet->button = static_cast<int32_t>(p.buttons);
    packet->event = DIG_EVENT_POINT;
  } else {
    packet->button = static_cast<int32_t>(p.buttons & 0xffff);
    // Outside point mode the low 16 bits are the button number and the high 16 the kind of change.
    // 0x00020001 is a press of button 1, reported as 2 when the driver counts from zero.
    unsigned change = p.buttons >> 16;
    packet->event = change == 1 ? DIG_EVENT_RELEASE : change == 2 ? DIG_EVENT_PRESS : DIG_EVENT_MOVE;
  }
  if (zeroBased_) packet->button++;
  return 1;
}

void DIGWintabTablet::FlushQueue() {
  if (context_ && gPen.packetsGet) gPen.packetsGet(context_, 0, nullptr);
}

const char* DIGWintabTablet::GetName() {
  static char name[256];
  // The first call, without a buffer, asks only for the size, so a name longer than the buffer
  // gives null rather than an overrun. The buffer is static: the next call overwrites the text
  // answered before.
  if (!gPen.info || gPen.info(PLT_PEN_DEVICES, 1, nullptr) > sizeof name) return nullptr;
  return gPen.info(PLT_PEN_DEVICES, 1, name) ? name : nullptr;
}

void DIGWintabTablet::SetMode(DIGTabletMode mode) {
  if (mode == mode_) return;
  if (!context_) {
    mode_ = mode;
    return;
  }
  PLTPenContext context{};
  // The current context is fetched and only its mode replaced, which keeps its other settings. If
  // the driver refuses either step, mode_ stays as it was, so Read goes on decoding the format
  // that still arrives.
  if (!gPen.get || !gPen.set || !gPen.get(context_, &context)) return;
  context.packetMode = PacketMode(mode);
  if (!gPen.set(context_, &context)) return;
  mode_ = mode;
  // Packets queued under the old mode would be decoded wrongly by the new one, hence the flush
  // after the switch.
  FlushQueue();
}
