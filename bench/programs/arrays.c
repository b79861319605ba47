/*
 * Sums and sorts a million integers, then finds every third of 2000 names by linear search, and
 * prints the sum, both ends of the sorted array and the total of the indexes found.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
/* Like the scripts: a growing array of strings searched case-blind. */
static int ascending(const void* a, const void* b) {
  int x = *(const int*)a, y = *(const int*)b;
  /* Two comparisons give -1, 0 or 1, where x - y could overflow. */
  return (x > y) - (x < y);
}

int main(void) {
  static int values[1000000];
  for (int i = 0; i < 1000000; ++i) values[i] = (i * 37) % 1000003;
  long long total = 0;
  for (int i = 0; i < 1000000; ++i) total += values[i];
  qsort(values, 1000000, sizeof values[0], ascending);
  char* names[2000];
  for (int i = 0; i < 2000; ++i) {
    names[i] = malloc(16);
    snprintf(names[i], 16, "name%d", i);
  }
  long long found = 0;
  for (int i = 0; i < 2000; i += 3) {
    char needle[16];
    snprintf(needle, sizeof needle, "name%d", i);
    for (int j = 0; j < 2000; ++j) {
      if (strcasecmp(names[j], needle) == 0) {
        found += j;
        /* Stopping at the first match adds j equal to i. */
        break;
      }
    }
  }
  printf("%lld %d %d %lld\n", total, values[0], values[999999], found);
  for (int i = 0; i < 2000; ++i) free(names[i]);
  return 0;
}
