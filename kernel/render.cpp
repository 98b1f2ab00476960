// Vectors are not drawn yet.
#include "kernel/vector_kernel.h"

namespace kernel {

int32_t vkRenderSetup(VectorHandle*, int32_t) { return 0; }
int32_t vkRender(VectorHandle*, int32_t, int32_t) { return 0; }

}  // namespace kernel
