/*
 * Flushes through POSIX fsync, whose zero return means success.
 */
#include "reception/file_sync.h"

#include <unistd.h>

bool file_sync(int descriptor) { return fsync(descriptor) == 0; }
