#pragma once
// Read on plug-in (settings.h): the port watch's news of a plugged-in
// instrument starts a Read by itself, for a known instrument only, and never
// while a download runs or while the text holds edits no file has
// (text_model_unsettled). GUI thread only.

// Listens to the port watch from now on.
void plug_in_read_start();
