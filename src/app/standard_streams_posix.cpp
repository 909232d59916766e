#include "app/standard_streams.h"

// A Linux program has the streams it was started with, terminal or not.
void standard_streams_attach() {}
