// Style records of cells: pooling across cells, the radar flag, the anchorage-area label.
#include "presentation/style_record.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <limits>

#include "chartdata/cell_file.h"
#include "presentation/presentation_library.h"
#include "tools/fixtures/cell_writer.h"
#include "tools/fixtures/le_bytes.h"

namespace Vantir {
namespace {

using namespace TestSupport;

std::vector<uint8_t> ListBytes(std::vector<std::unique_ptr<InstBS>> insts) {
  InstructionList list = std::move(insts);
  std::vector<uint8_t> out;
  WriteInstructionList(list, out, nullptr);
  return out;
}

std::vector<uint8_t> AreaColour() {
  std::vector<std::unique_ptr<InstBS>> v;
  v.push_back(std::make_unique<InstAC>());
  return ListBytes(std::move(v));
}

std::vector<uint8_t> AreaColourAndText() {
  std::vector<std::unique_ptr<InstBS>> v;
  v.push_back(std::make_unique<InstAC>());
  auto te = std::make_unique<InstTE>();
  te->text = "%s";
  te->attributes = {"OBJNAM"};
  v.push_back(std::move(te));
  return ListBytes(std::move(v));
}

class StyleRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("style-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    StyleRecordPool::Instance().Clear();
    InstallCellStyleTableBuilder();
  }
  void TearDown() override {
    StyleRecordPool::Instance().Clear();
    std::filesystem::remove_all(dir_);
  }
  // A cell whose ACHARE area record uses styles 1 and 2 of the block.
  std::string WriteCell(const std::string& name, const std::vector<std::vector<uint8_t>>& records) {
    CellWriter w(1);
    IndexRecord anchorage;
    anchorage.objectCode = 4;
    anchorage.primitive = 3;
    anchorage.style1 = 1;
    anchorage.style2 = 2;
    w.SetIndexRecord(0, anchorage);
    LeBytes block;
    for (const auto& r : records) block.Raw(r);
    if (!block.bytes.empty()) w.SetStyleBlock(block.bytes);
    std::string path = (dir_ / (name + ".vtc")).string();
    EXPECT_TRUE(w.WriteTo(path));
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(StyleRecordTest, EqualRecordsArePooledAcrossCells) {
  auto shared = StyleRecordBytes(5, 'O', 1, 21010, AreaColourAndText());
  auto radarS = StyleRecordBytes(5, 'S', 1, 21010, AreaColourAndText());
  VTCFile first, second;
  ASSERT_TRUE(first.Open(WriteCell("a", {shared, radarS})));
  ASSERT_TRUE(second.Open(WriteCell("b", {shared, shared})));
  ASSERT_TRUE(first.LoadStyles());
  ASSERT_TRUE(second.LoadStyles());
  EXPECT_EQ(first.Style(1), second.Style(1));
  EXPECT_EQ(second.Style(1), second.Style(2));
  EXPECT_NE(first.Style(1), first.Style(2));  // only the radar flag differs
  EXPECT_EQ(StyleRecordPool::Instance().Size(), 2u);
  first.Close();
  const StyleRecord* kept = second.Style(1);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->displayPriority, 5);
  EXPECT_EQ(kept->viewingGroup, 21010);
  EXPECT_EQ(kept->instructions.size(), 2u);
}

// A symbol's fixed rotation is a float read from the cell as it stands. One that is not a finite
// number is drawn unrotated; it is read as 0, so that the style equals itself and is pooled once
// however often the cell is opened again (a NaN never equalled itself, and every reopening added
// another copy to the pool).
TEST_F(StyleRecordTest, SymbolRotationThatIsNotANumberReadsAsNoRotationAndPoolsOnce) {
  for (const float rotation : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(rotation);
    StyleRecordPool::Instance().Clear();
    std::vector<std::unique_ptr<InstBS>> v;
    auto symbol = std::make_unique<InstSYD>();
    symbol->rotation = rotation;
    v.push_back(std::move(symbol));
    const auto style = StyleRecordBytes(5, 'O', 1, 27020, ListBytes(std::move(v)));
    const std::string path = WriteCell("rotated", {style, style});
    VTCFile cell;
    for (int opening = 0; opening < 3; ++opening) {
      ASSERT_TRUE(cell.Open(path));
      ASSERT_TRUE(cell.LoadStyles());
      EXPECT_EQ(cell.Style(1), cell.Style(2));
      ASSERT_NE(cell.Style(1), nullptr);
      ASSERT_FALSE(cell.Style(1)->instructions.empty());  // the anchorage label follows it
      const auto* read = dynamic_cast<const InstSYD*>(cell.Style(1)->instructions[0].get());
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->rotation, 0.0f);
      cell.Close();
    }
    EXPECT_EQ(StyleRecordPool::Instance().Size(), 1u);
  }
}

TEST_F(StyleRecordTest, AnchorageStylesWithoutTextGetTheNameLabel) {
  SetProcessPresentationLibrary(nullptr);  // whatever an earlier test installed
  VTCFile cell;
  ASSERT_TRUE(cell.Open(WriteCell("c", {StyleRecordBytes(3, 'O', 2, 26220, AreaColour()),
                                        StyleRecordBytes(3, 'O', 2, 26220, AreaColourAndText())})));
  ASSERT_TRUE(cell.LoadStyles());
  const StyleRecord* plain = cell.Style(1);
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(plain->instructions.size(), 2u);
  const auto* label = dynamic_cast<const InstTX*>(plain->instructions.back().get());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->type, kInstTX);
  EXPECT_EQ(label->text, "OBJNAM");
  EXPECT_EQ(label->pointSize, 10);
  EXPECT_EQ(label->hJust, 1);
  EXPECT_EQ(label->vJust, 2);
  EXPECT_EQ(label->yOffset, -2);
  EXPECT_EQ(label->textGroup, 21);
  EXPECT_EQ(label->colour, -1);  // no library loaded: CHBLK is unknown
  EXPECT_EQ(cell.Style(2)->instructions.size(), 2u);  // had a TE already
}

TEST_F(StyleRecordTest, EmptyOrDamagedBlockGivesNoTable) {
  VTCFile cell;
  ASSERT_TRUE(cell.Open(WriteCell("e", {})));
  EXPECT_FALSE(cell.LoadStyles());
  EXPECT_FALSE(cell.HasStyleTable());
  auto bad = StyleRecordBytes(3, 'O', 2, 1, AreaColour());
  bad[7] = 0x7F;  // instruction byte count past the block
  ASSERT_TRUE(cell.Open(WriteCell("d", {bad})));
  EXPECT_FALSE(cell.LoadStyles());
  EXPECT_EQ(StyleRecordPool::Instance().Size(), 0u);
}

}  // namespace
}  // namespace Vantir
