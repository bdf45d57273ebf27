/* The public header compiled as C: it must be valid C11 on its own, and its records must
 * have the same layout as the C++ side sees. */
#include "docxfilter.h"

#include <stddef.h>

size_t DocxHeaderCheckCallbacksSize(void) { return sizeof(QxHostWindowCallbacks); }
size_t DocxHeaderCheckSetWindowPosOffset(void) {
  return offsetof(QxHostWindowCallbacks, setWindowPos);
}
size_t DocxHeaderCheckCharSize(void) { return sizeof(QxChar); }
