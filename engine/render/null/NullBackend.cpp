#include "engine/render/null/NullBackend.h"

// Every hook keeps the base class's empty behaviour; the file exists so the
// backend has a translation unit of its own when it grows state to check.
