// The column table: ColumnCount, column widths and header texts. Widths are
// never narrowed by the control; the last column grows to fill the rows.
#include "treeview/Columns.h"

#include "host/HostServices.h"
#include "treeview/HostTable.h"
#include "treeview/InstanceData.h"
#include "treeview/TreeViewControl.h"

#include <cstdlib>

namespace {

// Keeps the control's column table in its instance data, with ColumnCount and Columns changed
// together by BuildColumns. The accessors check an index here first, so a bad one reads as 0 or
// null and an assignment to it does nothing. Width changes pass through StretchLastColumn before
// the header is marked and redrawn.
bool ValidColumn(const TreeViewData& data, int32_t index) {
  return index >= 0 && index < data.ColumnCount && data.Columns;
}

void MarkHeaderAndRedraw(void* control) {
  PluginControlData(control)->Header.HeaderDirty = 1;
  RedrawUnlessLocked(control);
}

}  // namespace

int32_t GetColumnCount(void* control, uint32_t) { return PluginControlData(control)->ColumnCount; }

void SetColumnCount(void* control, uint32_t, int32_t value) {
  const TreeViewData& data = *PluginControlData(control);
  // Setting the present count again returns early, which keeps the widths and header texts that a
  // rebuild would discard.
  if (value == data.ColumnCount || value < 1 || value > kMaxColumns) return;
  BuildColumns(control, value);
}

void BuildColumns(void* control, int32_t count) {
  TreeViewData& data = *PluginControlData(control);
  HostRect16 bounds;
  treehost::GetControlBounds(control, &bounds);
  const int32_t width = bounds.right - bounds.left;
  FreeColumns(control);
  auto* columns = static_cast<ColumnEntry*>(std::calloc(count, sizeof(ColumnEntry)));
  if (!columns) {
    // With a count of 0 each index fails ValidColumn.
    data.ColumnCount = 0;
    return;
  }
  data.ColumnCount = count;
  data.Columns = columns;
  columns[0].Width = count == 1 ? data.RowsWidth : width / 2;
  // Half the width is shared by the other columns in whole pixels: 200 with 4 columns gives 100,
  // 33, 33 and 33. The stretch below adds the lost pixel to the last one if the rows are 200 wide.
  for (int32_t i = 1; i < count; ++i) columns[i].Width = (width / 2) / (count - 1);
  StretchLastColumn(control);
}

void StretchLastColumn(void* control) {
  TreeViewData& data = *PluginControlData(control);
  if (data.RowsWidth == 0 || !data.Columns || data.ColumnCount < 1) return;
  int32_t total = 0;
  for (int32_t i = 0; i < data.ColumnCount; ++i) total += data.Columns[i].Width;
  if (total < data.RowsWidth) data.Columns[data.ColumnCount - 1].Width += data.RowsWidth - total;
}

int32_t ColumnWidth(void* control, int32_t index) {
  const TreeViewData& data = *PluginControlData(control);
  return ValidColumn(data, index) ? data.Columns[index].Width : 0;
}

void AssignColumnWidth(void* control, int32_t index, int32_t value) {
  TreeViewData& data = *PluginControlData(control);
  if (!ValidColumn(data, index)) return;
  data.Columns[index].Width = value;
  StretchLastColumn(control);
  MarkHeaderAndRedraw(control);
}

QUORstringRecord* ColumnHeaderText(void* control, int32_t index) {
  const TreeViewData& data = *PluginControlData(control);
  if (!ValidColumn(data, index)) return nullptr;
  treehost::QUORLockString(data.Columns[index].HeaderText);
  return data.Columns[index].HeaderText;
}

void AssignColumnHeaderText(void* control, int32_t index, QUORstringRecord* text) {
  TreeViewData& data = *PluginControlData(control);
  if (!ValidColumn(data, index)) return;
  // The new text is locked before the old one is unlocked, since both may be the same record.
  treehost::QUORLockString(text);
  host::QUORUnlockString(data.Columns[index].HeaderText);
  data.Columns[index].HeaderText = text;
  MarkHeaderAndRedraw(control);
}
