// The host services a control plug-in calls about its control instances
// (bounds, visibility, enabled state, focus, window), the default control
// font, and the lookup of object and global methods by declaration.
#pragma once

#include <cstdint>

namespace standin {

// What the host knows about one control instance.
struct ControlState {
  int16_t top = 0;
  int16_t left = 0;
  int16_t bottom = 0;
  int16_t right = 0;
  bool visible = true;
  bool enabled = true;
  bool focus = false;
  bool tabPanelVisible = true;
  int focusRequests = 0;  // "QUORSetControlFocus" calls
};

// The service of that name, or null.
void* FindControlService(const char* name);

}  // namespace standin
