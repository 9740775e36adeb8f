// Showing what a port or a pipe holds after a run: raster channels as a
// grey or colour picture, bitmaps painted in distinct colours, vectors
// over a black picture, other layers as a report. The pictures are view
// files made on the fly and handed to the file viewer.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/xom/events.h"

class MModel;
class MPipe;
class MPort;

// A layer shown together with others.
struct MCompatibleLayer {
  FILE* fp = nullptr;
  int layer = -1;
};

// What the file viewer is asked to show: it opens the file itself, keeps
// the picture's proportions and never enlarges it beyond the largest size.
struct MFileViewRequest {
  std::string file;
  int flags = 0;
  int red = 1, green = 1, blue = 1;
  std::string title;
  int width = 0, height = 0;
  // Tables for the image window: a pseudo-colour table (256 reds, greens,
  // blues) and the red, green and blue lookup tables; empty when none.
  std::vector<unsigned char> pct;
  std::vector<unsigned char> lut[3];
  // The model whose window list keeps the viewer while it is open.
  MModel* model = nullptr;
};

// The file viewer window, which later work supplies; it answers the
// viewer object (its destroy event releases the view file) or null when
// it shows nothing. Null removes it.
typedef XOMEvObject* (*MFileViewerFunc)(const MFileViewRequest& request);
MFileViewerFunc MSetFileViewer(MFileViewerFunc viewer);
// The program's quick image viewer on the request's file, or null when the
// file does not open.
XOMEvObject* MOpenFileViewer(const MFileViewRequest& request);
// The report window of a layer that is no picture (a signature, a text,
// georeferencing, binary data), which later work supplies: the file, the
// layer number, the title, the layer type and the window's size; it
// answers the window or null. Null removes it.
typedef XOMEvObject* (*MDetailPanelFunc)(FILE* fp, int layer, const char* title, int type, int width, int height);
MDetailPanelFunc MSetDetailPanel(MDetailPanelFunc panel);
// Opens the report window, kept in the model's window list; without one
// the user is told it is not available.
XOMEvObject* MShowDetailPanel(FILE* fp, int layer, const char* title, int type, int width, int height, MModel* model);
// Draws a vector layer over a viewer as one of its managed layers, which
// later work supplies; answers the view layer or null.
typedef XOMEvObject* (*MVectorViewLoader)(XOMEvObject* viewer, FILE* fp, int layer);
MVectorViewLoader MSetVectorViewLoader(MVectorViewLoader loader);

// The colour of the n-th bitmap layer: entry n modulo 18 of the table.
void MBitmapColour(int n, unsigned char rgb[3]);

// ModelApp::ViewPortCache: the port's layer at the index, or all of its
// layers for -1; an empty cache is warned about.
void MViewPortCache(MPort* port, int index);

// The routines behind it.
void ViewPortRGBCache(MPort* port, int red, int green, int blue, int index);
void ViewFileRGB(FILE* fp, MPort* port, int red, int green, int blue);
void ViewPortBitmapCache(MPort* port, int index);
void ViewPortVectorCache(MPort* port, int index);
void ViewPortSegmentCache(MPort* port, int index, int type);
// The pipe's cache shown the same way.
void ViewPipeCache(MPipe* pipe, int index);
// The same by kind, on the pipe's cached layers.
void ViewPipeBitmapCache(MPipe* pipe, int index);
void ViewPipeVectorCache(MPipe* pipe, int index);

// View files: a new picture of three 8-bit channels the size of the first
// bitmap layer, and a one-channel one covering the vector layers (the
// larger side 1024 pixels). For -1 the list gets every layer shown; null
// when the first layer's projection cannot be read. The caller releases
// the file (MReleaseLayerFile).
FILE* CreateDummyBitmapFile(MPort* port, std::vector<MCompatibleLayer>& list, int index);
FILE* CreateDummyBitmapFile(MPipe* pipe, std::vector<MCompatibleLayer>& list, int index);
FILE* CreateDummyFile(MPort* port, std::vector<MCompatibleLayer>& list, int index);
FILE* CreateDummyFile(MPipe* pipe, std::vector<MCompatibleLayer>& list, int index);
// Paints the bitmap layer at the index (or every listed layer, the n-th in
// colour n) into channels 1, 2, 3 of the view file.
int BurnBitmapLayer(FILE* view, MPort* port, int index);
int BurnBitmapLayers(FILE* view, const std::vector<MCompatibleLayer>& list);
// Writes zeros into every line of one channel; always 1.
int ZeroFile(FILE* fp, int channel, int width, int height, int dataType);

// The pieces the viewer modules share: a new zeroed picture as a tagged
// temporary file, one bitmap painted into it, and the request handed to
// the file viewer (a view file given is released with the viewer).
FILE* MNewViewFile(int width, int height, int channels, FILE* georefSource);
int MBurnBitmap(FILE* view, FILE* fp, int segment, int colour);
// The picture covering the layers, incompatible ones left out silently;
// `shown` gets the layers it covers.
FILE* MCreateVectorViewFile(const std::vector<MCompatibleLayer>& layers, std::vector<MCompatibleLayer>& shown);
// Draws each layer over the viewer through the vector loader.
void MShowVectors(XOMEvObject* viewer, const std::vector<MCompatibleLayer>& layers);
XOMEvObject* MShowInFileViewer(const MFileViewRequest& request, FILE* viewFile);

// The titles of the viewers.
std::string MCacheViewTitle(MPort* port, int kind, int index, const std::vector<MCompatibleLayer>* list, int red,
                            int green, int blue);
enum { kMTitleBitmap = 0, kMTitleVector = 1, kMTitleRaster = 2, kMTitleReport = 3 };
