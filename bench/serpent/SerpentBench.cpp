// Throughput of Serpent ECB encryption of 1 MiB: the ZNSerpent plug-in's
// Encrypt, called through the stand-in host's method table as a host
// program calls it, against the independent library on the same data and
// key, in one run.
#include <nettle/serpent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include "standin/host/Host.h"

namespace {

constexpr size_t kDataBytes = 1 << 20;
constexpr int kRuns = 25;

double Seconds(const std::function<void()>& encryptOnce) {
  auto start = std::chrono::steady_clock::now();
  encryptOnce();
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

// Best of several runs of each, in MiB per second; the runs alternate, so
// that a busy machine slows both alike.
std::pair<double, double> Throughputs(const std::function<void()>& ours,
                                      const std::function<void()>& theirs) {
  double bestOurs = 1e30, bestTheirs = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    bestOurs = std::min(bestOurs, Seconds(ours));
    bestTheirs = std::min(bestTheirs, Seconds(theirs));
  }
  double mebibytes = double(kDataBytes) / (1 << 20);
  return {mebibytes / bestOurs, mebibytes / bestTheirs};
}

PluginCode Method(standin::Host& host, const char* declaration) {
  const standin::MethodView* method = host.FindMethod("Serpent", declaration);
  if (!method) {
    fprintf(stderr, "Serpent has no method %s\n", declaration);
    exit(1);
  }
  return method->function;
}

}  // namespace

int main() {
  std::mt19937 random(1);
  std::string data(kDataBytes, 0), key(16, 0);
  for (char& b : data) b = char(random());
  for (char& b : key) b = char(random());

  standin::Host host;
  if (!host.LoadPlugin(ZNSERPENT_PLUGIN)) {
    fprintf(stderr, "%s\n", host.LastError().c_str());
    return 1;
  }
  void* serpent = host.NewInstance("Serpent");
  QUORstringRecord* keyString = host.BuildString(key);
  standin::Host::Call(Method(host, "Serpent(key as String,keyType as Integer,mode as Integer)"),
                      serpent, keyString, int32_t(0), int32_t(1));
  QUORstringRecord* dataString = host.BuildString(data);
  PluginCode encrypt = Method(host, "Encrypt(data as String) as String");
  serpent_ctx context;
  serpent_set_key(&context, key.size(), reinterpret_cast<const uint8_t*>(key.data()));
  std::string out(kDataBytes, 0);
  auto [ours, theirs] = Throughputs(
      [&] { host.UnlockString(standin::Host::Call<QUORstringRecord*>(encrypt, serpent, dataString)); },
      [&] {
        serpent_encrypt(&context, data.size(), reinterpret_cast<uint8_t*>(out.data()),
                        reinterpret_cast<const uint8_t*>(data.data()));
      });

  host.UnlockString(dataString);
  host.UnlockString(keyString);
  host.UnlockObject(serpent);
  printf("Serpent ECB encryption of 1 MiB\n");
  printf("  ZNSerpent Encrypt: %8.1f MiB/s\n", ours);
  printf("  nettle:            %8.1f MiB/s\n", theirs);
  printf("  ratio:             %8.2f\n", ours / theirs);
  return 0;
}
