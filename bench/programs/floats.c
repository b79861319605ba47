/*
 * Adds up three million double terms and prints the rounded sum.
 */
#include <math.h>
#include <stdio.h>
int main(void) {
  double sum = 0.0;
  for (int i = 1; i <= 3000; ++i)
    for (int j = 1; j <= 1000; ++j) sum = sum + i * 0.5 + j / 3.0;
  printf("%.0f\n", floor(sum + 0.5));
  return 0;
}
