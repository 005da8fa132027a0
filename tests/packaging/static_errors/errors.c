/* A C program linked with libveq.a and an object of its own in C++: errors
 * that the C API catches inside the library come back as codes. */
#include <stdio.h>
#include <veq/veq.h>

int own_part(void); /* own.cc */

int main(void) {
  veq_program* program = NULL;
  char* text = NULL;
  size_t length = 0;
  int code;
  if (own_part() != 0) return 1;
  if (veq_open(NULL, &program) != VEQ_OK) return 1;
  code = veq_read_top_entry(program, "C:\\Missing", 10, &text, &length);
  printf("code %d: %s\n", code, veq_error_message(NULL));
  veq_close(program);
  return code == VEQ_FILE_ERROR ? 0 : 1;
}
