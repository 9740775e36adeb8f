// A writer of single-page Encapsulated PostScript onto an open stream: a
// user coordinate system mapped into an output window on the page, the
// graphics settings it has written, and the procedures it defines on
// first use. Invalid requests become comment lines.
#pragma once

#include <cstdio>

struct PSIState {
  FILE* stream;
  double pageWidth, pageHeight;                                             // inches, in the current orientation
  double outUpperLeftX, outUpperLeftY, outLowerRightX, outLowerRightY;      // inches from the top-left corner
  double userUpperLeftX, userUpperLeftY, userLowerRightX, userLowerRightY;  // user units
  double grey;
  double currentX, currentY;
  double scaleX, scaleY;                // device points per user unit
  double deviceOffsetX, deviceOffsetY;  // points
  double lineWidth;
  int nPageOrient;
  int nLineType;
  int nFontType;
  int fontSize;
  // "cf", "cfs", "elp", "vshow", "cshow" and "bshow" written already.
  int hasCf, hasCfs, hasElp, hasVshow, hasCshow, hasBshow;
};

void PSIOpen(FILE* stream, const char* creator, PSIState* s);
void PSIEmitHeader(const char* creator, PSIState* s);
void PSIShowPage(PSIState* s);
void PSISetNumCopies(int copies, PSIState* s);
void PSISetPageWidth(double inches, PSIState* s);
void PSISetPageHeight(double inches, PSIState* s);
void PSIOutputWindow(double ulx, double uly, double lrx, double lry, PSIState* s);
void PSIUserCoordinates(double ulx, double uly, double lrx, double lry, PSIState* s);
void PSISetPageOrient(int nPageOrient, PSIState* s);
void PSISetLineType(int nLineType, const char* dash, PSIState* s);
void PSISetLineWidth(double width, PSIState* s);
void PSISetFontType(int nFontType, const char* fontName, PSIState* s);
void PSISetFontSize(int size, PSIState* s);
double PSIGreyLevel(int index, PSIState* s);
void PSISetGrey(double grey, PSIState* s);
void PSIMoveTo(double x, double y, PSIState* s);
void PSIEmitComment(const char* text, PSIState* s);

double PSIDeviceX(double x, const PSIState* s);
double PSIDeviceY(double y, const PSIState* s);
double PSIDeviceWidth(double w, const PSIState* s);
double PSIDeviceHeight(double h, const PSIState* s);
int PSIInsideUserWindow(double x, double y, const PSIState* s);

void PSIEmitLine(double x1, double y1, double x2, double y2, PSIState* s);
void PSIEmitPoint(double x, double y, PSIState* s);
// Vertices are (x, y, unused) triples.
void PSIEmitPolyline(const double* vertices, int count, PSIState* s);
void PSIEmitPolygon(const double* vertices, int count, PSIState* s);
void PSIEmitRectangle(double x, double y, double width, double height, PSIState* s);
void PSIEmitFilledPolygon(const double* vertices, int count, double grey, PSIState* s);
void PSIEmitFilledRectangle(double x, double y, double width, double height, double grey, PSIState* s);
void PSIEmitClearBox(double x, double y, double width, double height, PSIState* s);
void PSIEmitArc(double x, double y, double radiusX, double radiusY, double start, double end, PSIState* s);
void PSIEmitEllipse(double x, double y, double width, double height, PSIState* s);
void PSIEmitFilledEllipse(double x, double y, double width, double height, double grey, PSIState* s);
void PSIEmitBitmap(PSIState* s);

// Texts are written as PostScript strings: parentheses and backslashes are
// escaped, so they print as given.
void PSIEmitText(const char* text, PSIState* s);
void PSIEmitTextXY(const char* text, double x, double y, int nDirection, PSIState* s);
void PSIEmitTextCentered(const char* text, double left, double right, double y, PSIState* s);
void PSIEmitTextBox(const char* text, double x, double y, double width, double height, PSIState* s);
