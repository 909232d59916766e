#pragma once
// The program's one window: start-up, the text area and the Read, Copy and
// Clear commands. Other modules reach the window only through these calls.
#include <QString>

class QWidget;

// Builds the window, starts the receive loop and runs the event loop until
// the window is closed. Returns the process exit status.
int app_main(int argc, char **argv);

// Appends text after the last character of the text area, adding no line
// end; dropped once the window is gone. GUI thread only.
void text_append(const QString &text);

// The whole text of the text area, every character as it stands (carriage
// returns included). GUI thread only.
QString text_whole();

// The main window, as the owner of dialogs; nullptr when there is none.
QWidget *main_window();

// Replaces the check whether the system made a window (nullptr: the real
// one), for tests of a window that never comes.
void main_window_use_creation_check(bool (*check)(QWidget *));

// Start-up without the event loop, and the matching teardown: app_main runs
// them around QApplication::exec(); tests run them inside their own.
void main_window_build();
void main_window_destroy();

// The window's commands, as the buttons and the popup menu run them.
void read_data();
void text_copy();
void text_clear();
void on_closing();
// The popup menu's Settings: the dialog over the window.
void settings_open();
