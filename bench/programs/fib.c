/*
 * Computes fib(30) by plain double recursion and prints 832040.
 */
#include <stdio.h>
static int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
int main(void) { printf("%d\n", fib(30)); return 0; }
