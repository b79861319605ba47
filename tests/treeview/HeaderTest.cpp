// Columns and the header band: the column table, header cells and texts,
// the column under a point and the press of a cell.
#include "treeview/PaintFixture.h"

namespace {

// Checks the column table and the header band against pixel positions worked out for a control 300
// wide. Properties set up the columns, a paint lays them out and draws the band into a graphics of
// its own, and the tests read back widths, recorded drawing calls, hit results and the pressed,
// armed and hovered columns. Themed and plain drawing are told apart by switching UxTheme off
// before a control is created.
constexpr const char* kColumnWidth = "ColumnWidth(index as Integer) as Integer";
constexpr const char* kHeaderText = "ColumnHeaderText(index as Integer) as String";

class HeaderTest : public PaintFixture {
 protected:
  int32_t Width(void* control, int32_t index) { return Call<int32_t>(control, kColumnWidth, index); }
  std::string HeaderText(void* control, int32_t index) {
    auto* text = Call<QUORstringRecord*>(control, kHeaderText, index);
    // The bytes are copied first, because the string returned is the caller's to unlock and may be
    // gone afterwards.
    std::string bytes = standin::Host::StringBytes(text);
    host.UnlockString(text);
    return bytes;
  }
  // 300 wide with a header, three columns of 100, 50 and the rest.
  void* ThreeColumns(std::initializer_list<const char*> events = {}) {
    void* control = NewPaintedControl(300, 200, events);
    Write(control, "HasHeader", 1);
    // The count comes before widths and texts: an assignment to a column that does not exist yet
    // would be ignored.
    Write(control, "ColumnCount", 3);
    Assign(control, kColumnWidth, 0, 100);
    Assign(control, kColumnWidth, 1, 50);
    for (int i = 0; i < 3; ++i) Assign(control, kHeaderText, i, String("h" + std::to_string(i)));
    Paint(control);
    return control;
  }
  standin::GraphicsRecord& HeaderLog(void* control) {
    return *host.Graphics(Fields(control).Header.HeaderGraphics);
  }
};

TEST_F(HeaderTest, ColumnCountBuildsTheTable) {
  void* control = NewPaintedControl(300, 200);
  // Painted once so that the rows' width is known: 300 less 2 of frame on either side.
  Paint(control);
  ASSERT_EQ(Fields(control).RowsWidth, 296);
  EXPECT_EQ(Width(control, 0), 296);
  Write(control, "ColumnCount", 3);
  // The columns add up to 150 + 75 + 75 = 300, against 296 for the rows.
  EXPECT_EQ(Width(control, 0), 150);
  EXPECT_EQ(Width(control, 1), 75);
  EXPECT_EQ(Width(control, 2), 75);  // 300 / 2 / 2: already wider than the rows, never narrowed
  Assign(control, kHeaderText, 1, String("kept"));
  // Too few, too many and the count already set: none of them may rebuild the table, which would
  // lose the text just assigned.
  for (int32_t ignored : {0, 20, 3, -1}) Write(control, "ColumnCount", ignored);
  EXPECT_EQ(Read(control, "ColumnCount"), 3);
  EXPECT_EQ(HeaderText(control, 1), "kept");
  Write(control, "ColumnCount", 2);
  // A real change builds a new table, so even a column that exists in both loses its text.
  EXPECT_EQ(HeaderText(control, 1), "");
  // Bad indexes read 0 or nothing and change nothing.
  EXPECT_EQ(Width(control, 5), 0);
  EXPECT_EQ(Call<QUORstringRecord*>(control, kHeaderText, -1), nullptr);
  Assign(control, kColumnWidth, 7, 10);
  // Index 2 is one past the end now that there are two columns.
  Assign(control, kHeaderText, 2, String("x"));
  EXPECT_EQ(Width(control, 1), 150);
}

TEST_F(HeaderTest, ThemedCellsOverlapAndTheLastReachesTheEnd) {
  void* control = ThreeColumns();
  ASSERT_EQ(Fields(control).Header.HeaderWidth, 296);
  std::vector<std::vector<int32_t>> cells;
  // Themed cells are drawn by the system straight into the device context, so they are found among
  // its calls and not among those of the host graphics.
  for (const auto& call : win32standin::DcCalls(HeaderLog(control).dc))
    if (call.name == "DrawThemeBackground") cells.push_back(call.args);
  ASSERT_EQ(cells.size(), 3u);
  // Columns start at 0, 101 and 152, and a cell is drawn from one pixel before its start to one
  // past its width. Column 1 thus runs from 100 to 101 + 50 + 1 = 152, over the edge of its
  // neighbour; the last runs to 299, past the band's 296.
  EXPECT_EQ(cells[0], (std::vector<int32_t>{1, 1, -1, -2, 101, 18, 0}));
  EXPECT_EQ(cells[1], (std::vector<int32_t>{1, 1, 100, -2, 152, 18, 0}));
  EXPECT_EQ(cells[2], (std::vector<int32_t>{1, 1, 151, -2, 299, 18, 0}));
  std::vector<int32_t> textX;
  for (const auto& call : HeaderLog(control).CallsNamed("RuntimeGraphicsDrawString"))
    textX.push_back(call.args[0]);
  EXPECT_EQ(textX, (std::vector<int32_t>{43, 102, 152}));
  // The band is copied below the top frame.
  EXPECT_EQ(ControlLog(control).CallsNamed("RuntimeGraphicsDrawPicture").at(0).args,
            (std::vector<int32_t>{2, 2, 296, 18, 0, 0, 296, 18}));
  EXPECT_EQ(Fields(control).RowsTop, 20);
}

TEST_F(HeaderTest, PlainCellsAreBevelled) {
  // Themes and bevel colours are settled before the control exists, since ThreeColumns already
  // paints.
  win32standin::SetModuleAvailable("UxTheme.dll", false);
  host.SetBevelColors(0xEEEEEE, 0x777777);
  void* control = ThreeColumns();
  const auto lines = HeaderLog(control).CallsNamed("RuntimeGraphicsDrawLine");
  ASSERT_EQ(lines.size(), 18u);  // six per cell
  // Cell 1 spans x 100 to 151: dark right and bottom inner lines, light top
  // and left, black outer right and bottom.
  EXPECT_EQ(lines[6].args, (std::vector<int32_t>{150, 0, 150, 16}));
  EXPECT_EQ(lines[6].foreColor, 0x777777u);
  EXPECT_EQ(lines[8].args, (std::vector<int32_t>{100, 0, 100, 16}));
  EXPECT_EQ(lines[8].foreColor, 0xEEEEEEu);
  EXPECT_EQ(lines[10].args, (std::vector<int32_t>{151, 0, 151, 17}));
  EXPECT_EQ(lines[10].foreColor, 0u);
  const auto fills = HeaderLog(control).CallsNamed("RuntimeGraphicsFillRect");
  // The fill lies between the bevel lines: from 101 up to the dark line at 150 is 49 wide, and
  // from 1 up to the one at 16 is 15 high.
  EXPECT_EQ(fills.at(1).args, (std::vector<int32_t>{101, 1, 49, 15}));
}

TEST_F(HeaderTest, PressDragAndRelease) {
  void* control = ThreeColumns({"HeaderClick"});
  // 120 into the band is inside column 1, which ends at 151; 200 is in column 2.
  const int32_t inColumn1 = 2 + 120, offColumn1 = 2 + 200;
  EXPECT_TRUE(MouseDown(control, inColumn1, 10));
  EXPECT_EQ(Fields(control).Header.ArmedColumn, 1);
  MouseDrag(control, offColumn1, 10);
  // Two fields share the work: PressedColumn remembers where the press began, while ArmedColumn
  // holds that column just while the pointer is over it. Coming back arms it again, and a release
  // raises the event if it is armed.
  EXPECT_EQ(Fields(control).Header.ArmedColumn, -1);
  EXPECT_EQ(Fields(control).Header.PressedColumn, 1);
  MouseDrag(control, inColumn1, 10);
  EXPECT_EQ(Fields(control).Header.ArmedColumn, 1);
  MouseUp(control, inColumn1, 10);
  EXPECT_EQ(EventNames(), std::vector<std::string>{"HeaderClick"});
  EXPECT_EQ(host.EventCalls()[0].arguments, std::vector<uint32_t>{1});

  host.ClearEventCalls();
  MouseDown(control, inColumn1, 10);
  MouseDrag(control, offColumn1, 10);
  MouseUp(control, offColumn1, 10);
  EXPECT_TRUE(EventNames().empty());
  // A release elsewhere raises nothing but still ends the press, so the next one starts fresh.
  EXPECT_EQ(Fields(control).Header.PressedColumn, -1);
}

TEST_F(HeaderTest, ColumnUnderAPoint) {
  void* control = ThreeColumns();
  struct Case {
    int32_t x, y, index, part;
  } cases[] = {
      {2 + 100, 10, 0, 8},  // the right edge of column 0 still belongs to it
      {2 + 101, 10, 1, 8},
      {2 + 50, 1, -1, 8},   // above the band (band y -1)
      {2 + 50, 20, 0, 8},   // band y 18, its last row
      {1, 10, -1, 8},       // left of the rows area
      {2 + 50, 30, 0, 2},   // the first row's text part
  };
  // Added so that the last point meets a row. Over the band the index answered is a column's, over
  // the rows a row's.
  AddRoot(control, "row");
  for (const Case& c : cases) {
    // 99 is no expected answer, so a result the control failed to write shows up.
    int32_t index = 99, part = 99;
    void* node = Call<void*>(control,
                             "NodeFromPoint(x as Integer,y as Integer,ByRef nodeIndex as Integer,ByRef part as Integer) as TreeViewNode",
                             c.x, c.y, &index, &part);
    host.UnlockObject(node);
    EXPECT_EQ(index, c.index) << c.x << "," << c.y;
    EXPECT_EQ(part, c.part) << c.x << "," << c.y;
  }
}

TEST_F(HeaderTest, HoverFollowsThePointerOnlyUnderThemes) {
  void* control = ThreeColumns();
  // Calls the control's own MouseMove handler, found by name, in control coordinates.
  auto mouseMove = [&](int32_t x, int32_t y) {
    const auto* definition = static_cast<const PluginControlDefinition*>(host.ClassOf(control)->definition);
    for (uint32_t i = 0; i < definition->eventInstanceCount; ++i)
      if (std::string(definition->eventInstances[i].name) == "MouseMove")
        standin::Host::Call(definition->eventInstances[i].handler, control, x, y);
  };
  mouseMove(2 + 120, 10);
  EXPECT_EQ(Fields(control).Header.HoverColumn, 1);
  // At y 60 the pointer is below the band, which ends at 20, and the hover has to go.
  mouseMove(2 + 120, 60);
  EXPECT_EQ(Fields(control).Header.HoverColumn, -1);

  // The second half needs a new control, made after the themes are gone; the same move must then
  // leave no hover.
  Destroy(control);
  win32standin::SetModuleAvailable("UxTheme.dll", false);
  control = ThreeColumns();
  mouseMove(2 + 120, 10);
  EXPECT_EQ(Fields(control).Header.HoverColumn, -1);
}

}  // namespace
