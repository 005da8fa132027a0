/* A program of the platform in C: it registers in STATUS, counts its runs
 * in a databank, hands an entry to another program through that program's
 * interface file, and unregisters. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <veq/veq.h>

/* A text with its length, as every function of the C API takes it. */
#define TEXT(s) (s), strlen(s)

static int fail(veq_program* program) {
  fprintf(stderr, "example: %s\n", veq_error_message(NULL));
  veq_close(program);
  return 1;
}

int main(void) {
  const char* name = "Example C";
  veq_program* program = NULL;
  char* value = NULL;
  size_t length = 0;
  char text[64];
  int runs;

  if (veq_open(NULL, &program) != VEQ_OK) return fail(NULL);
  if (veq_register_application(program, TEXT(name)) != VEQ_OK) {
    return fail(program);
  }
  if (veq_query(program, TEXT("C:\\ExampleCounter"), TEXT("Example C runs"),
                &value, &length) != VEQ_OK) {
    return fail(program);
  }
  runs = atoi(value) + 1;
  veq_free(value);
  snprintf(text, sizeof text, "%d", runs);
  if (veq_set(program, TEXT("C:\\ExampleCounter"), TEXT("Example C runs"),
              TEXT(text)) != VEQ_OK) {
    return fail(program);
  }
  snprintf(text, sizeof text, "%s ran %d times", name, runs);
  if (veq_write_entry(program, TEXT("C:\\ExampleInbox"), TEXT(text)) !=
      VEQ_OK) {
    return fail(program);
  }
  printf("%s (libveq %s)\n", text, veq_version());
  if (veq_unregister_application(program, TEXT(name)) != VEQ_OK) {
    return fail(program);
  }
  veq_close(program);
  return 0;
}
