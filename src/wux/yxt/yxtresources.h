// The resource keys of the composite widgets (1000 to 1060, and a type for
// key 86 of the core's range) and their one-time registration with the
// core's resource lists.
#pragma once

#include "wux/wuxapi.h"

enum YXTResKey : int {
  YXTResOptions = 86,
  YXTResColumns = 1000,
  YXTResRows = 1001,
  YXTResCellWidth = 1002,
  YXTResCellHeight = 1003,
  YXTResGridStyle = 1004,
  YXTResRow = 1005,
  YXTResColumn = 1006,
  // Never registered: these two reach a table only through lists built
  // entry by entry.
  YXTResColumnWidth = 1007,
  YXTResRowHeight = 1008,
  YXTResLeftBorder = 1009,
  YXTResTopBorder = 1010,
  YXTResRightBorder = 1011,
  YXTResBottomBorder = 1012,
  YXTResLightColor = 1016,
  YXTResDarkColor = 1017,
  YXTResGroup = 1024,
  YXTResCellDrawFunction = 1025,
  YXTResCellUserData = 1026,
  YXTResTabsAtBottom = 1027,
  YXTResTitle = 1028,
  YXTResFileName = 1029,
  YXTResDefaultFileName = 1030,
  YXTResHelpTopic = 1031,
  YXTResButtonText = 1032,
  YXTResFileSelStyle = 1033,
  YXTResGapBefore = 1052,
  YXTResBarSpacing = 1053,
  YXTResAddTypedText = 1054,
  YXTResEditable = 1055,
  YXTResHighlightPainter = 1056,
  YXTResHighlightTextColor = 1057,
  YXTResGraphControls = 1058,
  YXTResXAxisLayout = 1059,
  YXTResYAxisLayout = 1060
};

// Registers every key above except 1007 and 1008 with its value type; every
// call after the first returns at once.
WUX_API void YXTRegisterResources();
