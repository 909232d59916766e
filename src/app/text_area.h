#pragma once
// The text area: a plain text editor that keeps carriage returns. Qt's text
// widgets turn every '\r' into a line break, so a carriage return is held as a
// visible stand-in and turned back on every read of the whole text.
#include <QPlainTextEdit>

class QMenu;

// U+21B5, a return arrow: fonts that come with any Qt installation draw it,
// where U+240D (SYMBOL FOR CARRIAGE RETURN) showed as a missing glyph.
inline constexpr QChar CR_STAND_IN = QChar(0x21B5);

// Text as it is to be put into the widget / as read back from its document.
QString to_shown(QString text);
QString from_shown(QString raw);

class TextArea : public QPlainTextEdit {
public:
    TextArea(QMenu *popup, QWidget *parent);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    QMenu *popup;
};

// Appends at the end of `area` in one edit block, leaving the view where it is.
void append_shown(QPlainTextEdit *area, const QString &text);
