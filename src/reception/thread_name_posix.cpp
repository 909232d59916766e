/*
 * Names the thread through pthread_setname_np; Linux allows at most 15 characters.
 */
#include "reception/thread_name.h"

#include <pthread.h>

void name_this_thread(const char *name) { pthread_setname_np(pthread_self(), name); }
