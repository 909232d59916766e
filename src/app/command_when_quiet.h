#pragma once
// Sends the read-records command on the connection a Read has just opened, at
// once when the line is quiet, or else as soon as an earlier answer has ended:
// a simple instrument finishes one answer before it hears the next command, so
// a command sent into a running answer would have the two follow each other,
// and their lines could not be told apart. An earlier command that has had no
// answer yet counts as an answer about to come, until the instrument would
// have started it (a double click on Read asks once).
#include <cstdint>

class QObject;

// `owner` keeps the wait's timer; the wait ends without sending when another
// connection has replaced `connection` meanwhile.
void command_when_quiet(QObject *owner, std::uint64_t connection);

// A command still waiting is not sent (the port was closed for another text).
void command_wait_cancel();
