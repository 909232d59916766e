#include "app/text_area.h"
#include "app/text_model.h"
#include "app/line_marks.h"
#include "app/contrast.h"
#include "app/open_text.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolTip>

#include <algorithm>

namespace {

// The mark is an object type of its own rather than any other property:
// text typed next to a character takes over that character's format, but
// Qt leaves the object type out of it. So the mark never spreads to what the
// user types, while undo and redo bring it back with the character itself.
constexpr int carriage_return_object = QTextFormat::UserObject + 0x0D;

// The file a drag brings from a file manager, or empty text.
QString dragged_file(const QMimeData *source)
{
    for (const QUrl &url : source->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

bool is_stand_in(const QTextCharFormat &format) { return format.objectType() == carriage_return_object; }

} // namespace

void insert_keeping_cr(QTextCursor &cursor, QStringView text)
{
    QTextCharFormat plain = cursor.charFormat();
    plain.clearProperty(QTextFormat::ObjectType);
    QTextCharFormat stand_in = plain;
    stand_in.setObjectType(carriage_return_object);
    qsizetype start = 0;
    for (qsizetype cr; (cr = text.indexOf(u'\r', start)) >= 0; start = cr + 1) {
        if (cr > start)
            cursor.insertText(text.sliced(start, cr - start).toString(), plain);
        cursor.insertText(QString(CR_STAND_IN), stand_in);
    }
    if (start < text.size() || text.isEmpty())
        cursor.insertText(text.sliced(start).toString(), plain);
}

QString text_between(const QTextDocument *document, int from, int to)
{
    // One character per position, U+2029 for each line break.
    QString text = document->toRawText().mid(from, to - from);
    if (text.contains(CR_STAND_IN)) {
        for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to;
             block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!is_stand_in(fragment.charFormat()))
                    continue;
                const int end = std::min(fragment.position() + fragment.length(), to);
                for (int at = std::max(fragment.position(), from); at < end; ++at)
                    if (text[at - from] == CR_STAND_IN)
                        text[at - from] = u'\r';
            }
        }
    }
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

QString block_text(const QTextBlock &block)
{
    QString text = block.text();
    if (!text.contains(CR_STAND_IN))
        return text;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!is_stand_in(fragment.charFormat()))
            continue;
        for (int at = fragment.position(); at < fragment.position() + fragment.length(); ++at)
            if (text[at - block.position()] == CR_STAND_IN)
                text[at - block.position()] = u'\r';
    }
    return text;
}

QString whole_text(const QTextDocument *document) { return text_between(document, 0, document->characterCount() - 1); }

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

namespace {

// F8 and Shift+F8 go to the next and the previous marked line.
void go_to_marked(QPlainTextEdit *area, bool forward)
{
    const QTextBlock target = next_marked(area->textCursor().block(), forward);
    if (!target.isValid())
        return;
    QTextCursor cursor = area->textCursor();
    cursor.setPosition(target.position());
    area->setTextCursor(cursor);
    area->ensureCursorVisible();
}

} // namespace

// Ctrl+O is Open. Shift+Enter would insert U+2028, a line break on the screen
// that is no line feed in the text: it breaks the line as Enter does. Undo
// and redo are the user's own history's, the document keeping none.
void TextArea::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        event->accept();
        if (event->matches(QKeySequence::Undo))
            text_model_undo();
        else
            text_model_redo();
        return;
    }
    if (event->matches(QKeySequence::Open)) {
        event->accept();
        open_text(this);
        return;
    }
    if (event->key() == Qt::Key_F8 && (event->modifiers() & ~Qt::KeypadModifier & ~Qt::ShiftModifier) == 0) {
        event->accept();
        go_to_marked(this, !event->modifiers().testFlag(Qt::ShiftModifier));
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers().testFlag(Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Copy, cut, drag and the X11 selection all take their data from here. Plain
// text only: Qt's own HTML of the selection would carry the stand-ins.
QMimeData *TextArea::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *data = new QMimeData;
    data->setText(text_between(document(), cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void TextArea::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText())
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    insert_keeping_cr(cursor, source->text());
    cursor.endEditBlock();
    ensureCursorVisible();
}

bool TextArea::canInsertFromMimeData(const QMimeData *source) const
{
    return !dragged_file(source).isEmpty() || QPlainTextEdit::canInsertFromMimeData(source);
}

// A dropped file is opened, not its name inserted.
void TextArea::dropEvent(QDropEvent *event)
{
    const QString path = dragged_file(event->mimeData());
    if (path.isEmpty()) {
        QPlainTextEdit::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    QDragLeaveEvent leave;  // takes the drop caret away
    QPlainTextEdit::dragLeaveEvent(&leave);
    // After the drop has ended: the drag's source waits for it, and a refusal
    // shows a message box.
    QMetaObject::invokeMethod(this, [this, path] { open_file(this, path); }, Qt::QueuedConnection);
}

// The marks are painted under the text, across the whole width, as no part
// of the document: the text, its formats and its undo history stay as they are.
void TextArea::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        const QColor tint = marks_tint(palette());
        const QPointF offset = contentOffset();
        const int bottom = event->rect().bottom();
        for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
            const QRectF shape = blockBoundingGeometry(block).translated(offset);
            if (shape.top() > bottom)
                break;
            if (line_marked(block))
                painter.fillRect(QRectF(0, shape.top(), viewport()->width(), shape.height()), tint);
        }
    }
    QPlainTextEdit::paintEvent(event);
}

// Hovering a marked line shows why it is marked.
bool TextArea::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QPlainTextEdit::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QTextBlock block = cursorForPosition(help->pos()).block();
    const QRectF shape = blockBoundingGeometry(block).translated(contentOffset());
    const QString reasons = shape.top() <= help->pos().y() && help->pos().y() < shape.bottom()
                                ? line_mark_reasons(block)
                                : QString();
    if (reasons.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), reasons, viewport());
    return true;
}
