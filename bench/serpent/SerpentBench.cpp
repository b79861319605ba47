// Throughput of Serpent ECB encryption of 1 MiB: this system's cipher
// against the independent library on the same data and key, in one run.
#include <nettle/serpent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "serpent/SerpentState.h"

namespace {

constexpr size_t kDataBytes = 1 << 20;
constexpr int kRounds = 15;

// Best of several runs, in MiB per second.
double Throughput(const std::function<void()>& encryptOnce) {
  double best = 1e30;
  for (int i = 0; i < kRounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    encryptOnce();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return double(kDataBytes) / (1 << 20) / best;
}

}  // namespace

int main() {
  std::mt19937 random(1);
  std::vector<uint8_t> data(kDataBytes), out(kDataBytes);
  for (uint8_t& b : data) b = uint8_t(random());
  uint8_t key[16];
  for (uint8_t& b : key) b = uint8_t(random());

  SerpentState state;
  state.SerpentSetKey(key, sizeof key, 0);
  state.InitCipher(kSerpentModeECB, "");
  double ours = Throughput([&] {
    state.Stream(kSerpentEncryptDirection, data.data(), uint32_t(data.size()), out.data());
  });

  serpent_ctx context;
  serpent_set_key(&context, sizeof key, key);
  double theirs = Throughput([&] {
    serpent_encrypt(&context, data.size(), out.data(), data.data());
  });

  printf("Serpent ECB encryption of 1 MiB\n");
  printf("  this system: %8.1f MiB/s\n", ours);
  printf("  nettle:      %8.1f MiB/s\n", theirs);
  printf("  ratio:       %8.2f\n", ours / theirs);
  return 0;
}
