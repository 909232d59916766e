/*
 * Gathers the main window's widgets into one struct, so that tests can click and read them without
 * going through the window's own code. The window has to be built before the search; without one,
 * every pointer stays null. The pointers are borrowed and die with the window, so each newly built
 * window needs a new search.
 */
#pragma once
// Builds the real main window (offscreen) over scripted serial ports.
#include "app/main_window.h"
#include "com/com.h"
#include "com/fake_ports.h"  // tests/com

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QWidget>

Q_DECLARE_METATYPE(std::vector<PortListEntry>)

struct Window {
    QWidget *root = nullptr;
    QPlainTextEdit *T = nullptr;
    QScrollBar *S = nullptr;
    QMenu *menu = nullptr;
    QPushButton *button1 = nullptr, *button2 = nullptr, *button4 = nullptr;
    QLabel *status = nullptr;
};

inline Window find_window()
{
    Window w;
    w.root = main_window();
    if (!w.root)
        return w;
    // findChild goes by object name and gives null when there is none, so a renamed widget shows
    // up as a null pointer here.
    w.T = w.root->findChild<QPlainTextEdit *>("T");
    w.S = w.root->findChild<QScrollBar *>("S");
    w.menu = w.root->findChild<QMenu *>("menu");
    w.button1 = w.root->findChild<QPushButton *>("button1");
    w.button2 = w.root->findChild<QPushButton *>("button2");
    w.button4 = w.root->findChild<QPushButton *>("button4");
    w.status = w.root->findChild<QLabel *>("status");
    return w;
}

// The status line's text as the user reads it: a link's markup left out.
inline QString shown_text(const QLabel *label)
{
    return label->textFormat() == Qt::RichText ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                               : label->text();
}
