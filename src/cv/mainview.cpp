// The main viewer window: for now the plain viewer window under its own
// class name, so that projects find and save it as their main window.
#include "cv/mainview.h"

TYRNMainView::TYRNMainView(TYRNObject* parent, const char* name) : TYRNViewWindow(parent, name) {}

TYRNMainView::~TYRNMainView() = default;
