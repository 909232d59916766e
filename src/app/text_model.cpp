#include "app/text_model.h"
#include "app/text_area.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// Which side of the end of the received text a piece of a step lies on: lines
// that come are put between the two sides.
enum class Side { received, user };

// At `at`, `removed` was replaced by `inserted`. `at` is an offset in the
// text as it is with this step done and every later step undone, so that
// the user's own steps never move it: only the program's insertions do.
struct Piece {
    int at;
    QString removed, inserted;
    Side side;
};

// One undo step: one piece, or two when the edit spanned the end of the
// received text (the received piece first). Undone as a whole.
struct Step {
    std::vector<Piece> pieces;
};

QPointer<QPlainTextEdit> area;
QString text;
QString settled;  // shares the text's buffer until either changes
int received_end = 0;
bool receiving = false;
std::vector<Step> steps;
std::size_t done = 0;  // steps[0, done) are done, the rest undone
bool program_editing = false;
void (*listener)(int, int, int) = nullptr;

// A long text is shown in slices, the window answering between them: the
// document holds text[0, shown_to) meanwhile, and takes no keys.
constexpr int slice_chars = 2 * 1024 * 1024;
bool sliced = false;
int shown_to = 0;      // while sliced
unsigned showing = 0;  // the slicing under way; a new text ends it
std::function<void(int)> progress;

struct ProgramEdit {
    bool before = program_editing;
    ProgramEdit() { program_editing = true; }
    ~ProgramEdit() { program_editing = before; }
};

void tell(int position, int removed, int added)
{
    if (listener)
        listener(position, removed, added);
}

int length_of(const QString &s) { return int(s.size()); }

// Puts `with` in place of `length` characters at `at`, in the text and in
// the document, as the program's edit.
void replace_in_document(int at, int length, const QString &with)
{
    if (!area)
        return;
    ProgramEdit edit;
    QTextCursor cursor(area->document());
    cursor.setPosition(at);
    cursor.setPosition(at + length, QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    if (with.isEmpty())
        cursor.removeSelectedText();
    else
        insert_keeping_cr(cursor, with);
    cursor.endEditBlock();
}

void replace_shown(int at, int length, const QString &with)
{
    text.replace(at, length, with);
    replace_in_document(at, length, with);
}

enum class Tie {
    received_end,  // lines from the instrument: the received side before, the user's side after
    all_before,    // text after everything: every piece stays before it
};

// Whether an insertion at `point` comes before a piece that spans [start, end).
bool point_before(const Piece &piece, int point, int start, int end, Tie tie)
{
    if (point < start)
        return true;
    if (point > end)
        return false;
    return tie == Tie::received_end && piece.side == Side::user;
}

// Moves every step's places for `added` characters that the program put in
// at `point`. A done step's places are in the text as it was right after
// it: the point is carried back through each later step. An undone step's
// places are in the text as it would be once redone: the point is carried
// forward through each earlier one.
void shift_for_insertion(int point, int added, Tie tie)
{
    int back = point;
    for (std::size_t k = done; k-- > 0;) {
        int delta = 0;
        bool after = false;
        for (Piece &piece : steps[k].pieces) {
            after = after || point_before(piece, back, piece.at, piece.at + length_of(piece.inserted), tie);
            if (after)
                piece.at += added;
            else
                delta += length_of(piece.removed) - length_of(piece.inserted);
        }
        back += delta;
    }
    int forward = point;
    for (std::size_t k = done; k < steps.size(); ++k) {
        int delta = 0;
        bool after = false;
        for (Piece &piece : steps[k].pieces) {
            const int start = piece.at - delta;
            after = after || point_before(piece, forward, start, start + length_of(piece.removed), tie);
            if (after)
                piece.at += added;
            else
                delta += length_of(piece.inserted) - length_of(piece.removed);
        }
        forward += delta;
    }
}

// Where an end of the user's selection goes when `added` characters are put
// in at `at`: a selection keeps the characters it held, and a bare cursor at
// the place follows the inserted text, so that a key typed there lands after it.
int moved(int end, int other_end, int at, int added)
{
    if (end < at)
        return end;
    if (end > at || other_end == end || other_end > at)
        return end + added;
    return end;
}

// Inserts the program's `inserted` at `at` (in the document alone, when the
// text holds it already), the user's selection and view left as they were.
void insert_keeping_view(int at, QStringView inserted, bool document_only = false)
{
    if (!document_only && (length_of(text) == at))
        text.append(inserted);
    else if (!document_only)
        text.insert(at, inserted);
    if (!area)
        return;
    const QTextCursor user = area->textCursor();
    const int anchor = user.anchor(), position = user.position();
    const int top = area->verticalScrollBar()->value(), left = area->horizontalScrollBar()->value();
    replace_in_document(at, 0, inserted.toString());
    const int added = int(inserted.size());
    const int new_anchor = moved(anchor, position, at, added), new_position = moved(position, anchor, at, added);
    if (area->textCursor().anchor() != new_anchor || area->textCursor().position() != new_position) {
        QTextCursor kept = area->textCursor();
        kept.setPosition(new_anchor);
        kept.setPosition(new_position, QTextCursor::KeepAnchor);
        area->setTextCursor(kept);
    }
    area->verticalScrollBar()->setValue(top);
    area->horizontalScrollBar()->setValue(left);
}

void put_cursor(int position)
{
    if (!area)
        return;
    QTextCursor cursor(area->document());
    cursor.setPosition(position);
    area->setTextCursor(cursor);
    area->ensureCursorVisible();
}

// A word typed is one step, with the spaces after it; so is a run of
// Backspace or of Delete.
bool merged(Step &last_step, const Step &next_step)
{
    if (last_step.pieces.size() != 1 || next_step.pieces.size() != 1)
        return false;
    Piece &last = last_step.pieces.front();
    const Piece &next = next_step.pieces.front();
    if (last.side != next.side)
        return false;
    if (last.removed.isEmpty() && next.removed.isEmpty() && next.inserted.size() == 1 && !last.inserted.isEmpty() &&
        next.at == last.at + length_of(last.inserted)) {
        const QChar typed = next.inserted.front(), before = last.inserted.back();
        if (typed == u'\n' || before == u'\n' || (before.isSpace() && !typed.isSpace()))
            return false;
        last.inserted += typed;
        return true;
    }
    if (last.inserted.isEmpty() && next.inserted.isEmpty() && next.removed.size() == 1 && !last.removed.isEmpty()) {
        if (next.at == last.at) {  // Delete
            last.removed += next.removed;
            return true;
        }
        if (next.at + 1 == last.at) {  // Backspace
            last.removed.prepend(next.removed);
            last.at = next.at;
            return true;
        }
    }
    return false;
}

void record(Step step)
{
    steps.erase(steps.begin() + std::ptrdiff_t(done), steps.end());  // no redo after a new edit
    if (!steps.empty() && merged(steps.back(), step))
        return;
    steps.push_back(std::move(step));
    done = steps.size();
}

// The user replaced `removed` at `at` with `inserted` (already in the text
// and the document): the step it makes, and the end of the received text
// moved by it. Returns how far the change reaches now.
int record_user_change(int at, const QString &removed, const QString &inserted)
{
    const int end = at + length_of(removed);
    const bool reached_received_end = at < received_end && end >= received_end;
    Step step;
    // Whole lines at the end of the received text typed over with text of
    // the user's own: that text is after the received text, as if typed there.
    const bool lines_typed_over = receiving && end == received_end && removed.endsWith(u'\n') &&
                                  !inserted.isEmpty() && !inserted.endsWith(u'\n') &&
                                  (at == 0 || text[at - 1] == u'\n');
    if (lines_typed_over) {
        step.pieces.push_back({at, removed, QString(), Side::received});
        step.pieces.push_back({at, QString(), inserted, Side::user});
        received_end = at;
    } else if (end < received_end || (end == received_end && !removed.isEmpty())) {
        step.pieces.push_back({at, removed, inserted, Side::received});
        received_end += length_of(inserted) - length_of(removed);
    } else if (at >= received_end) {
        step.pieces.push_back({at, removed, inserted, Side::user});
    } else {
        const int split = received_end - at;
        step.pieces.push_back({at, removed.left(split), QString(), Side::received});
        step.pieces.push_back({at, removed.mid(split), inserted, Side::user});
        received_end = at;
    }
    int reach = at + length_of(inserted);
    // The edit took the line feed that ended the last record: were the next
    // record to come now, it would be glued to what is left of that line.
    // The line feed stays where the received text ends, before the user's side.
    Piece &received = step.pieces.front();
    const bool took_line_end = reached_received_end && received.removed.endsWith(u'\n') && received_end > 0 &&
                               text[received_end - 1] != u'\n';
    if (receiving && took_line_end) {
        const bool straddled = step.pieces.size() == 2;
        received.removed.chop(1);
        const int kept_at = received_end;
        replace_shown(kept_at, 0, QStringLiteral("\n"));
        ++received_end;
        if (straddled)
            ++step.pieces.back().at;
        // Backspace at the end of a record changes nothing; otherwise the
        // cursor ends after what was typed, as if the line feed had not been taken.
        if (removed == u"\n" && inserted.isEmpty())
            put_cursor(kept_at + 1);
        else
            put_cursor(straddled && !inserted.isEmpty() ? kept_at + 1 + length_of(inserted) : kept_at);
        if (received.removed.isEmpty() && received.inserted.isEmpty())
            step.pieces.erase(step.pieces.begin());
        reach = at + length_of(inserted) + 1;
    }
    if (!step.pieces.empty())
        record(std::move(step));
    return reach;
}

void resynchronise()
{
    const int before = sliced ? shown_to : length_of(text);
    if (sliced && area)
        area->setReadOnly(false);
    sliced = false;
    ++showing;
    text = area ? whole_text(area->document()) : QString();
    received_end = std::min(received_end, length_of(text));
    steps.clear();
    done = 0;
    tell(0, before, length_of(text));
}

void changed(int position, int removed, int added)
{
    if (!area || program_editing)
        return;
    QTextDocument *document = area->document();
    const int length = document->characterCount() - 1;
    // A change that reaches the end counts the document's closing paragraph
    // separator, which is no character of the text.
    // While a long text is shown in slices, the document holds its beginning.
    const int visible = sliced ? shown_to : length_of(text);
    added = std::min(added, length - position);
    removed = std::min(removed, visible - position);
    if (position < 0 || added < 0 || removed < 0 || visible - removed + added != length) {
        resynchronise();
        return;
    }
    const QString before = text.mid(position, removed);
    const QString after = text_between(document, position, position + added);
    // A format or an input method's preedit redraws text without changing
    // it: no step, though the lines it touched are new blocks to the marks.
    if (before == after) {
        tell(position, removed, added);
        return;
    }
    text.replace(position, removed, after);
    if (sliced)
        shown_to += length_of(after) - removed;
    const int reach = record_user_change(position, before, after);
    tell(position, removed, reach - position);
}

bool slicing() { return sliced; }

// The next slice of a long text, ending at a line feed, then the next one
// once the window has handled what waited meanwhile.
void show_slice(unsigned slicing_number)
{
    if (slicing_number != showing || !slicing())
        return;
    int end = std::min(length_of(text), shown_to + slice_chars);
    if (end < length_of(text)) {
        const qsizetype line_end = text.lastIndexOf(u'\n', end - 1);
        if (line_end >= shown_to)
            end = int(line_end) + 1;
    }
    const int from = shown_to;
    insert_keeping_view(from, QStringView(text).sliced(from, end - from), true);
    shown_to = end;
    sliced = shown_to < length_of(text);
    tell(from, 0, end - from);
    const bool done_now = !sliced;
    if (done_now && area)
        area->setReadOnly(false);
    if (progress)
        progress(int(qint64(shown_to) * 100 / std::max(1, length_of(text))));
    if (!done_now && area)
        QTimer::singleShot(0, area, [slicing_number] { show_slice(slicing_number); });
}

// Whatever else changes the text waits for no slice: the rest shows at once.
void finish_slicing()
{
    while (slicing())
        show_slice(showing);
}

// Undoes (or redoes) one piece: `length` characters at its place become `with`.
void apply(const Piece &piece, int length, const QString &with)
{
    replace_shown(piece.at, length, with);
    if (piece.side == Side::received)
        received_end += length_of(with) - length;
    tell(piece.at, length, length_of(with));
}

} // namespace

void text_model_attach(QPlainTextEdit *text_area)
{
    area = text_area;
    QTextDocument *document = text_area->document();
    document->setUndoRedoEnabled(false);
    QObject::connect(document, &QTextDocument::contentsChange, text_area, changed);
    text.clear();
    settled.clear();
    received_end = 0;
    receiving = false;
    steps.clear();
    done = 0;
    ProgramEdit edit;
    text_area->clear();
}

const QString &text_model_text() { return text; }

bool text_model_shows(const QTextDocument *document) { return area && area->document() == document; }

void text_model_use_change_listener(void (*change_listener)(int, int, int)) { listener = change_listener; }

void text_model_reset(const QString &new_text, const std::function<void(int percent)> &shown)
{
    const int before = sliced ? shown_to : length_of(text);
    if (sliced && area)
        area->setReadOnly(false);
    ++showing;
    sliced = false;
    progress = nullptr;
    steps.clear();
    done = 0;
    // A copy of its own: the text is changed in place from here on, and the
    // Windows build showed a status text overwritten once the model's text
    // had shared its buffer with the opened file's.
    text = QString(new_text.constData(), new_text.size());
    settled = text;
    received_end = length_of(text);
    shown_to = 0;
    if (area) {
        ProgramEdit edit;
        area->clear();
    }
    tell(0, before, 0);
    if (length_of(text) <= slice_chars || !area) {
        insert_keeping_view(0, text, true);
        tell(0, 0, length_of(text));
        if (shown)
            shown(100);
        return;
    }
    progress = shown;
    sliced = true;
    area->setReadOnly(true);
    show_slice(showing);
}

void text_model_settle() { settled = text; }

bool text_model_unsettled() { return text != settled; }

void text_model_receive(const QString &lines)
{
    if (lines.isEmpty())
        return;
    finish_slicing();
    const int at = received_end;
    shift_for_insertion(at, length_of(lines), Tie::received_end);
    insert_keeping_view(at, lines);
    received_end += length_of(lines);
    tell(at, 0, length_of(lines));
}

void text_model_append(const QString &appended)
{
    if (appended.isEmpty())
        return;
    finish_slicing();
    const int at = length_of(text);
    shift_for_insertion(at, length_of(appended), Tie::all_before);
    insert_keeping_view(at, appended);
    if (received_end == at)
        received_end += length_of(appended);
    tell(at, 0, length_of(appended));
}

void text_model_set_receiving(bool now) { receiving = now; }

bool text_model_undo()
{
    if (done == 0)
        return false;
    const Step &step = steps[--done];
    for (auto piece = step.pieces.rbegin(); piece != step.pieces.rend(); ++piece)
        apply(*piece, length_of(piece->inserted), piece->removed);
    const Piece &first = step.pieces.front();
    put_cursor(first.at + length_of(first.removed));
    return true;
}

bool text_model_redo()
{
    if (done == steps.size())
        return false;
    const Step &step = steps[done++];
    for (const Piece &piece : step.pieces)
        apply(piece, length_of(piece.removed), piece.inserted);
    const Piece &last = step.pieces.back();
    put_cursor(last.at + length_of(last.inserted));
    return true;
}

bool text_model_undo_available() { return done > 0; }

bool text_model_redo_available() { return done < steps.size(); }

int text_model_received_end() { return received_end; }
