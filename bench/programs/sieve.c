/*
 * Counts the primes up to ten million by sieving.
 */
#include <stdio.h>
#include <stdlib.h>
int main(void) {
  const int limit = 10000000;
  /* The extra byte makes index limit itself valid. */
  char* composite = calloc(limit + 1, 1);
  int count = 0;
  for (int i = 2; i <= limit; ++i) {
    if (composite[i]) continue;
    ++count;
    for (int j = i * 2; j <= limit; j += i) composite[j] = 1;
  }
  printf("%d\n", count);
  free(composite);
  return 0;
}
