/*
 * Builds a million-character string from 1000 chunks of 1000 single-character appends, each
 * allocating and copying anew, and prints its length.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
/* Like the scripts: every append makes a new string of the joined text. */
static char* join(const char* a, size_t la, const char* b, size_t lb) {
  char* out = malloc(la + lb + 1);
  memcpy(out, a, la);
  memcpy(out + la, b, lb);
  /* The lengths exclude the terminator, so it is written here. */
  out[la + lb] = 0;
  return out;
}
int main(void) {
  char* s = calloc(1, 1);
  size_t length = 0;
  for (int line = 0; line < 1000; ++line) {
    char* chunk = calloc(1, 1);
    size_t chunkLength = 0;
    for (int i = 0; i < 1000; ++i) {
      char* next = join(chunk, chunkLength, "x", 1);
      free(chunk);
      chunk = next;
      ++chunkLength;
    }
    char* next = join(s, length, chunk, chunkLength);
    /* Both inputs can go only after join has copied them. */
    free(s);
    free(chunk);
    s = next;
    length += chunkLength;
  }
  printf("%zu\n", strlen(s));
  free(s);
  return 0;
}
