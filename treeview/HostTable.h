// The host services the tree view calls beyond those of the host binding:
// the table bound once at registration and the stubs bound on first use.
// A service the host lacks is a call that does nothing and answers 0 (false,
// nil); "GetTabPanelVisible" answers 1 instead, as a host without tab
// panels shows every control.
#pragma once

#include "host/HostBinding.h"
#include "treeview/TreeViewRecords.h"

#include <cstdint>

namespace treehost {

// Fills the table for a host of this version; chooses the wide or ANSI
// window-long functions.
void BindHostTable(double hostVersion);

// Window longs through the form chosen by BindHostTable; 0 when User32
// could not be loaded.
int32_t SetWindowLong(void* window, int index, int32_t value);
int32_t GetWindowLong(void* window, int index);

// GetDoubleClickTime as read at registration.
uint32_t DoubleClickTime();
void KeepDoubleClickTime();

// Bound at registration.
void QUORLockString(QUORstringRecord* string);
bool GetTabPanelVisible(void* control);
void RuntimeGraphicsDrawPicture(void* graphics, void* picture, int32_t x, int32_t y, int32_t width,
                                int32_t height, int32_t sourceX, int32_t sourceY,
                                int32_t sourceWidth, int32_t sourceHeight);
void graphicsForeColorSetter(void* graphics, int32_t index, uint32_t colour);
void graphicsPixelSetter(void* graphics, int32_t x, int32_t y, uint32_t colour);
void graphicsBoldSetter(void* graphics, int32_t index, bool value);
void graphicsItalicSetter(void* graphics, int32_t index, bool value);
void graphicsUnderlineSetter(void* graphics, int32_t index, bool value);
void graphicsTextFontSetter(void* graphics, int32_t index, QUORstringRecord* font);
void graphicsTextSizeSetter(void* graphics, int32_t index, int32_t size);
// The answer carries one reference for the caller.
QUORstringRecord* PluginDefaultControlFont();
int32_t PluginDefaultControlFontSize();
void RuntimeGraphicsDrawString(void* graphics, QUORstringRecord* text, int32_t x, int32_t y,
                               int32_t width);
int32_t RuntimeGraphicsTextAscent(void* graphics);
int32_t RuntimeGraphicsStringWidth(void* graphics, QUORstringRecord* text);
void RuntimeGraphicsFillRect(void* graphics, int32_t x, int32_t y, int32_t width, int32_t height);
void RuntimeGraphicsDrawRect(void* graphics, int32_t x, int32_t y, int32_t width, int32_t height);
void QUORSetGraphicsOrigin(void* graphics, int32_t x, int32_t y);
void QUORGetGraphicsOrigin(void* graphics, int32_t* x, int32_t* y);
// Fills the caller's description block (width as a 16-bit word at byte 8,
// height in the byte at byte 12); false when the host has no such service.
bool QUORLockPictureDescription(void* picture, void* description, int32_t version);
PluginCode QUORLoadObjectMethod(void* instance, const char* declaration);
bool IsCMMClick();

// Bound on first use.
void RuntimeGraphicsDrawLine(void* graphics, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void lockPictureDescription(void* picture, void* description);
void unlockPictureDescription(void* picture);
void GetControlBounds(void* control, HostRect16* bounds);
bool GetControlVisible(void* control);
bool QUORGetControlEnabled(void* control);
void* QUORGetControlGraphics(void* control);  // the caller unlocks it
void* QUORGraphicsDC(void* graphics);
void* getControlWindow(void* control);
void* pluginPictureGraphicsGetter(void* picture);
void* newPicture(int32_t width, int32_t height);  // always depth 32
void* QUORGetWindowHandle(void* window);
bool QUORGetControlFocus(void* control);
void QUORSetControlFocus(void* control);

}  // namespace treehost
