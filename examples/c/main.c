/* A program of the platform in C: it registers in STATUS, counts its runs
 * in a databank, hands an entry to another program through that program's
 * interface file, and unregisters. */
#include <stdio.h>
#include <string.h>
#include <veq/veq.h>

/* A text with its length, as every function of the C API takes it. */
#define TEXT(s) (s), strlen(s)

static const char* const kName = "Example C";
static const char* const kKey = "Example C runs";

static int fail(veq_program* program) {
  fprintf(stderr, "example: %s\n", veq_error_message(NULL));
  veq_close(program);
  return 1;
}

/* Adds one to the count, under the databank's lock (veq_update), so that
 * two copies that run at once lose no run; `context` receives the count. */
static veq_code count_run(veq_values* values, void* context) {
  int32_t* runs = context;
  char* value = NULL;
  size_t length = 0;
  char text[16];
  veq_code code = veq_values_query(values, TEXT(kKey), &value, &length);
  if (code != VEQ_OK) return code;
  code = veq_number_after_letters(value, length, runs);
  veq_free(value);
  if (code != VEQ_OK) return code;
  *runs += 1;
  snprintf(text, sizeof text, "%d", (int)*runs);
  return veq_values_set(values, TEXT(kKey), TEXT(text));
}

int main(void) {
  veq_program* program = NULL;
  int32_t runs = 0;
  char text[64];

  if (veq_open(NULL, &program) != VEQ_OK) return fail(NULL);
  if (veq_register_application(program, TEXT(kName)) != VEQ_OK) {
    return fail(program);
  }
  if (veq_update(program, TEXT("C:\\ExampleCounter"), count_run, &runs) !=
      VEQ_OK) {
    return fail(program);
  }
  snprintf(text, sizeof text, "%s ran %d times", kName, (int)runs);
  if (veq_write_entry(program, TEXT("C:\\ExampleInbox"), TEXT(text)) !=
      VEQ_OK) {
    return fail(program);
  }
  printf("%s (libveq %s)\n", text, veq_version());
  if (veq_unregister_application(program, TEXT(kName)) != VEQ_OK) {
    return fail(program);
  }
  veq_close(program);
  return 0;
}
