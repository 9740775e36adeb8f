/*
 * Checks two helpers around a file transfer request. One runs four typed channel arrays together
 * into a source list with a matching destination list; the other empties a request, freeing its
 * heap arrays and zeroing counts while the caller's name stays put.
 */
#include "base/gdb/core/filetransfer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace filetransfer_test {

namespace {

TEST(FileTransfer, ChannelListsRunTheFourTypesTogether) {
  int bytes[2] = {4, 2}, words[1] = {7};
  int* lists[4] = {bytes, nullptr, words, nullptr};
  const int counts[4] = {2, 0, 1, 0};
  int total = 0;
  int* sources = nullptr;
  int* destinations = nullptr;
  // Type order and order within a type are both kept, so bytes 4, 2 and word 7 give sources 4, 2,
  // 7, with destinations numbered from 1. A null array goes with a zero count.
  AllocateChannelList(counts, lists, &total, &sources, &destinations);
  ASSERT_EQ(total, 3);
  EXPECT_EQ(std::vector<int>(sources, sources + 3), (std::vector<int>{4, 2, 7}));
  EXPECT_EQ(std::vector<int>(destinations, destinations + 3), (std::vector<int>{1, 2, 3}));
  DeallocateChannelList(&sources, &destinations);
  EXPECT_EQ(sources, nullptr);
  EXPECT_EQ(destinations, nullptr);
}

TEST(FileTransfer, ClearingFreesEveryOwnedList) {
  FileTransferStruct request = {};
  char name[] = "caller's";
  request.pszName = name;
  auto list = [](int n) { return static_cast<int*>(std::calloc(static_cast<size_t>(n), sizeof(int))); };
  request.panWindow = list(4);
  int** lists[] = {&request.panChan8U, &request.panChan16S,   &request.panChan16U, &request.panChan32R,
                   &request.panGeoref, &request.panLUT,       &request.panBitmap,  &request.panVector,
                   &request.panOrbit,  &request.panSignature, &request.panText,    &request.panPCT,
                   &request.panBinary, &request.panGCP};
  for (int** l : lists) *l = list(16);
  // Only two counts are set although every list is allocated, so freeing must go by the pointer,
  // not the count.
  request.nChan8U = request.nGCP = 3;
  // The leak checker of the test build reports any list left behind.
  ClearFileTransferStruct(&request);
  for (int** l : lists) EXPECT_EQ(*l, nullptr);
  EXPECT_EQ(request.panWindow, nullptr);
  EXPECT_EQ(request.nChan8U, 0);
  EXPECT_EQ(request.nGCP, 0);
  EXPECT_EQ(request.pszName, name);
}

}  // namespace

}  // namespace filetransfer_test
