#pragma once
// The text area: a plain text editor that keeps carriage returns. Qt's text
// widgets turn every '\r' into a line break, so a carriage return is held as a
// visible stand-in, U+21B5, whose character format marks it. A U+21B5 that the
// user types or pastes carries no mark: it stays a U+21B5 on every way out
// (whole text, copy, cut, drag), and a carriage return stays a carriage return.
#include <QPlainTextEdit>

class QMenu;
class QTextBlock;

// A return arrow: fonts that come with any Qt installation draw it, where
// U+240D (SYMBOL FOR CARRIAGE RETURN) showed as a missing glyph.
inline constexpr QChar CR_STAND_IN = QChar(0x21B5);

class TextArea : public QPlainTextEdit {
public:
    TextArea(QMenu *popup, QWidget *parent);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    QMenu *popup;
};

// The characters between two positions of `document`, as the user put them
// in: a line break as '\n', a stand-in as '\r'.
QString text_between(const QTextDocument *document, int from, int to);

// The characters of one line, as text_between gives them.
QString block_text(const QTextBlock &block);

// Every character of `document`, with no line end of the widget's own.
QString whole_text(const QTextDocument *document);

// Inserts at `cursor` (replacing its selection), each '\r' as a stand-in.
void insert_keeping_cr(QTextCursor &cursor, QStringView text);
