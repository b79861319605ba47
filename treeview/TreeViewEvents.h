// The TreeView's events by their index in the event table, and raising one:
// the handler fetched at open is called with the control first. Without a
// handler nothing happens and the answer is 0 (false).
#pragma once

#include "treeview/InstanceData.h"

enum class TreeViewEvent : int {
  MouseExit = 0,
  MouseDown = 1,
  SelectionChanged = 2,
  BeforeNodeCollapsing = 3,
  BeforeNodeExpanding = 4,
  NodeCollapsed = 5,
  NodeExpanded = 6,
  NodeMouseDown = 7,
  NodeDoubleClick = 8,
  MouseMove = 9,
  AfterMouseDown = 10,
  GotFocus = 11,
  LostFocus = 12,
  KeyDown = 13,
  HeaderClick = 14,
  MouseUp = 15,
  MouseDrag = 16,
  NodeAction = 17,
  BeginDragNode = 18,
  DragOver = 19,
  DragOverNode = 20,
  DropObject = 21,
  DragExit = 22,
};

// Fetches the handler of every event the host version offers.
void FetchTreeViewEvents(void* control);

inline bool HasEventHandler(void* control, TreeViewEvent event) {
  return PluginControlData(control)->EventHandlers[static_cast<int>(event)] != nullptr;
}

template <typename Result = void, typename... Args>
Result RaiseTreeViewEvent(void* control, TreeViewEvent event, Args... args) {
  PluginCode handler = PluginControlData(control)->EventHandlers[static_cast<int>(event)];
  if (!handler) return Result();
  return reinterpret_cast<Result (*)(void*, Args...)>(handler)(control, args...);
}

// Raises an event whose handler may set CancelEventAction; true when it
// asked to skip the control's own handling. The first form also hands
// back the handler's answer.
template <typename Result, typename... Args>
bool RaiseCancellable(void* control, TreeViewEvent event, Result* answer, Args... args) {
  PluginControlData(control)->CancelEventAction = 0;
  *answer = RaiseTreeViewEvent<Result>(control, event, args...);
  return PluginControlData(control)->CancelEventAction != 0;
}

template <typename... Args>
bool RaiseCancellableNotice(void* control, TreeViewEvent event, Args... args) {
  PluginControlData(control)->CancelEventAction = 0;
  RaiseTreeViewEvent(control, event, args...);
  return PluginControlData(control)->CancelEventAction != 0;
}

inline void RaiseSelectionChanged(void* control) {
  RaiseTreeViewEvent(control, TreeViewEvent::SelectionChanged);
}
