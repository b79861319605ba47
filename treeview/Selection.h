// Single and multiple selection of rows. In multiple selection a node is in
// SelectedNodes exactly when its Selected is set; in single selection at
// most the node of SelectedIndex is selected and SelectedNodes stays empty.
// None of the internal operations raise SelectionChanged or redraw.
#pragma once

#include <cstdint>

void SelectRowNode(void* control, void* node, int32_t row, bool extend);
void SelectRow(void* control, int32_t row);
void DeselectRowNode(void* control, void* node, int32_t row);
void ClearSelection(void* control);
// Redraws and raises SelectionChanged once when a row was newly selected.
void SelectRowRange(void* control, int32_t from, int32_t to);

// Control methods and the SelectedIndex setter.
void* TreeSelectedNode(void* control);
void* TreeSelectedNodes(void* control);
void TreeAddToSelection(void* control, int32_t index);
void TreeRemoveFromSelection(void* control, int32_t index);
void SetSelectedIndex(void* control, uint32_t parameter, int32_t value);
