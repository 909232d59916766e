#include "app/text_area.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>

QString to_shown(QString text) { return text.replace(QChar('\r'), CR_STAND_IN); }

QString from_shown(QString raw)
{
    // toRawText() gives U+2029 for each block break; typed Shift+Enter gives
    // U+2028, which the user also sees as a line break.
    for (QChar &c : raw) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QChar('\n');
        else if (c == CR_STAND_IN)
            c = QChar('\r');
    }
    return raw;
}

TextArea::TextArea(QMenu *popup, QWidget *parent) : QPlainTextEdit(parent), popup(popup) {}

void TextArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        popup->popup(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QPlainTextEdit::mousePressEvent(event);
}

// The popup menu replaces the editor's own context menu.
void TextArea::contextMenuEvent(QContextMenuEvent *event) { event->accept(); }

void TextArea::insertFromMimeData(const QMimeData *source)
{
    if (source->hasText())
        textCursor().insertText(to_shown(source->text()));
}

void append_shown(QPlainTextEdit *area, const QString &text)
{
    QTextCursor end(area->document());
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    end.insertText(to_shown(text));
    end.endEditBlock();
}
