#pragma once
// Calls back when the system announces that devices came or went, where it
// does so to a program's windows. Each system has its own file, chosen by CMake.
class QObject;

// `look` runs on the GUI thread, soon after each announcement, while `owner` lives.
void device_change_subscribe(QObject *owner, void (*look)());
