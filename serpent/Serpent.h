// The Serpent class that ZNSerpent registers with the host: the instance
// data behind each host object, and the plug-in's registration.
#pragma once

#include "host/QUORstringRecord.h"
#include "serpent/SerpentState.h"

// The plug-in data of one instance, at the offset the host gives.
struct SerpentData {
  SerpentState state;
  // The vector as 32 hex digits at the head of its text; made in CBC only.
  QUORstringRecord* vectorText = nullptr;
};

// Called by QUORPluginMain once the interface version is announced.
void RegisterSerpentPlugin();
