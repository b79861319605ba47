// Code storages: growth, byte order, bounded writes and reads, link-item
// takeover on appends, and the compiled unit's storages.
#include "engine/codestorage.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/AssertionCapture.h"

namespace {

// Builds small code storages and compares their bytes, capacity, growth step and link items with
// worked-out values. This helper copies just the bytes within Length(), so spare capacity never
// enters a comparison. Storages are made directly with a byte-order flag, or asked of a
// CompiledUnit, whose mProcessorFamily must be set beforehand because the byte order follows from
// it. The misuse tests set up an AssertionCapture before the faulty call, so that the reports land
// there.
std::vector<uint8_t> BytesOf(const CodeStorage& storage) {
  return std::vector<uint8_t>(storage.Bytes(), storage.Bytes() + storage.Length());
}

TEST(CodeStorage, GrowsFirstByTheRequestThenByADoublingStep) {
  CodeStorage storage(false);
  std::vector<uint32_t> capacities;
  for (int i = 0; i < 4; ++i) {
    storage.Append8(i);
    capacities.push_back(storage.Capacity());
  }
  // The first append finds no room and takes exactly the 1 byte asked for. The second adds the
  // step of 16, giving 17, and doubles the step to 32 for the next growth.
  EXPECT_EQ(capacities, (std::vector<uint32_t>{1, 17, 17, 17}));
  EXPECT_EQ(storage.GrowStep(), 32u);

  for (int i = 0; i < 20000; ++i) storage.Append8(i);
  // The step stops doubling at 4096. It gets there at capacity 4081 (1 + 16 + 32 and so on up to
  // 2048), and unlimited doubling would be well past it by 20004 bytes.
  EXPECT_EQ(storage.GrowStep(), 4096u);
  EXPECT_EQ(storage.Length(), 20004u);
}

TEST(CodeStorage, WritesInItsByteOrder) {
  CodeStorage little(false);
  CodeStorage big(true);
  for (CodeStorage* storage : {&little, &big}) {
    storage->Append16(0x1234);
    storage->Append32(0x01020304);
  }
  EXPECT_EQ(BytesOf(little), (std::vector<uint8_t>{0x34, 0x12, 0x04, 0x03, 0x02, 0x01}));
  EXPECT_EQ(BytesOf(big), (std::vector<uint8_t>{0x12, 0x34, 0x01, 0x02, 0x03, 0x04}));

  CodeStorage readBack(true);
  // Bytes 0, 0, 1, 2 read high byte first give 0x00000102.
  for (uint8_t b : {0, 0, 1, 2}) readBack.Append8(b);
  EXPECT_EQ(readBack.Read32(0), 0x102u);
}

TEST(CodeStorage, WritesAndReadsStayInsideTheCapacity) {
  CodeStorage storage(false);
  storage.SetLength(8);
  // The bounds below are those of the capacity, so it must be exactly 8; with spare room the
  // out-of-range writes would land.
  ASSERT_EQ(storage.Capacity(), 8u);
  storage.Write16(7, 0xFFFF);
  storage.Write32(4, 0xAABBCCDD);
  // Needs bytes 5 to 8 and byte 8 is outside, so the whole write is dropped and bytes 5 to 7 keep
  // CC BB AA. The write at 4 is the last one of four bytes that fits.
  storage.Write32(5, 0x11111111);
  storage.Write8(8, 0x22);
  EXPECT_EQ(BytesOf(storage), (std::vector<uint8_t>{0, 0, 0, 0, 0xDD, 0xCC, 0xBB, 0xAA}));
  EXPECT_EQ(storage.Read32(4), 0xAABBCCDDu);
  // A read that crosses the end yields 0, not the three bytes that exist.
  EXPECT_EQ(storage.Read32(5), 0u);
}

TEST(CodeStorage, SetLengthZeroFillsAndTakesAnExactCapacity) {
  CodeStorage storage(false);
  for (uint8_t b : {1, 2, 3, 4}) storage.Append8(b);
  // The four appends left a capacity of 17, so this shrinks the block to 10 while lengthening the
  // content.
  storage.SetLength(10);
  EXPECT_EQ(storage.Capacity(), 10u);
  EXPECT_EQ(BytesOf(storage), (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0}));
  storage.SetLength(2);
  EXPECT_EQ(BytesOf(storage), (std::vector<uint8_t>{1, 2}));
  // The appends had raised the step to 32; setting the length puts it back to 16.
  EXPECT_EQ(storage.GrowStep(), 16u);
}

TEST(CodeStorage, AppendingTakesOverLinkItemsAndMarkersAtTheirNewOffsets) {
  CompiledUnit unit;
  unit.mProcessorFamily = CompiledUnit::kIA32Family;
  std::unique_ptr<UnitStorage> head(unit.NewStorage());
  std::unique_ptr<UnitStorage> body(unit.NewStorage());
  head->SetLength(100);
  body->SetLength(12);
  body->AddLocalImport(kLinkCallByName, QUORstring("F"), 0);
  body->AddImport(kLinkDataAddress, QUORstring("G"), QUORstring("lib"), 8);
  body->mTryMarkers.Append(3);
  // Offsets in the appended storage are relative to its own start, so the old length of 100 is
  // added: imports at 0 and 8 move to 100 and 108, the try marker at 3 to 103.
  head->AppendCode(body.get());
  ASSERT_EQ(head->mImports.size(), 2u);
  EXPECT_EQ(head->mImports[0].offset, 100u);
  EXPECT_EQ(head->mImports[1].offset, 108u);
  EXPECT_STREQ(head->mImports[1].mSourceLibrary.CString(), "lib");
  ASSERT_EQ(head->mTryMarkers.size(), 1u);
  EXPECT_EQ(head->mTryMarkers[0], 103u);
  EXPECT_EQ(head->Length(), 112u);

  std::unique_ptr<DataBlock> data(unit.NewDataStorage());
  data->SetLength(4);
  std::unique_ptr<DataBlock> more(unit.NewDataStorage());
  more->SetLength(4);
  more->AddLocalImport(kLinkStringLiteral, QUORstring("abc"), 0);
  data->AppendData(more.get());
  ASSERT_EQ(data->mImports.size(), 1u);
  EXPECT_EQ(data->mImports[0].offset, 4u);
}

TEST(CodeStorage, MisuseIsReportedAndChangesNothing) {
  CompiledUnit unit;
  unit.mProcessorFamily = CompiledUnit::kIA32Family;
  std::unique_ptr<UnitStorage> storage(unit.NewStorage());
  AssertionCapture capture;
  storage->AddLocalImport(kLinkCallByName, QUORstring(), 0);
  storage->AppendCode(nullptr);
  storage->AppendCodeOf(unit.NewPlainStorage());
  // The messages are the texts of the failed conditions in call order: the empty name, the null
  // storage, the plain storage.
  EXPECT_EQ(capture.Messages(),
            (std::vector<std::string>{"imported.Length() > 0", "morecode", "0"}));
  EXPECT_EQ(storage->mImports.size(), 0u);
  EXPECT_EQ(storage->Length(), 0u);
}

TEST(CompiledUnit, StoragesFollowTheProcessorFamily) {
  CompiledUnit unit;
  unit.mName = QUORstring("Unit1");
  unit.mProcessorFamily = CompiledUnit::kIA32Family;
  std::unique_ptr<UnitStorage> routine(unit.NewStorage());
  EXPECT_FALSE(routine->IsBigEndian());
  EXPECT_STREQ(routine->UnitName().CString(), "Unit1");
  EXPECT_FALSE(unit.NewPlainStorage()->IsBigEndian());

  // The family is read when a storage is asked for, so the change shows in the next one made.
  unit.mProcessorFamily = CompiledUnit::kPowerPCFamily;
  std::unique_ptr<DataBlock> data(unit.NewDataStorage());
  EXPECT_TRUE(data->IsBigEndian());

  unit.mProcessorFamily = 0;
  AssertionCapture capture;
  std::unique_ptr<UnitStorage> unknown(unit.NewStorage());
  EXPECT_EQ(capture.Count(), 1u);
}

}  // namespace
