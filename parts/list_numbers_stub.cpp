#include "parts/list_numbers_stub.h"

namespace kw {

void EmitListNumber(CImport& /*import*/) {}

}  // namespace kw
