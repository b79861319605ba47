// The QVScript600 plug-in in the stand-in host, as the script benchmarks
// drive it: one script object, its source, its methods, and the moment of
// its first Print.
#pragma once

#include <chrono>
#include <string>

#include "standin/host/Host.h"

class ScriptBenchHost {
 public:
  using Clock = std::chrono::steady_clock;

  ScriptBenchHost();  // exits with a message when the plug-in cannot load
  ~ScriptBenchHost();

  void SetSource(const std::string& text);
  void Call(const char* method);  // "Run()", "Precompile()"
  bool Failed();                  // the last call ended in the error state

  // When the first Print since ForgetPrints came, if one did.
  void ForgetPrints();
  bool Printed() const;
  Clock::time_point FirstPrint() const;

 private:
  standin::Host mHost;
  void* mScript = nullptr;
};

// Seconds between two moments.
double SecondsBetween(ScriptBenchHost::Clock::time_point from, ScriptBenchHost::Clock::time_point to);
