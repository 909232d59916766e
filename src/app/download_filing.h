#pragma once
// A download that ends files itself: its receipt (download_receipt.h) goes to
// the status line's tooltip, to standard error and to the log beside the
// kept downloads (receipt_log.h); what it brought against the previous
// download of the same instrument (what_is_new.h) follows the status line's
// count and marks the changed records; with Save at the end (settings.h) it
// is saved in the last folder and format, under the template's name or the
// kept download's, never over a file but its own. Late lines that end it
// again file it again whole: the receipt replaces its first, and Save at the
// end writes over the file it wrote unless someone changed or removed that
// file since. A download whose port was lost after its first byte gets a
// receipt that says it was cut off, and nothing more. An instrument that
// answers a Read becomes known. GUI thread only.

// Listens to the download from now on; after download_build.
void download_filing_start();
