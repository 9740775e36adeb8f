#include "base/low/digtablet.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/imperror.h"
#include "base/low/tablet.h"
#include "base/low/vocabulary.h"

namespace {

// Runs a device call with the fatal flag cleared, so that the runtime's own
// traps handle what fails inside, and shows an error recorded meanwhile as
// a warning. `failed` is the answer when the call itself was trapped.
template <class T, class F>
T DeviceCall(T failed, F&& body) {
  imp_errno = 0;
  T value = failed;
  {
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
  if (this == &other) return *this;
  Release();
  DIGTablet::operator=(other);
  Assign(other.device_, other.definition_);
  return *this;
}

DIGGenericTablet::~DIGGenericTablet() { Release(); }

void DIGGenericTablet::Assign(const char* device, const Tablet* definition) {
  device_ = IMPCopyText(device ? device : "");
  definition_ = static_cast<Tablet*>(std::malloc(sizeof(Tablet)));
  TabInitStructure(definition_);
  if (definition) TabCopy(definition_, definition);
  lastButton_ = 0;
}

void DIGGenericTablet::Release() {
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
    if (mode_ == DIG_POINT_MODE) {
      packet->event = DIG_EVENT_POINT;
    } else if (point.button == lastButton_) {
      packet->event = DIG_EVENT_MOVE;
    } else if (lastButton_ == 0) {
      packet->event = DIG_EVENT_PRESS;
      lastButton_ = point.button;
    } else {
      packet->event = DIG_EVENT_RELEASE;
      packet->button = lastButton_;
      lastButton_ = 0;
    }
    return 1;
  });
}

void DIGGenericTablet::FlushQueue() {
  if (!IsOpened()) return;
  DeviceCall(0, [&] { return TabFlush(definition_); });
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
