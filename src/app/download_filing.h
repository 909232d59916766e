#pragma once
// A download that ends files itself: its receipt (download_receipt.h) goes to
// the status line's tooltip, to standard error and to the log beside the
// kept downloads (receipt_log.h); what it brought against the previous
// download of the same instrument (what_is_new.h) follows the status line's
// count and marks the changed records; with Save at the end (settings.h) it
// is saved in the last folder and format, under the template's name or the
// kept download's, never over a file. An instrument that answers a Read
// becomes known. GUI thread only.

// Listens to the download from now on; after download_build.
void download_filing_start();
