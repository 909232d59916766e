#pragma once
// A download's life, decided in one place: Read opens the port, listens until
// the line is quiet, asks, receives, and the answer ends when the line has
// been quiet for a second (or the port fails). The receive loop tells what
// happened on the line (reception/reception.h) in order, through the text
// feed; Open, Clear and Save tell what they did; the listeners are told of
// every change and read the state through the calls below.
#include "com/com.h"

#include <QString>

#include <cstdint>

class QObject;

enum class DownloadState {
    idle,               // no download: never read, not connected, opened a file, cleared after the end
    waiting_for_quiet,  // the port is open; the command waits for a second without bytes
    asked,              // the command went out; no line of the answer yet
    receiving,          // lines arrive
    ended,              // the line has been quiet for a second after lines came
    lost,               // the port failed while the download ran
};

// What the state becomes on an event; the state table, free of clocks and ports.
enum class DownloadEvent { read_opened, read_failed, sent, line, answer_over, port_failed, opened, cleared };
DownloadState download_next(DownloadState state, DownloadEvent event);

// GUI thread.
DownloadState download_state();
// The command waits or is sent, and lines still come or may come (a command
// unanswered for three seconds is over).
bool download_running();
// Asked for three seconds without a byte: the instrument may be off.
bool download_unanswered();
// The command waits because bytes of an earlier answer came within the
// quiet time before the Read, or since.
bool download_waits_for_earlier_answer();
// Lines from the instrument since the last Read (or Clear).
qsizetype download_lines();
// The text was cleared while lines came: it begins with a record, no title line.
bool download_cleared_midway();
// The last Read could not open the port, and no Clear or Open came since.
bool download_read_failed();
// The last Read's port: its report, for the status line.
const PortReport &download_port();
// Where a download could not be kept, until the next Read; empty when it was.
QString download_not_kept_folder();

// `listener` is called after every change of the state, the count of lines,
// the port's report, the kept file's fate or what a Read, Clear or Open
// decided. While a download runs it is called at least four times a second,
// for its elapsed time, and a new count of lines may wait for the next of
// those calls, so that a flood of lines is not told line by line.
void download_listen(void (*listener)());

// Builds the clock on `owner`; before any other call.
void download_build(QObject *owner);

// Read was pressed: false when within the double-click interval of the
// previous press, which makes it the same Read.
bool download_read_begins();
// Read: opens the instrument's port and asks once the line is quiet. False
// when the port could not be opened (download_port() says why).
bool download_read();
// Open replaced the text: the port closes, nothing more comes.
void download_opened();
// Clear: the text is empty; a running download goes on with its next whole line.
void download_cleared();
// Save wrote `path` (`records` records, `lines_without_row` lines that gave
// no row) while the download ran: should the answer end with no line after
// it, the file was complete after all, and the status line says so in place
// of its warning.
void download_saved_while_running(const QString &path, qsizetype records, qsizetype lines_without_row);
// `count` received lines are now in the text area.
void download_lines_shown(qsizetype count);

// What the receive loop told of the followed connection, other than the
// lines themselves, in the order it happened.
struct ReceptionEvent;
void download_told(const ReceptionEvent &event);
