#pragma once
// Has the system put a file's written bytes on the disk itself, so that a
// power cut cannot take them back. `descriptor` is the C runtime's number of
// the open file (QFile::handle()). False when the system refuses.
bool file_sync(int descriptor);
