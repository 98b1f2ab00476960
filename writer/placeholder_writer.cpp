// The writer is not written yet: a save creates nothing.
#include "host/results.h"
#include "writer/writer.h"

int32_t writeMetafile(const VectorHandle*, const char*) { return FLT_ERR_OPEN; }
