// The cube viewer's "Export image": the export panel offering the OpenGL
// view of the cube as a bitmap, a JPEG or a TIFF file.
#pragma once

#include "platform/export/zyqapi.h"

class TKVExportPanel;
class TYRNCubeViewer;
class WUXParent;

// Pops the panel up modally under parent; it goes when it pops down.
ZYQ_API void TKVOpenCubeExportPanel(TYRNCubeViewer* viewer, WUXParent* parent);
// The panel opened last while it is up; null once it went.
ZYQ_API TKVExportPanel* TKVCubeExportPanel();
