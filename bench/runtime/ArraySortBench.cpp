// The run-time array Sort, through the table slot that compiled code
// calls, against std::sort on the same data in one run: 1 000 000 random
// Int32 values, and 200 000 random Strings compared as the run time
// compares them (case-blind).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/QUORstring.h"
#include "runtime/ArrayElementKinds.h"
#include "runtime/RuntimeArrays.h"

namespace {

constexpr int kRuns = 7;

template <class Prepare, class Sort>
double Seconds(Prepare prepare, Sort sort) {
  prepare();
  auto start = std::chrono::steady_clock::now();
  sort();
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

using SortSlot = void (*)(ArrayRecord*);

// The array's elements are reset from the original before each run.
template <class T, class Less>
void Report(const char* what, int32_t kind, const std::vector<T>& original, Less less) {
  ArrayRecord* array = CreateArray(1, kind, static_cast<int32_t>(original.size()) - 1);
  auto* elements = static_cast<T*>(array->buffer);
  auto sort = reinterpret_cast<SortSlot>(array->functions->sort);
  std::vector<T> copy;
  // Best of several runs of each; the runs alternate, so that a busy
  // machine slows both alike.
  double ours = 1e30, theirs = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    ours = std::min(ours, Seconds([&] { std::memcpy(elements, original.data(),
                                                    original.size() * sizeof(T)); },
                                  [&] { sort(array); }));
    theirs = std::min(theirs, Seconds([&] { copy = original; },
                                      [&] { std::sort(copy.begin(), copy.end(), less); }));
  }
  if (!std::is_sorted(elements, elements + original.size(), less))
    std::printf("%s: not sorted\n", what);
  std::printf("%-28s Sort %8.2f ms   std::sort %8.2f ms   ratio %.2f\n", what, ours * 1e3,
              theirs * 1e3, ours / theirs);
  // The array does not own the strings: its copies hold no references.
  std::memset(elements, 0, original.size() * sizeof(T));
  RuntimeUnlockArray(reinterpret_cast<ArrayHeader*>(array));
}

}  // namespace

int main() {
  std::mt19937 random(20261226);
  std::vector<int32_t> ints(1000000);
  for (int32_t& v : ints) v = static_cast<int32_t>(random());
  Report("1 000 000 random Int32", kArrayInt32, ints, std::less<int32_t>());

  std::vector<QUORstring> texts;
  std::vector<QUORstringRecord*> records;
  for (int i = 0; i < 200000; ++i) {
    char text[16];
    const int length = 4 + static_cast<int>(random() % 9);
    for (int k = 0; k < length; ++k) {
      const char letter = static_cast<char>('a' + random() % 26);
      text[k] = random() % 2 ? letter : static_cast<char>(letter - 'a' + 'A');
    }
    text[length] = 0;
    texts.emplace_back(text);
    records.push_back(texts.back().Record());
  }
  Report("200 000 random Strings", kArrayString, records,
         [](QUORstringRecord* a, QUORstringRecord* b) { return CompareStringElements(a, b) < 0; });
  return 0;
}
