// The foundation classes as scripts see them: containers walked by
// iterators, colours, and script functions run by the events of event
// objects, with the refusals of bad callbacks.
#include <gtest/gtest.h>

#include <string>

#include "base/xom/dispatcher.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"
#include "slvorn/vorntyrn.h"
#include "slvorn/vornxom.h"
#include "vornrun.h"

namespace vornxom_test {

namespace {

using XomClasses = vorntest::Scripted;

using vorntest::PointerTypeProbe;

const char* const kCallbacks =
    "DEFINE FUNCTION ONEV(E)\nPRINT \"got \", XOMEvReason(E), \" \", E.GetCBData(), \" \", "
    "XOMGetClassName(XOMEvObject(E))\nENDDEFINE\n"
    "DEFINE FUNCTION TWO(A, B)\nENDDEFINE\n"
    "DEFINE FUNCTION BAD(E)\nPRINT NOSUCHTHING(1)\nENDDEFINE\n"
    "LOCAL TYRNObject PTR o\nLOCAL XOMEvent PTR e\nLOCAL XOM2CBInfo PTR cb\nLOCAL NOTFN\n"
    "o = CreateTYRNObject(0, \"Src\")\ne = WObjectDestroyEvent()\n";

TEST_F(XomClasses, ArraysIteratorsAndColours) {
  AddIntrinsic("ZzTyped", PointerTypeProbe, "R");
  const std::string p =
      "LOCAL XOMContainer PTR a\nLOCAL XOMIter PTR it\nLOCAL XOMObject PTR x\nLOCAL XOMColorEx PTR c1, c2\n"
      "c1 = CreateXOMColorEx()\nCALL c1.SetRGBColor(10, 20, 30)\nc2 = CreateXOMColorEx(c1)\n"
      "a = CreateXOMArray()\nCALL a.Add(c1)\nCALL a.Add(c2)\nit = CreateXOMIter(a)\n";
  const std::string cases[][2] = {
      {"x = it.Current()\nPRINT a.GetCount(), \" \", XOMGetClassName(x), \" \", ZzTyped(it), \" \", ZzTyped(a)",
       "2 XOMColorEx XOMIter/1 XOMContainer/1\n"},
      {"x = it.Next()\nPRINT ZzTyped(x)\nx = it.Next()\nPRINT ZzTyped(x)\nx = it.Restart()\nPRINT ZzTyped(x)",
       "XOMObject/1\nXOMObject/0\nXOMObject/1\n"},
      {"PRINT c2.GetRed(), \" \", c2.GetGreen(), \" \", c2.GetBlue(), \" \", a.IsMember(c2), \" \", a.Remove(c2), "
       "\" \", a.Remove(c2), \" \", a.IsMember(c2)",
       "10 20 30 1 1 0 0\n"},
      {"CALL c1.SetGreyColor(77)\nPRINT c1.GetGrey(), \" \", c1.GetRed(), \" \", c1.Validate()", "77 77 1\n"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(Printed(p + c[0] + "\n", &error), c[1]) << c[0];
    EXPECT_EQ(error, "") << c[0];
  }
}

TEST_F(XomClasses, DumpGivesLinesAndDestroyLeavesForeignObjectsAlone) {
  std::string error;
  const std::string dumped = Printed(
      "LOCAL XOMColorEx PTR c\nLOCAL MSTRING m\nc = CreateXOMColorEx()\nm = c.Dump()\nPRINT m\nCALL c.Destroy()\n",
      &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(dumped.rfind("XOMColorEx", 0), 0u) << dumped;
  // An object's own child list is not the script's to delete.
  EXPECT_EQ(Printed("LOCAL TYRNObject PTR r\nLOCAL XOMContainer PTR k\nr = CreateTYRNObject(0, \"ZzOwner\")\n"
                    "r = CreateTYRNObject(0, \"ZzOwner\")\nk = r.GetChildren()\nCALL k.Destroy()\n"
                    "PRINT k.GetCount(), \" \", r.GetChildCount()\n",
                    &error),
            "0 0\n");
  EXPECT_EQ(error, "");
}

TEST_F(XomClasses, CallbacksRunOncePerEventInTheirSession) {
  std::string error;
  EXPECT_EQ(Printed(std::string(kCallbacks) +
                        "cb = XOMAddCallback(o, WRObjectDestroy, ONEV, \"d\", EPImmediate)\n"
                        "CALL o.SendEvent(e)\nCALL o.SendEvent(e)\n"
                        "CALL o.RemoveCallback(cb, WRObjectDestroy, ONEV, 0, EPImmediate)\nCALL o.SendEvent(e)\n"
                        "CALL e.Destroy()\n",
                    &error),
            "got 6 d TYRNObject\ngot 6 d TYRNObject\n");
  EXPECT_EQ(error, "");

  // A queued callback runs in the dispatcher's round, not in the send.
  XOMDispatcher* dispatcher = XOMGetDispatcher();
  ASSERT_NE(dispatcher, nullptr);
  EXPECT_EQ(Printed(std::string(kCallbacks) +
                        "cb = o.AddCallback(WRObjectDestroy, ONEV, 5)\nCALL o.SendEvent(e)\nPRINT \"sent\"\n",
                    &error),
            "sent\n");
  printed.clear();
  dispatcher->DispatchLoop(EvAllButLowest);
  EXPECT_EQ(printed, "got 6 5 TYRNObject\n");
}

TEST_F(XomClasses, FailingCallbackLeavesNoErrorBehind) {
  std::string error;
  EXPECT_EQ(Printed(std::string(kCallbacks) + "cb = XOMAddCallback(o, WRObjectDestroy, BAD, 0, EPImmediate)\n"
                                              "CALL o.SendEvent(e)\nPRINT \"after\"\n",
                    &error),
            "after\n");
  EXPECT_EQ(error, "");
  ASSERT_FALSE(shown.seen.empty());
  // The interpreter shows the script error and the dispatcher's report
  // repeats it; neither stops the running script.
  for (const std::string& w : shown.seen)
    EXPECT_NE(w.find("E601:Undefined identifier `NOSUCHTHING'"), std::string::npos) << w;
}

TEST_F(XomClasses, BadCallbacksAreRefused) {
  const std::string p = kCallbacks;
  const std::string cases[][2] = {
      {"cb = XOMAddCallback(o, WRObjectDestroy, TWO)",
       "E608:Callback functions passed to XOMObject.AddCallback()\nmust have exactly one argument which will be a\n"
       "XOMEvent.  Function TWO has 2 arguments.\n"},
      {"cb = XOMAddCallback(o, WRObjectDestroy, ONEV, 0, 4)",
       "E608:Unrecognised priority value `4' in AddCallback().\n"},
      {"cb = o.AddCallback(WRObjectDestroy, NOTFN)",
       "E608:Expecting Function identifier as third argument\nto XOMObject.AddCallback().\n"},
      {"cb = o.AddCallback(WRObjectDestroy, 12)",
       "E600:Expecting Function identifier as second argument\nto XOMEvObject.AddCallback().\n"},
      {"cb = XOMAddCallback(o, WRObjectDestroy, ONEV)\nCALL o.RemoveCallback(cb, WRObjectDestroy, ONEV, 0, 7)",
       "E608:Unrecognised priority value `7' in RemoveCallback().\n"},
      {"cb = XOMAddCallback(e, WRObjectDestroy, ONEV)",
       "E608:Expecting pointer of type `XOMEvObject' as argument 1\n of XOMAddCallback(), but got a pointer of "
       "type XOMEvent.\n"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(Printed(p + c[0] + "\nPRINT \"not reached\"\n", &error), "") << c[0];
    EXPECT_EQ(error, c[1]) << c[0];
  }
  // Priorities 0 to 3 are taken.
  std::string error;
  EXPECT_EQ(Printed(p + "cb = XOMAddCallback(o, WRObjectDestroy, ONEV, 0, 0)\ncb = XOMAddCallback(o, "
                        "WRObjectDestroy, ONEV, 0, 3)\nPRINT \"ok\"\n",
                    &error),
            "ok\n");
  EXPECT_EQ(error, "");
}

}  // namespace

}  // namespace vornxom_test
