/*
 * Flushes through the C runtime's _commit, where zero means success.
 */
#include "reception/file_sync.h"

#include <io.h>

bool file_sync(int descriptor) { return _commit(descriptor) == 0; }
