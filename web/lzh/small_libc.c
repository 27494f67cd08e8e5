/* Two C library functions that liblhasa's header reader calls, small
 * enough for the page: they stand in for the C library's, which would bring
 * printf and the time zone code into lzh.wasm. */
#include <stdarg.h>
#include <stdio.h>
#include <time.h>

/* Copies the format with each "%s" replaced by the next argument: the only
 * conversion liblhasa asks of it (path and name joined). */
int sprintf(char *to, const char *format, ...) {
  va_list args;
  char *start = to;
  va_start(args, format);
  for (; *format != '\0'; ++format) {
    if (format[0] == '%' && format[1] == 's') {
      for (const char *s = va_arg(args, const char *); *s != '\0'; ++s) *to++ = *s;
      ++format;
    } else {
      *to++ = *format;
    }
  }
  va_end(args);
  *to = '\0';
  return (int)(to - start);
}

/* The files' times are not used here. */
time_t mktime(struct tm *tm) {
  (void)tm;
  return 0;
}
