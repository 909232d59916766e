#pragma once
// Names the calling thread as debuggers and process viewers show it.
void name_this_thread(const char *name);
