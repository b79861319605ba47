// The QvScript class as QVScript600 registers it with the host, with its two
// exception classes, and the version-gated registration.
#pragma once

#include "host/HostBinding.h"

#include <cstdint>

// An instance's data, found with PluginClassData.
struct QvScriptData {
  int32_t mState;
  QUORstringRecord* mSource;
  int32_t mCurrentLineNumber;
  void* mEngine;
  QUORstringRecord* mEncodingFont;
  void* mContext;
};

static_assert(sizeof(QvScriptData) == 24, "QvScript instance data size");
static_assert(offsetof(QvScriptData, mState) == 0, "State field offset");
static_assert(offsetof(QvScriptData, mSource) == 4, "Source field offset");
static_assert(offsetof(QvScriptData, mCurrentLineNumber) == 8, "CurrentLineNumber offset");
static_assert(offsetof(QvScriptData, mEngine) == 12, "engine offset");
static_assert(offsetof(QvScriptData, mEncodingFont) == 16, "EncodingFont field offset");
static_assert(offsetof(QvScriptData, mContext) == 20, "Context field offset");

// Run states.
constexpr int32_t kStateIdle = 0;
constexpr int32_t kStateRunning = 1;
constexpr int32_t kStateFinished = 2;
constexpr int32_t kStateError = 3;

// Indexes of the events in the class's event table.
enum QvScriptEvent : uint32_t {
  kEventInput = 0,
  kEventPrint = 1,
  kEventCompilerError = 2,
  kEventRuntimeError = 3,
};

extern PluginClassDefinition gQvScriptDefinition;
extern PluginClassDefinition gQvScriptExceptionDefinition;
extern PluginClassDefinition gQvScriptAlreadyRunningExceptionDefinition;

// QVScript600's registration: the three classes, flagged, when the host is
// recent enough and (for the older hosts) not running a built application.
void RegisterScriptClasses();
