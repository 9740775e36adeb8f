// The RGB byte renders: three input tiles, each with an optional lookup
// table, become the red, green and blue output tiles. One family per input
// type (8U, 16U, 16S, 32R), each in four forms (no table; a table per
// channel; one table for one grey layer on all three channels; generic,
// with per-channel validity bitmaps), the 8U whole-tile copy, and the mixed
// render for inputs of different types, which handles each channel by
// itself. The factory picks one per tile; 8U tables that change no byte
// are drawn as the copy without tables.
//
// A value becomes a byte by its type: 8U through a 256-entry table (the
// identity without a lookup table); 16U without a table its high byte, 16S
// (v + 32768) >> 8, 32R the low 8 bits of the value truncated toward zero.
// Through a lookup table every type gives the table's output clamped to
// 0..255, so that a stretch whose top lies above 255 shows bright pixels
// white. A 32R value that is not finite (no data) leaves its channel
// undrawn.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/render/renderers/byterender.h"
#include "base/render/renderers/pixeloperators.h"

class TYRNLUT;

#define TYRN_RGB_RENDER_OUTPUT                                                                                   \
  void RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* inRed, TYRNTile* inGreen, \
                    TYRNTile* inBlue, const XOMRect* rect) override

// Copies: whole tiles in one block, else the rectangle row by row.
class ZYQ_API TYRNRGB_8U : public TYRNRGBByteRender {
 public:
  TYRNRGB_8U(TYRNObject* parent, const char* name);
  ~TYRNRGB_8U() override;
  const char* GetClassName() const override { return "TYRNRGB_8U"; }
  TYRN_RGB_RENDER_OUTPUT;
};

// Copies the three whole tiles whatever the rectangle (without an operator).
class ZYQ_API TYRNRGB_8U_WholeTile : public TYRNRGBByteRender {
 public:
  TYRNRGB_8U_WholeTile(TYRNObject* parent, const char* name);
  ~TYRNRGB_8U_WholeTile() override;
  const char* GetClassName() const override { return "TYRNRGB_8U_WholeTile"; }
  TYRN_RGB_RENDER_OUTPUT;
};

class ZYQ_API TYRNRGB_8U_LUT : public TYRNRGBByteRender {
 public:
  // Takes ownership of the three 256-entry tables (malloc).
  TYRNRGB_8U_LUT(TYRNObject* parent, const char* name, unsigned char* redTable, unsigned char* greenTable,
                 unsigned char* blueTable);
  ~TYRNRGB_8U_LUT() override;
  const char* GetClassName() const override { return "TYRNRGB_8U_LUT"; }
  TYRN_RGB_RENDER_OUTPUT;

 private:
  unsigned char* tables[3];
};

// One grey layer on all three channels: the red input through one table.
class ZYQ_API TYRNRGB_8U_LUT_BW : public TYRNRGBByteRender {
 public:
  // Takes ownership of the table (malloc).
  TYRNRGB_8U_LUT_BW(TYRNObject* parent, const char* name, unsigned char* table);
  ~TYRNRGB_8U_LUT_BW() override;
  const char* GetClassName() const override { return "TYRNRGB_8U_LUT_BW"; }
  TYRN_RGB_RENDER_OUTPUT;

 private:
  unsigned char* table;
};

class ZYQ_API TYRNRGB_8U_Generic : public TYRNRGBByteRender {
 public:
  // Takes ownership of the three tables (malloc), and of each bitmap whose
  // flag is non-zero.
  TYRNRGB_8U_Generic(TYRNObject* parent, const char* name, unsigned char* redTable, unsigned char* greenTable,
                     unsigned char* blueTable, unsigned char* redValid, unsigned char* greenValid,
                     unsigned char* blueValid, int ownsRedValid, int ownsGreenValid, int ownsBlueValid);
  ~TYRNRGB_8U_Generic() override;
  const char* GetClassName() const override { return "TYRNRGB_8U_Generic"; }
  TYRN_RGB_RENDER_OUTPUT;

 private:
  unsigned char* tables[3];
  TYRNValidityBitmaps valid;
};

class ZYQ_API TYRNRGB_16U : public TYRNRGBByteRender {
 public:
  TYRNRGB_16U(TYRNObject* parent, const char* name);
  ~TYRNRGB_16U() override;
  const char* GetClassName() const override { return "TYRNRGB_16U"; }
  TYRN_RGB_RENDER_OUTPUT;
};

class ZYQ_API TYRNRGB_16U_LUT : public TYRNRGBByteRender {
 public:
  // The tables are borrowed.
  TYRNRGB_16U_LUT(TYRNObject* parent, const char* name, TYRNLUT* red, TYRNLUT* green, TYRNLUT* blue);
  ~TYRNRGB_16U_LUT() override;
  const char* GetClassName() const override { return "TYRNRGB_16U_LUT"; }
  TYRN_RGB_RENDER_OUTPUT;

 private:
  TYRNLUT* luts[3];
};

class ZYQ_API TYRNRGB_16U_LUT_BW : public TYRNRGBByteRender {
 public:
  // The table is borrowed.
  TYRNRGB_16U_LUT_BW(TYRNObject* parent, const char* name, TYRNLUT* lut);
  ~TYRNRGB_16U_LUT_BW() override;
  const char* GetClassName() const override { return "TYRNRGB_16U_LUT_BW"; }
  TYRN_RGB_RENDER_OUTPUT;

 private:
  TYRNLUT* lut;
};

class ZYQ_API TYRNRGB_16U_Generic : public TYRNRGBByteRender {
 public:
  // The tables (each may be null) are borrowed; a bitmap is owned when its
  // flag is non-zero. A channel without a bitmap has every pixel valid.
  TYRNRGB_16U_Generic(TYRNObject* parent, const char* name, TYRNLUT* red, TYRNLUT* green, TYRNLUT* blue,
                      unsigned char* redValid, unsigned char* greenValid, unsigned char* blueValid, int ownsRedValid,
                      int ownsGreenValid, int ownsBlueValid);
  ~TYRNRGB_16U_Generic() override;
  const char* GetClassName() const override { return "TYRNRGB_16U_Generic"; }
  TYRN_RGB_RENDER_OUTPUT;

 private:
  TYRNLUT* luts[3];
  TYRNValidityBitmaps valid;
};

class ZYQ_API TYRNRGB_16S : public TYRNRGBByteRender {
 public:
  TYRNRGB_16S(TYRNObject* parent, const char* name);
  ~TYRNRGB_16S() override;
  const char* GetClassName() const override { return "TYRNRGB_16S"; }
  TYRN_RGB_RENDER_OUTPUT;
};

class ZYQ_API TYRNRGB_16S_LUT : public TYRNRGBByteRender {
 public:
  // The tables are borrowed.
  TYRNRGB_16S_LUT(TYRNObject* parent, const char* name, TYRNLUT* red, TYRNLUT* green, TYRNLUT* blue);
  ~TYRNRGB_16S_LUT() override;
  const char* GetClassName() const override { return "TYRNRGB_16S_LUT"; }
  TYRN_RGB_RENDER_OUTPUT;

 private:
  TYRNLUT* luts[3];
};

class ZYQ_API TYRNRGB_16S_LUT_BW : public TYRNRGBByteRender {
 public:
  // The table is borrowed.
  TYRNRGB_16S_LUT_BW(TYRNObject* parent, const char* name, TYRNLUT* lut);
  ~TYRNRGB_16S_LUT_BW() override;
  const char* GetClassName() const override { return "TYRNRGB_16S_LUT_BW"; }
  TYRN_RGB_RENDER_OUTPUT;

 private:
  TYRNLUT* lut;
};

class ZYQ_API TYRNRGB_16S_Generic : public TYRNRGBByteRender {
 public:
  // The tables (each may be null) are borrowed; a bitmap is owned when its
  // flag is non-zero. A channel without a bitmap has every pixel valid.
  TYRNRGB_16S_Generic(TYRNObject* parent, const char* name, TYRNLUT* red, TYRNLUT* green, TYRNLUT* blue,
                      unsigned char* redValid, unsigned char* greenValid, unsigned char* blueValid, int ownsRedValid,
                      int ownsGreenValid, int ownsBlueValid);
  ~TYRNRGB_16S_Generic() override;
  const char* GetClassName() const override { return "TYRNRGB_16S_Generic"; }
  TYRN_RGB_RENDER_OUTPUT;

 private:
  TYRNLUT* luts[3];
  TYRNValidityBitmaps valid;
};

class ZYQ_API TYRNRGB_32R : public TYRNRGBByteRender {
 public:
  TYRNRGB_32R(TYRNObject* parent, const char* name);
  ~TYRNRGB_32R() override;
  const char* GetClassName() const override { return "TYRNRGB_32R"; }
  TYRN_RGB_RENDER_OUTPUT;
};

class ZYQ_API TYRNRGB_32R_LUT : public TYRNRGBByteRender {
 public:
  // The tables are borrowed.
  TYRNRGB_32R_LUT(TYRNObject* parent, const char* name, TYRNLUT* red, TYRNLUT* green, TYRNLUT* blue);
  ~TYRNRGB_32R_LUT() override;
  const char* GetClassName() const override { return "TYRNRGB_32R_LUT"; }
  TYRN_RGB_RENDER_OUTPUT;

 private:
  TYRNLUT* luts[3];
};

class ZYQ_API TYRNRGB_32R_LUT_BW : public TYRNRGBByteRender {
 public:
  // The table is borrowed.
  TYRNRGB_32R_LUT_BW(TYRNObject* parent, const char* name, TYRNLUT* lut);
  ~TYRNRGB_32R_LUT_BW() override;
  const char* GetClassName() const override { return "TYRNRGB_32R_LUT_BW"; }
  TYRN_RGB_RENDER_OUTPUT;

 private:
  TYRNLUT* lut;
};

class ZYQ_API TYRNRGB_32R_Generic : public TYRNRGBByteRender {
 public:
  // The tables (each may be null) are borrowed; a bitmap is owned when its
  // flag is non-zero. A channel without a bitmap has every pixel valid.
  TYRNRGB_32R_Generic(TYRNObject* parent, const char* name, TYRNLUT* red, TYRNLUT* green, TYRNLUT* blue,
                      unsigned char* redValid, unsigned char* greenValid, unsigned char* blueValid, int ownsRedValid,
                      int ownsGreenValid, int ownsBlueValid);
  ~TYRNRGB_32R_Generic() override;
  const char* GetClassName() const override { return "TYRNRGB_32R_Generic"; }
  TYRN_RGB_RENDER_OUTPUT;

 private:
  TYRNLUT* luts[3];
  TYRNValidityBitmaps valid;
};

// Inputs of different types: each channel by itself, by its own type.
class ZYQ_API TYRNRGB_Mixed : public TYRNRGBByteRender {
 public:
  // The tables (each may be null) are borrowed; a bitmap is owned when its
  // flag is non-zero. A channel without a bitmap has every pixel valid.
  TYRNRGB_Mixed(TYRNObject* parent, const char* name, TYRNLUT* red, TYRNLUT* green, TYRNLUT* blue,
                unsigned char* redValid, unsigned char* greenValid, unsigned char* blueValid, int ownsRedValid,
                int ownsGreenValid, int ownsBlueValid);
  ~TYRNRGB_Mixed() override;
  const char* GetClassName() const override { return "TYRNRGB_Mixed"; }
  TYRN_RGB_RENDER_OUTPUT;

 private:
  // Dispatches by data type; any type but 8U, 16S, 16U and 32R is an error.
  void RenderChannel(int dataType, TYRNTile* in, TYRNTile* out, TYRNLUT* lut, unsigned char* validBits, int x0, int x1,
                     int y0, int y1, int wholeTile, PIXELRawValue channel);
  // One channel of one type; x1 and y1 are inclusive.
  void Render8U(TYRNTile* in, TYRNTile* out, TYRNLUT* lut, unsigned char* validBits, int x0, int x1, int y0, int y1,
                int wholeTile, PIXELRawValue channel);
  void Render16S(TYRNTile* in, TYRNTile* out, TYRNLUT* lut, unsigned char* validBits, int x0, int x1, int y0, int y1,
                 int wholeTile, PIXELRawValue channel);
  void Render16U(TYRNTile* in, TYRNTile* out, TYRNLUT* lut, unsigned char* validBits, int x0, int x1, int y0, int y1,
                 int wholeTile, PIXELRawValue channel);
  void Render32R(TYRNTile* in, TYRNTile* out, TYRNLUT* lut, unsigned char* validBits, int x0, int x1, int y0, int y1,
                 int wholeTile, PIXELRawValue channel);

 private:
  TYRNLUT* luts[3];
  TYRNValidityBitmaps valid;
};

#undef TYRN_RGB_RENDER_OUTPUT

class ZYQ_API TYRNByteRGBRendererFactory : public TYRNByteRendererFactory {
 public:
  ~TYRNByteRGBRendererFactory() override;
  const char* GetClassName() const override { return "TYRNByteRGBRendererFactory"; }
  // The renderer has the ports "RedImage", "GreenImage", "BlueImage",
  // "RedLUT", "GreenLUT", "BlueLUT", "AOI" and "PixelOperator"; the tiles are
  // its three input tiles of one position.
  TYRNByteRender* CreateByteRenderer(TYRNRenderer* renderer, TYRNTile* red, TYRNTile* green, TYRNTile* blue) override;

  // The single instance, "RGBRenderFactory", made on first use; destroying
  // it lets the next call make a new one.
  static TYRNByteRGBRendererFactory* Instance();

 protected:
  TYRNByteRGBRendererFactory(TYRNObject* parent, const char* name);
};
