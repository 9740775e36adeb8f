// The built-in table of paper sizes and the size categories (small and
// large) that print set-up and layouts sort papers into.
#pragma once

#include "platform/export/zyqapi.h"

typedef char** StringList;

// One row of the paper table. Sizes are millimetres; -1.0 when not fixed
// (map extents, custom, and the heights of roll widths).
struct ZYQ_API PaperSize_t {
  const char* name;       // message key
  const char* shortName;  // the code print settings use, or null
  double width;
  double height;
};

// The first of the table's 21 rows; a row named "EOL" ends it. The row
// index is the bit number of the mask arguments below.
ZYQ_API const PaperSize_t* GetPaperListRef();
// The current-language names of the rows whose bits are set, in row order.
ZYQ_API StringList GetPaperList(int mask);
// The lowest row whose bit is set, or null.
ZYQ_API const PaperSize_t* GetPaperSize(int mask);
ZYQ_API const PaperSize_t* FORMGetPaperSize(int mask);
// The first row whose current-language name is the (normalised) name,
// ignoring case, or null.
ZYQ_API const PaperSize_t* GetPaperSize(const char* name);
ZYQ_API const PaperSize_t* FORMGetPaperSize(const char* name);

enum PaperRank { PAPER_RANK_NONE = 0, PAPER_RANK_SMALL = 1, PAPER_RANK_LARGE = 2 };

// A named range of paper widths and heights.
class ZYQ_API PaperCategory {
 public:
  PaperCategory() = default;
  // The larger of each pair becomes the maximum, the smaller the minimum.
  PaperCategory(const char* name, double widthA, double heightA, double widthB, double heightB);
  PaperCategory(const PaperCategory& other);
  PaperCategory& operator=(const PaperCategory& other);
  ~PaperCategory();

  const char* GetCategoryName() const { return name_; }
  void SetCategoryName(const char* name);  // a copy; null allowed
  double GetMinWidth() const { return minWidth_; }
  double GetMaxWidth() const { return maxWidth_; }
  double GetMinHeight() const { return minHeight_; }
  double GetMaxHeight() const { return maxHeight_; }
  void SetMinWidth(double v) { minWidth_ = v; }
  void SetMaxWidth(double v) { maxWidth_ = v; }
  void SetMinHeight(double v) { minHeight_ = v; }
  void SetMaxHeight(double v) { maxHeight_ = v; }

  // Above the minimum and at most the maximum: by area, or width and height
  // each.
  bool FitsInCategory(double area) const;
  bool FitsInCategory(double width, double height) const;

 private:
  char* name_ = nullptr;
  double minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
};

// The small (rank 1) and large (rank 2) categories. Ranks other than 1 and
// 2 read as null or 0.0 and are ignored by the setters.
class ZYQ_API PaperCategories {
 public:
  // "Small" up to 279.4 x 431.8 mm, "Large" above.
  PaperCategories();
  PaperCategories(const PaperCategories& other) = default;
  PaperCategories& operator=(const PaperCategories& other) = default;
  virtual ~PaperCategories() = default;

  const char* GetCategoryName(int rank) const;
  double GetMinWidth(int rank) const;
  double GetMaxWidth(int rank) const;
  double GetMinHeight(int rank) const;
  double GetMaxHeight(int rank) const;
  void SetCategoryName(const char* name, int rank);
  void SetMinWidth(double v, int rank);
  void SetMaxWidth(double v, int rank);
  void SetMinHeight(double v, int rank);
  void SetMaxHeight(double v, int rank);

  // The first rank whose category holds the width and height, else the
  // first that holds their area, else none.
  PaperRank DetermineRank(double width, double height) const;
  PaperRank DetermineRank(const PaperSize_t* paper) const;

 private:
  const PaperCategory* GetPaperCategory(int rank) const;
  PaperCategory* GetPaperCategory(int rank);

  PaperCategory small_;
  PaperCategory large_;
};
