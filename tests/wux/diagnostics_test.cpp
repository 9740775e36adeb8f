#include "wux/diagnostics.h"

#include <gtest/gtest.h>

#include <string>

#include "recording.h"
#include "testsupport.h"
#include "wux/scrollbar.h"

namespace diagnostics_test {

namespace {

// An element answering the class name the log looks at.
class NamedElement : public RecElement {
 public:
  NamedElement(WUXParent* parent, const char* name, const char* cls) : RecElement(parent, name), cls(cls) {}
  const char* GetClassName() const override { return cls; }
  void SetFieldType(int type) { ownResources.AddInt(wuxFieldType, type); }
  const char* cls;
};

int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST(WUXEventLog, RecordsPointerEventsAndFieldsButNotLabelChanges) {
  TempDir dir;
  const std::string first = dir.file("first.log"), second = dir.file("second.log");
  WUXBeginEventLog(first.c_str());
  WUXBeginEventLog(second.c_str());  // the first file stays
  RecArea top(nullptr, "Top", wuxEnd);
  NamedElement label(&top, "Caption", "WUXLabel");
  NamedElement field(&top, "Secret", "WUXTextField");
  field.SetFieldType(3);
  field.SetText("hunter2", 0);
  NamedElement plain(&top, "Plain", "WUXTextField");
  plain.SetText("visible", 0);

  auto* press = new WUXButtonPressEvent;
  press->x = 3;
  press->y = -4;
  press->button = 1;
  press->modifier = 4;
  label.SendRecordableEvent(press);
  label.SendRecordableEvent(new WUXValueChangedEvent);
  field.SendRecordableEvent(new WUXValueChangedEvent);
  plain.SendRecordableEvent(new WUXSelectEvent);
  WUXSlider slider(&top, "Level", wuxMin, 0.0, wuxMax, 10.0, wuxEnd);
  slider.SetValue(2.5, 0);
  slider.SendRecordableEvent(new WUXSelectEvent);
  // A chosen file, and a data source whose password stays out of the log.
  NamedElement selector(&top, "Open", "WUXFileSelector");
  selector.SetText("/d/a.tif", 0);
  selector.SendRecordableEvent(new WUXSelectEvent);
  selector.SendRecordableEvent(new WUXPopdownEvent);
  selector.SetText("ORA:sales u=me p=topsecret", 0);
  selector.SendRecordableEvent(new WUXSelectEvent);
  WUXEndEventLog();
  label.SendRecordableEvent(new WUXButtonPressEvent);  // after the end: nothing

  const std::string log = ReadFile(first);
  EXPECT_EQ(ReadFile(second), "");
  EXPECT_EQ(log.rfind("\n! Event log: " + first + "\n! Generated: ", 0), 0u) << log;
  EXPECT_NE(log.find("! Format:    Time ElemType ElemName EventType [file | indices | x y b m | text]\n\n"),
            std::string::npos);
  EXPECT_NE(log.find(" WUXLabel             Root|Top|Caption"), std::string::npos) << log;
  EXPECT_NE(log.find(" WUXButtonPressEvent 3 -4 1 4\n"), std::string::npos);
  EXPECT_EQ(log.find("WUXLabel             Root|Top|Caption                         WUXValueChangedEvent"),
            std::string::npos);
  EXPECT_NE(log.find("WUXValueChangedEvent ****\n"), std::string::npos);
  EXPECT_EQ(log.find("hunter2"), std::string::npos);
  EXPECT_NE(log.find("WUXSelectEvent visible\n"), std::string::npos);
  EXPECT_NE(log.find("Root|Top|Level                           WUXSelectEvent 2.500000\n"), std::string::npos) << log;
  EXPECT_NE(log.find("WUXFileSelector      Root|Top|Open                            WUXSelectEvent /d/a.tif\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("topsecret"), std::string::npos);
  EXPECT_NE(log.find("WUXSelectEvent ORA:sales u=me p="), std::string::npos);
  EXPECT_EQ(Lines(log), 5 + 6 + 1);
}

TEST(WUXHintBroadcaster, FeedsEveryElementUntilItIsDestroyed) {
  RecArea top(nullptr, "Top", wuxEnd);
  WUXHintBroadcaster hints(&top, "Hints");
  RecElement a(&top, "a");
  auto* b = new RecElement(&top, "b");
  hints.Add(&a);
  hints.Add(b);
  hints.SetText("first", 1);
  EXPECT_STREQ(a.GetText(), "first");
  EXPECT_STREQ(b->GetText(), "first");
  b->DestroyNow();
  hints.SetText("second", 1);
  EXPECT_STREQ(a.GetText(), "second");

  WUXAddHintHandler(&a, &top, "over a");
  a.SendEvent(new WUXEnterEvent);
  EXPECT_STREQ(top.GetText(), "over a");
  a.SendEvent(new WUXLeaveEvent);
  EXPECT_STREQ(top.GetText(), "");
}

TEST(WUXDump, OneLinePerElementIndentedWithoutBound) {
  TraceCapture trace(1);
  RecArea top(nullptr, "Top", wuxEnd);
  WUXParent* at = &top;
  for (int i = 0; i < 100; ++i) at = new RecArea(at, "Deep", wuxEnd);
  RecElement leaf(at, "Leaf");
  leaf.SetSensitive(0);
  WUXDump(&top);
  const std::string& text = trace.text();
  EXPECT_EQ(Lines(text), 1 + 102);
  EXPECT_EQ(text.rfind("\n WUXArea         Top          ", 0), 0u) << text.substr(0, 200);
  // The indentation stops at 78 levels.
  EXPECT_NE(text.find("\n" + std::string(157, ' ') + "WUXElement      Leaf         Offset: "), std::string::npos);
  EXPECT_NE(text.find("Size:   0   0 Vis NonSens \n"), std::string::npos);
}

}  // namespace

}  // namespace diagnostics_test
