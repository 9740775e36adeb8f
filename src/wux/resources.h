// Resource lists: the ordered (key, value) settings every toolkit element is
// built from, their key numbers and value types, and the variadic front end
// that widget constructors take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/low/impexit.h"
#include "base/xom/object.h"
#include "wux/wuxapi.h"

class WUXElement;
class XOMEvObject;

enum WUXResType { WUXResUnknown = 0, WUXResPointer = 1, WUXResInt = 2, WUXResDouble = 3, WUXResResList = 4 };

enum WUXOrient { WUXONone = 0, WUXOHorizontal = 1, WUXOVertical = 2, WUXOBoth = 3 };

// Horizontal placement uses left and right, vertical placement bottom and
// top; any other value centres.
enum WUXJustify { WUXJCenter = 0, WUXJLeft = 1, WUXJRight = 2, WUXJBottom = 3, WUXJTop = 4 };

typedef int WUXFont;
enum { WUXFNormal = 0, WUXFVerbatim = 1 };

enum {
  WUXFrameNone = 0,
  WUXFrameDefault = 1,
  WUXFrameShadowIn = 2,
  WUXFrameShadowOut = 3,
  WUXFrameEtchedIn = 4,
  WUXFrameEtchedOut = 5
};

enum { WUXLSNormal = 0, WUXLSMulti = 1 };

enum WUXResource : int {
  wuxAccelerator = 0,
  wuxBackground = 1,
  wuxBackingStore = 2,
  wuxBottomStretch = 3,
  wuxCallbackData = 4,
  wuxCallbackFunction = 5,
  wuxCallbackCode = 6,
  wuxCallbackTarget = 7,
  wuxClickInc = 8,
  wuxPageInc = 9,
  wuxDepth = 10,
  wuxDisplayName = 11,
  wuxElement = 12,
  wuxFont = 13,
  wuxForeground = 14,
  wuxFrame = 15,
  wuxHasScrollBar = 16,
  wuxHeightInChars = 17,
  wuxImage = 18,
  wuxIsEditable = 19,
  wuxJustify = 20,
  wuxListStyle = 21,
  wuxMargin = 22,
  wuxMax = 23,
  wuxMaxChars = 24,
  wuxMin = 25,
  wuxScrollPageInc = 26,
  wuxMnemonic = 27,
  wuxAcceleratorModifiers = 28,
  wuxOrientation = 29,
  wuxPopdownWindow = 30,
  wuxResources = 31,
  wuxResizable = 32,
  wuxRightStretch = 33,
  wuxSize = 34,
  wuxStringList = 35,
  wuxButtonStyle = 36,
  wuxText = 37,
  wuxFieldType = 38,
  wuxTitle = 39,
  wuxTokenString = 40,
  wuxWidthInChars = 41,
  wuxXOff = 42,
  wuxXSize = 43,
  wuxYOff = 44,
  wuxYSize = 45,
  wuxLeftAlign = 46,
  wuxLeftAttach = 47,
  wuxLeftFlush = 48,
  wuxRightAlign = 49,
  wuxRightAttach = 50,
  wuxRightFlush = 51,
  wuxTopAlign = 52,
  wuxTopAttach = 53,
  wuxTopFlush = 54,
  wuxBottomAlign = 55,
  wuxBottomAttach = 56,
  wuxBottomFlush = 57,
  wuxHorCenter = 58,
  wuxVerCenter = 59,
  wuxDrawFont = 60,
  wuxDrawColor = 61,
  wuxDrawFunction = 62,
  wuxLineWidth = 63,
  wuxKeyFromList = 64,
  wuxFileMask = 65,
  wuxArrow = 66,
  wuxClipRect = 67,
  wuxModal = 68,
  wuxHintText = 69,
  wuxFrameStyle = 70,
  wuxVirtualDisplay = 71,
  wuxDrawRegion = 72,
  wuxWINInstance = 73,
  wuxWindowData = 74,
  wuxEnd = 75,
  wuxTextRect = 76,
  wuxFileSelectorType = 77,
  wuxFileSelectorOption = 78,
  wuxMonitorBackground = 80,
  wuxMonitorForeground = 81,
  wuxWindowStyle = 82,
  wuxDoubleBuffer = 83,
  wuxDrawBuffer = 84,
  wuxOpenGLInfo = 85,
  wuxShowToolTip = 87,
  wuxShowDir = 88,
  wuxShowOth = 89,
  wuxComboMode = 90,
  wuxLineStyle = 92,
  wuxClearOnExpose = 95,
  wuxFileSelectorStyle = 96
};

// One argument of a variadic resource list, kept with the type the caller
// passed it as. The list converts it by the key's type, so an int flag given
// for a pointer key or an int given for a double key reads back as meant on
// a 64-bit host.
class WUX_API WUXResArg {
 public:
  enum Kind { kInt, kDouble, kPointer };

  template <class T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
  WUXResArg(T value) : kind(kInt), integer(static_cast<int64_t>(value)) {}
  template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
  WUXResArg(T value) : kind(kDouble), real(static_cast<double>(value)) {}
  WUXResArg(const void* value) : kind(kPointer), pointer(const_cast<void*>(value)) {}
  template <class R, class... P>
  WUXResArg(R (*function)(P...)) : kind(kPointer), pointer(reinterpret_cast<void*>(function)) {}

  int AsInt() const;
  double AsDouble() const;
  void* AsPointer() const;

  Kind kind;
  int64_t integer = 0;
  double real = 0;
  void* pointer = nullptr;
};

class WUX_API WUXResList : public XOMObject {
 public:
  WUXResList() = default;
  // Parses key, value, ... up to wuxEnd; a first key of wuxKeyFromList
  // takes the first key from the arguments.
  template <class... A>
  explicit WUXResList(int firstKey, A... args) {
    const WUXResArg list[] = {WUXResArg(args)..., WUXResArg(wuxEnd)};
    AddVarArgs(list, sizeof...(A) + 1, firstKey);
  }
  // The other list's own entries; no fallback.
  WUXResList(const WUXResList& other);
  // Copies the entries into arrays of its own, and the fallback.
  WUXResList& operator=(const WUXResList& other);
  ~WUXResList() override;

  const char* GetClassName() const override { return "WUXResList"; }

  void AddInt(int key, int value);
  void AddPtr(int key, void* value);
  void AddDouble(int key, double value);
  // The other list's own entries, each with its type.
  void AddResList(const WUXResList& other);
  // Parses count arguments: key, value, ... up to wuxEnd. An unknown key is
  // reported and ends the parsing, since its value cannot be told from the
  // next key.
  void AddVarArgs(const WUXResArg* args, size_t count, int firstKey);
  void CopyInt(const WUXResList& source, int key);
  void CopyPtr(const WUXResList& source, int key);
  void CopyDouble(const WUXResList& source, int key);
  // Not owned; null detaches.
  void AttachResList(const WUXResList* fallback) { this->fallback = fallback; }
  const WUXResList* GetFallback() const { return fallback; }

  // These follow the fallback chain after the list's own entries and read
  // the first entry with the key, converted from the type it was stored as.
  int GetInt(int key, int def) const;
  void* GetPtr(int key, void* def) const;
  double GetDouble(int key, double def) const;
  int Exist(int key) const;
  int Count(int key) const;
  int IsEmpty() const { return count == 0; }
  int GetCapacity() const { return capacity; }
  // Appends the values of the key over the chain, then -1 (null); the array
  // (malloc'ed, the caller frees it) may move. Null when nothing is found
  // and no array is given.
  int* GetIntArray(int key, int* array) const;
  void** GetPtrArray(int key, void** array) const;
  // A new array (free() it) of the wuxElement values over the chain, with
  // room for Count(wuxElement) pointers; a list's scan stops at wuxEnd.
  WUXElement** GetElements() const;
  // A new string list of wuxStringList's entries, else of wuxTokenString's
  // pieces between "|", each looked up in the catalogue; else empty.
  char** GetList() const;

  void SetupCallbacks(XOMEvObject* object) const;
  void SetupColors(WUXElement* element) const;
  // The element's new x and y from the placement keys; width and height
  // are read only.
  void SetupGeometry(WUXElement* element, int* x, int* y, const int* width, const int* height) const;
  // Takes the source's flush and stretch settings this list lacks.
  void SaveGeometry(const WUXResList& source);
  template <class... A>
  void Verify(int, A...) const {}

  static void RegisterResource(int key, WUXResType type);
  static void FreeResources();

 private:
  union Value {
    void* pointer;
    int integer;
    double real;
  };
  static WUXResType GetResourceType(int key);
  void Append(WUXResType type, int key, Value value);
  // The first entry with the key over the chain; false when none.
  bool Find(int key, WUXResType* type, Value* value) const;

  int count = 0;
  int capacity = 0;
  int8_t* types = nullptr;
  int* keys = nullptr;
  Value* values = nullptr;
  const WUXResList* fallback = nullptr;
};

// A widget class's shared defaults list, made by its first constructor and
// freed at exit by the class's cleanup function.
template <class... A>
WUXResList* WUXMakeClassDefaults(IMPExitFunc cleanup, A... keyValues) {
  auto* defaults = new WUXResList(wuxKeyFromList, keyValues..., wuxEnd);
  IMPAtExit(cleanup);
  return defaults;
}
