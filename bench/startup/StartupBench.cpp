// Start-up latency: the time from Run() to the first Print of a one-line
// script in the QVScript600 plug-in, with the compile in it (a new source)
// and without (after Precompile); the median of many runs.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/script/ScriptBenchHost.h"

namespace {

constexpr int kRuns = 201;
const char* const kScript = "Print \"hello\"\n";

// The median time to the first Print of Run(), preparing each run first.
double MedianToFirstPrint(ScriptBenchHost& host, bool precompiled) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    host.SetSource(i % 2 ? kScript : "Print \"hello\" \n");  // a changed source compiles anew
    if (precompiled) host.Call("Precompile()");
    host.ForgetPrints();
    auto start = ScriptBenchHost::Clock::now();
    host.Call("Run()");
    if (!host.Printed()) {
      fprintf(stderr, "the script printed nothing\n");
      exit(1);
    }
    times.push_back(SecondsBetween(start, host.FirstPrint()));
  }
  std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
  return times[kRuns / 2];
}

}  // namespace

int main() {
  ScriptBenchHost host;
  double cold = MedianToFirstPrint(host, false);
  double warm = MedianToFirstPrint(host, true);
  printf("Run() to first Print, compile included: %.3f ms (target: under 1 ms)\n", cold * 1e3);
  printf("Run() to first Print, after Precompile: %.3f ms\n", warm * 1e3);
  return 0;
}
