// No-data values and transparent values of raster pixels, answered per
// data type (1 8-bit unsigned, 2 16-bit signed, 3 16-bit unsigned, 4 32-bit
// real, 10 one bit).
//
// The no-data value marks pixels without data; transparent values are
// pixels renderers leave see-through. TYRNTransparencyNoDataValue, the
// object a raster layer owns and hands to its tile layer, keeps its valid
// no-data value always among the transparent values. Pixel tests of the
// integer types are one lookup in a table of flags made by the first Add.
#pragma once

#include "platform/export/zyqapi.h"

#include <set>
#include <vector>

#include "base/render/objects/tyrnobject.h"

enum { TYRN_DATA_8U = 1, TYRN_DATA_16S = 2, TYRN_DATA_16U = 3, TYRN_DATA_32R = 4, TYRN_DATA_1BIT = 10 };

class ZYQ_API NoDataValueIF {
 public:
  virtual ~NoDataValueIF() = default;
  virtual int IsValidNoDataValue() const = 0;
  virtual double GetNoDataValue() const = 0;
  virtual int IsNoDataValue(double value) const = 0;
};

class ZYQ_API RangeTransparencyIF {
 public:
  virtual ~RangeTransparencyIF() = default;
  // 1 when some value is transparent.
  virtual int IsValidTransparent() const = 0;
  // 1 when the value may be made transparent.
  virtual int IsValidTransparent(double value) const = 0;
  virtual int IsTransparent(double value) const = 0;
  virtual int IsTransparent(float value) const = 0;
  virtual int IsTransparent(short value) const = 0;
  virtual int IsTransparent(unsigned short value) const = 0;
  virtual int IsTransparent(unsigned char value) const = 0;
  virtual int GetDataType() const = 0;
  virtual double GetMin() const = 0;
  virtual double GetMax() const = 0;
  // The transparent values in ascending order, a new vector the caller
  // deletes; null when the type has none.
  virtual std::vector<double>* GetTransparentVector() const = 0;
};

class TransparencyNoDataValueIF : public RangeTransparencyIF, public NoDataValueIF {};

// ---- holders of one no-data value ----

class ZYQ_API IntegerNoDataValue : public NoDataValueIF {
 public:
  explicit IntegerNoDataValue(int value) : value(value) {}
  int IsValidNoDataValue() const override { return 1; }
  double GetNoDataValue() const override { return value; }
  // The value truncated to an integer equals it.
  int IsNoDataValue(double x) const override;

 private:
  int value;
};

class ZYQ_API FloatNoDataValue : public NoDataValueIF {
 public:
  explicit FloatNoDataValue(float value) : value(value) {}
  int IsValidNoDataValue() const override { return 1; }
  double GetNoDataValue() const override { return value; }
  int IsNoDataValue(double x) const override;

 private:
  float value;
};

class ZYQ_API DoubleNoDataValue : public NoDataValueIF {
 public:
  explicit DoubleNoDataValue(double value) : value(value) {}
  int IsValidNoDataValue() const override { return 1; }
  // The whole part below the value: 2.5 answers 2.0.
  double GetNoDataValue() const override;
  // Against the value itself.
  int IsNoDataValue(double x) const override;

 private:
  double value;
};

// The no-data value of an image of one data type. A visible no-data value
// (visibility 1) shows its pixels, so it does not act as no-data.
class ZYQ_API ImageNoDataValue : public NoDataValueIF {
 public:
  ~ImageNoDataValue() override;
  ImageNoDataValue(const ImageNoDataValue&) = delete;
  ImageNoDataValue& operator=(const ImageNoDataValue&) = delete;

  double GetNoDataValue() const override;
  int IsNoDataValue(double x) const override;

  void SetNoDataValue(double value);
  void SetNoDataValue(int value);
  void SetNoDataValue(float value);
  // 0 when the flag has that value already, else 1.
  int SetVisibilityOnNoDataValue(int visible);
  int GetVisibilityOnNoDataValue() const { return visibility; }

 protected:
  ImageNoDataValue(double value, int visibility);
  ImageNoDataValue(int value, int visibility);
  ImageNoDataValue(float value, int visibility);

 private:
  NoDataValueIF* holder = nullptr;
  int visibility = 0;
};

class ZYQ_API Image1BitNoDataValue : public ImageNoDataValue {
 public:
  Image1BitNoDataValue(double value, int visibility) : ImageNoDataValue(value, visibility) {}
  int IsValidNoDataValue() const override { return 0; }
};

class ZYQ_API Image8BitNoDataValue : public ImageNoDataValue {
 public:
  Image8BitNoDataValue(double value, int visibility) : ImageNoDataValue(value, visibility) {}
  int IsValidNoDataValue() const override;
};

class ZYQ_API Image16UNoDataValue : public ImageNoDataValue {
 public:
  Image16UNoDataValue(double value, int visibility) : ImageNoDataValue(value, visibility) {}
  int IsValidNoDataValue() const override;
};

class ZYQ_API Image16SNoDataValue : public ImageNoDataValue {
 public:
  Image16SNoDataValue(double value, int visibility) : ImageNoDataValue(value, visibility) {}
  int IsValidNoDataValue() const override;
};

class ZYQ_API Image32BitNoDataValue : public ImageNoDataValue {
 public:
  Image32BitNoDataValue(double value, int visibility) : ImageNoDataValue(value, visibility) {}
  int IsValidNoDataValue() const override;
};

// ---- sets of transparent values ----

class ZYQ_API ImageRangeTransparency : public RangeTransparencyIF {
 public:
  int IsTransparent(double value) const override = 0;
  int IsTransparent(float) const override { return 0; }
  int IsTransparent(short) const override { return 0; }
  int IsTransparent(unsigned short) const override { return 0; }
  int IsTransparent(unsigned char) const override { return 0; }

  // 1 when the value became transparent; 0 when it is not valid for the
  // type or was transparent already.
  virtual int Add(double value) = 0;
  // 1 when the value was transparent.
  virtual int Remove(double value) = 0;

 protected:
  ImageRangeTransparency() = default;
  // Adds every value of from and the no-data value; subclasses call it
  // once they can take values.
  void Fill(const NoDataValueIF* noData, const ImageRangeTransparency* from);
};

class ZYQ_API Image1BitRangeTransparency : public ImageRangeTransparency {
 public:
  Image1BitRangeTransparency(const NoDataValueIF* noData, const ImageRangeTransparency* from);
  int IsValidTransparent() const override { return 0; }
  int IsValidTransparent(double) const override { return 0; }
  int IsTransparent(double) const override { return 0; }
  using ImageRangeTransparency::IsTransparent;
  int GetDataType() const override { return TYRN_DATA_1BIT; }
  double GetMin() const override { return 0; }
  double GetMax() const override { return 1; }
  std::vector<double>* GetTransparentVector() const override { return nullptr; }
  int Add(double) override { return 0; }
  int Remove(double) override { return 0; }
};

// The integer types: one flag per value, indexed by the value's bit
// pattern in the type's width.
class ImageFlagRangeTransparency : public ImageRangeTransparency {
 public:
  ~ImageFlagRangeTransparency() override;
  ImageFlagRangeTransparency(const ImageFlagRangeTransparency&) = delete;
  ImageFlagRangeTransparency& operator=(const ImageFlagRangeTransparency&) = delete;

  int IsValidTransparent() const override { return setCount > 0; }
  int IsValidTransparent(double value) const override;
  // The value truncated to an integer, tested by its low bits.
  int IsTransparent(double value) const override;
  using ImageRangeTransparency::IsTransparent;
  int GetDataType() const override { return dataType; }
  double GetMin() const override { return minimum; }
  double GetMax() const override { return maximum; }
  std::vector<double>* GetTransparentVector() const override;
  int Add(double value) override;
  int Remove(double value) override;

 protected:
  ImageFlagRangeTransparency(int dataType, int minimum, int maximum);
  int Flag(unsigned pattern) const { return flags && flags[pattern & mask]; }

 private:
  int dataType;
  int minimum;
  int maximum;
  unsigned mask;
  int* flags = nullptr;
  int setCount = 0;
};

class ZYQ_API Image8BitRangeTransparency : public ImageFlagRangeTransparency {
 public:
  Image8BitRangeTransparency(const NoDataValueIF* noData, const ImageRangeTransparency* from);
  int IsTransparent(unsigned char value) const override { return Flag(value); }
  using ImageFlagRangeTransparency::IsTransparent;
};

class ZYQ_API Image16_URangeTransparency : public ImageFlagRangeTransparency {
 public:
  Image16_URangeTransparency(const NoDataValueIF* noData, const ImageRangeTransparency* from);
  int IsTransparent(unsigned short value) const override { return Flag(value); }
  using ImageFlagRangeTransparency::IsTransparent;
};

class ZYQ_API Image16_SRangeTransparency : public ImageFlagRangeTransparency {
 public:
  Image16_SRangeTransparency(const NoDataValueIF* noData, const ImageRangeTransparency* from);
  int IsTransparent(short value) const override { return Flag(static_cast<unsigned short>(value)); }
  using ImageFlagRangeTransparency::IsTransparent;
};

class ZYQ_API Image32bitRangeTransparency : public ImageRangeTransparency {
 public:
  Image32bitRangeTransparency(const NoDataValueIF* noData, const ImageRangeTransparency* from);
  int IsValidTransparent() const override { return !values.empty(); }
  int IsValidTransparent(double value) const override;
  int IsTransparent(double value) const override;
  int IsTransparent(float value) const override { return values.count(value) ? 1 : 0; }
  using ImageRangeTransparency::IsTransparent;
  int GetDataType() const override { return TYRN_DATA_32R; }
  double GetMin() const override;
  double GetMax() const override;
  std::vector<double>* GetTransparentVector() const override;
  int Add(double value) override;
  int Remove(double value) override;

 private:
  std::set<float> values;
};

// A new no-data value of the type with a double holder; null for other
// types.
ZYQ_API ImageNoDataValue* FactoryGetNoDataValue(int dataType, double value, int visibility);
// A new set of the type built from the no-data value and the other set,
// then given the values of the text ("0,250:255": 0 and 250 to 255); null
// for other types.
ZYQ_API ImageRangeTransparency* FactoryGetRangeTransparency(int dataType, const NoDataValueIF* noData, const char* text,
                                                            const ImageRangeTransparency* from);

class ZYQ_API TYRNTransparencyNoDataValue : public TYRNObject, public TransparencyNoDataValueIF {
 public:
  // Takes both objects over; either may be null.
  TYRNTransparencyNoDataValue(TYRNObject* parent, const char* name, ImageNoDataValue* noData,
                              ImageRangeTransparency* set);
  TYRNTransparencyNoDataValue(TYRNObject* parent, const char* name, double value);
  ~TYRNTransparencyNoDataValue() override;

  const char* GetClassName() const override { return "TYRNTransparencyNoDataValue"; }
  // No value is stored: both answer as the plain object does.
  int Serialize(PTNSubTree* instanceInfo) const override;
  int Deserialize(const PTNSubTree* node) override;

  int IsValidNoDataValue() const override;
  double GetNoDataValue() const override;
  int IsNoDataValue(double value) const override;
  int IsValidTransparent() const override;
  int IsValidTransparent(double value) const override;
  int IsTransparent(double value) const override;
  int IsTransparent(float value) const override;
  int IsTransparent(short value) const override;
  int IsTransparent(unsigned short value) const override;
  int IsTransparent(unsigned char value) const override;
  int GetDataType() const override;
  double GetMin() const override;
  double GetMax() const override;
  std::vector<double>* GetTransparentVector() const override;

  ImageNoDataValue* GetNoDataValueRef() const { return noData; }
  ImageRangeTransparency* GetRangeTransparencyRef() const { return set; }

  int SetVisibilityOnNoDataValue(int visible);
  // Each takes the given object over.
  void ResetTransparency(ImageRangeTransparency* newSet);
  void ResetNoDataValue(ImageNoDataValue* newNoData);
  void ResetNoDataValue(double value);

 private:
  // Makes a valid no-data value transparent.
  void Update();
  void RemoveNoDataFromSet();

  ImageNoDataValue* noData = nullptr;
  ImageRangeTransparency* set = nullptr;
};
