// What the lookup-table and pseudo-colour-table sources share.
#pragma once

class PTNSubTree;

// The "EntryCount" of a serialized table, for allocating its entries: 0
// when absent or negative, and never more than one past the highest
// "Entry-%d" leaf present, so that a damaged or hostile tree cannot ask for
// a huge table of blanks.
int TYRNSerializedEntryCount(const PTNSubTree* instanceInfo);

// Sets a layer's loading flag for the duration of a read; cleared when the
// read ends, also when an error unwinds through it.
class TYRNLoadingScope {
 public:
  explicit TYRNLoadingScope(int* flag) : flag_(flag) { *flag_ = 1; }
  ~TYRNLoadingScope() { *flag_ = 0; }
  void Done() { *flag_ = 0; }
  TYRNLoadingScope(const TYRNLoadingScope&) = delete;
  TYRNLoadingScope& operator=(const TYRNLoadingScope&) = delete;

 private:
  int* flag_;
};
