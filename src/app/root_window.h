#pragma once
// The main window: a plain widget whose close request goes to a handler.
#include <QCloseEvent>
#include <QWidget>

class RootWindow : public QWidget {
public:
    explicit RootWindow(void (*on_close)()) : on_close(on_close) {}

protected:
    void closeEvent(QCloseEvent *event) override
    {
        on_close();
        event->accept();
    }

private:
    void (*on_close)();
};
