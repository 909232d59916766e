#include "app/user_edits.h"
#include "app/text_area.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace {

enum class Editing {
    user,     // a change is the user's: recorded
    program,  // the program's: not recorded, the copy follows it
    known,    // the program's, and the copy already follows it
};

QPointer<QPlainTextEdit> area;
// The text as text_between gives it, before the change contentsChange
// reports: the text an edit removed is gone from the document by then.
QString copy;
Editing editing = Editing::user;

struct ScopedEditing {
    Editing before = editing;
    explicit ScopedEditing(Editing now) { editing = now; }
    ~ScopedEditing() { editing = before; }
};

// One step of the history: at `place`, `removed` was replaced by `inserted`.
// The place is a cursor in the document: lines the program inserts before
// it move it along.
struct Edit {
    QTextCursor place;
    QString removed, inserted;
};

std::vector<Edit> steps;
std::size_t done = 0;  // steps[0, done) are done, the rest undone
// Steps dropped while the document reports a change. Their cursors go only
// once it is over: a document that is being cleared puts back the cursors
// it had, destroyed ones included.
std::vector<Edit> dropped;

void drop(std::vector<Edit>::iterator from)
{
    if (from == steps.end())
        return;
    const bool first = dropped.empty();
    dropped.insert(dropped.end(), std::make_move_iterator(from), std::make_move_iterator(steps.end()));
    steps.erase(from, steps.end());
    if (first && area)
        QMetaObject::invokeMethod(area, [] { dropped.clear(); }, Qt::QueuedConnection);
}

// Replaces `length` characters at `place` with `with`, as an edit of the
// program's own, and puts the user's cursor after it.
void replace(QTextCursor &place, int length, const QString &with)
{
    const int at = place.position();
    QTextCursor cursor(place);
    cursor.setPosition(at);
    cursor.setPosition(at + length, QTextCursor::KeepAnchor);
    edit_unrecorded([&] {
        cursor.beginEditBlock();
        if (with.isEmpty())
            cursor.removeSelectedText();
        else
            insert_keeping_cr(cursor, with);
        cursor.endEditBlock();
    });
    place.setPosition(at);  // an insertion at the place moved it along
    if (area) {
        QTextCursor shown(area->document());
        shown.setPosition(at + int(with.size()));
        area->setTextCursor(shown);
        area->ensureCursorVisible();
    }
}

// A word typed is one step, with the spaces after it; so is a run of
// Backspace or of Delete.
bool merged(Edit &last, const Edit &next)
{
    const int at = last.place.position(), next_at = next.place.position();
    if (last.removed.isEmpty() && next.removed.isEmpty() && next.inserted.size() == 1 && !last.inserted.isEmpty() &&
        next_at == at + last.inserted.size()) {
        const QChar typed = next.inserted.front(), before = last.inserted.back();
        if (typed == u'\n' || before == u'\n' || (before.isSpace() && !typed.isSpace()))
            return false;
        last.inserted += typed;
        return true;
    }
    if (last.inserted.isEmpty() && next.inserted.isEmpty() && next.removed.size() == 1 && !last.removed.isEmpty()) {
        if (next_at == at) {  // Delete
            last.removed += next.removed;
            return true;
        }
        if (next_at + 1 == at) {  // Backspace
            last.removed.prepend(next.removed);
            last.place.setPosition(next_at);
            return true;
        }
    }
    return false;
}

void record(Edit edit)
{
    drop(steps.begin() + std::ptrdiff_t(done));  // what was undone cannot be redone after a new edit
    if (!steps.empty() && merged(steps.back(), edit))
        return;
    steps.push_back(std::move(edit));
    done = steps.size();
}

void forget()
{
    drop(steps.begin());
    done = 0;
}

void resynchronise()
{
    copy = area ? whole_text(area->document()) : QString();
    forget();
}

void changed(int position, int removed, int added)
{
    if (!area || editing == Editing::known)
        return;
    QTextDocument *document = area->document();
    const int length = document->characterCount() - 1;
    // A change that reaches the end counts the document's closing paragraph
    // separator, which is no character of the text.
    added = std::min(added, length - position);
    removed = std::min(removed, int(copy.size()) - position);
    if (position < 0 || added < 0 || removed < 0 || copy.size() - removed + added != length) {
        resynchronise();
        return;
    }
    const QString before = copy.mid(position, removed);
    const QString after = text_between(document, position, position + added);
    copy.replace(position, removed, after);
    // A format or an input method's preedit redraws text without changing it.
    if (editing == Editing::user && before != after) {
        QTextCursor place(document);
        place.setPosition(position);
        record({place, before, after});
    }
}

} // namespace

void user_edits_attach(QPlainTextEdit *text_area)
{
    area = text_area;
    QTextDocument *document = text_area->document();
    document->setUndoRedoEnabled(false);
    QObject::connect(document, &QTextDocument::contentsChange, text_area, changed);
    resynchronise();
}

void edit_unrecorded(const std::function<void()> &edit)
{
    ScopedEditing program(Editing::program);
    edit();
}

void insert_unrecorded(QTextCursor &at, const QString &text)
{
    ScopedEditing known(Editing::known);
    // Lines mostly come at the end, where append grows the copy in place
    // and insert would move it to a new allocation whenever it fills.
    if (at.position() == copy.size())
        copy.append(text);
    else
        copy.insert(at.position(), text);
    at.beginEditBlock();
    insert_keeping_cr(at, text);
    at.endEditBlock();
}

void user_edits_forget() { forget(); }

const QString *followed_text(const QTextDocument *document)
{
    return area && area->document() == document ? &copy : nullptr;
}

bool user_undo()
{
    if (done == 0)
        return false;
    Edit &edit = steps[--done];
    replace(edit.place, int(edit.inserted.size()), edit.removed);
    return true;
}

bool user_redo()
{
    if (done == steps.size())
        return false;
    Edit &edit = steps[done++];
    replace(edit.place, int(edit.removed.size()), edit.inserted);
    return true;
}

bool user_undo_available() { return done > 0; }
