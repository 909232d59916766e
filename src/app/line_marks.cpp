#include "app/line_marks.h"
#include "app/text_area.h"
#include "app/text_model.h"
#include "export/line_checks.h"
#include "export/save_failure.h"

#include <QCoreApplication>
#include <QHash>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QTextBlockUserData>
#include <QTextDocument>

#include <cmath>
#include <vector>

namespace {

struct line_mark;

// The records that share a number, the earliest of them unflagged. Its
// members are the marks that say they are (line_mark::grouped): the table
// holds a few words per number, as small as a full memory's needs to be.
struct number_group {
    line_mark *first = nullptr;  // nullptr while the first has just gone
    qsizetype members = 0;
};

// Record numbers mostly count up. Hashed as themselves, the numbers of a
// download fill the table's places in order, where a mixing hash would
// scatter a full memory's 65,535 numbers beyond the processor's caches.
struct record_number {
    double value;
    bool operator==(record_number other) const { return value == other.value; }
};

size_t qHash(record_number number, size_t salt)
{
    return std::abs(number.value) < 1e18 ? size_t(qint64(number.value)) ^ salt : ::qHash(number.value, salt);
}

QPointer<QPlainTextEdit> area;
QMetaObject::Connection following;  // an area the text model does not show
QHash<record_number, number_group> groups;
std::vector<double> firstless;   // groups whose first went with its block
qsizetype flagged = 0;
unsigned generation = 0;         // marks of an earlier area leave the count alone
// Each re-check walks its lines in order: a mark checked in the walk under
// way is earlier than the line at hand, whose number then repeats it.
unsigned walk = 0;
int walk_start = 0;              // position of the walk's first line
void (*listener)() = nullptr;

// The document deletes a block's user data with the block: the mark then
// leaves its number's group. It runs inside the document's edit, so the group
// finds its new first only once the edit is over.
struct line_mark : QTextBlockUserData {
    QTextBlock block;
    line_check check;
    bool repeated = false;
    QString changed;  // the reason of a record that differs from the previous download's
    bool grouped = false;  // a member of the group of its number
    unsigned made_in = generation;
    unsigned checked_in = 0;  // the walk that checked it last

    bool is_flagged() const { return check.faults || repeated || !changed.isEmpty(); }
    ~line_mark() override;
};

void set_repeated(line_mark *mark, bool repeated)
{
    if (mark->repeated == repeated)
        return;
    const bool was = mark->is_flagged();
    mark->repeated = repeated;
    flagged += qsizetype(mark->is_flagged()) - qsizetype(was);
}

void leave_group(line_mark *mark)
{
    const auto group = mark->grouped ? groups.find({*mark->check.number}) : groups.end();
    if (group == groups.end())
        return;
    mark->grouped = false;
    set_repeated(mark, false);
    if (--group->members == 0) {
        groups.erase(group);
        return;
    }
    if (group->first == mark) {
        group->first = nullptr;
        firstless.push_back(*mark->check.number);
    }
}

line_mark::~line_mark()
{
    if (made_in != generation)
        return;
    if (is_flagged())
        --flagged;
    repeated = false;
    if (check.number)
        leave_group(this);
}

bool member_of(double number, const line_mark *mark)
{
    return mark && mark->made_in == generation && mark->grouped && *mark->check.number == number;
}

// The earliest member becomes the group's first (the others were repeats
// already). No member comes before `from`: the first that went was there or
// later. Walking the lines costs less than asking every member for its line
// number when a number repeats thousands of times.
void find_first(number_group &group, double number, QTextBlock from)
{
    line_mark *first = nullptr;
    for (QTextBlock block = from; block.isValid() && !first; block = block.next()) {
        auto *mark = static_cast<line_mark *>(block.userData());
        if (member_of(number, mark))
            first = mark;
    }
    group.first = first;
    if (first)
        set_repeated(first, false);
}

void settle_firstless(const QTextBlock &from)
{
    for (double number : firstless) {
        const auto group = groups.find({number});
        if (group != groups.end() && !group->first)
            find_first(*group, number, from);
    }
    firstless.clear();
}

// Whether `mark`, in the walk at its line, comes before the walk's line.
bool before_walk_line(const line_mark *mark)
{
    return mark->checked_in == walk || mark->block.position() < walk_start;
}

void join_group(line_mark *mark)
{
    number_group &group = groups[{*mark->check.number}];
    ++group.members;
    mark->grouped = true;
    if (!group.first) {
        group.first = mark;
        return;
    }
    if (!before_walk_line(group.first)) {
        set_repeated(group.first, true);
        group.first = mark;
        return;
    }
    set_repeated(mark, true);
}

void check_block(const QTextBlock &block, QStringView text, bool title_line)
{
    auto *mark = static_cast<line_mark *>(block.userData());
    const line_check check = check_line(text, title_line);
    if (!mark || mark->made_in != generation) {
        if (!mark && !check.faults && !check.number)
            return;  // a blank line: nothing to keep
        mark = new line_mark;
        QTextBlock(block).setUserData(mark);  // deletes a mark of an earlier area
    }
    mark->block = block;
    mark->checked_in = walk;
    const std::optional<double> old_number = mark->check.number;
    if (old_number != check.number && old_number) {
        leave_group(mark);
        settle_firstless(block);
    }
    const bool was = mark->is_flagged();
    if (old_number != check.number)
        mark->changed.clear();
    mark->check = check;
    flagged += qsizetype(mark->is_flagged()) - qsizetype(was);
    if (check.number && old_number != check.number)
        join_group(mark);
}

void recheck(int position, int added)
{
    if (!area)
        return;
    QTextDocument *document = area->document();
    const QTextBlock first = document->findBlock(position);
    settle_firstless(first);
    ++walk;
    walk_start = first.position();
    // Qt may count the document's last line break among the added characters.
    const int end = std::min(position + added, document->characterCount() - 1);
    const QTextBlock last = document->findBlock(end);
    // The model's text gives each line without a search of the document; the
    // lines of an area it does not show are read one by one.
    const QString *text = text_model_shows(document) ? &text_model_text() : nullptr;
    qsizetype at = walk_start;
    const QTextBlock top = document->firstBlock();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const qsizetype length = block.length() - 1;
        QString own;
        if (!text)
            own = block_text(block);
        check_block(block, text ? QStringView(*text).sliced(at, length) : QStringView(own), block == top);
        at += length + 1;
        if (block == last)
            break;
    }
    settle_firstless(first);
    if (listener)
        listener();
}

line_mark *mark_of(const QTextBlock &block)
{
    auto *mark = block.isValid() ? static_cast<line_mark *>(block.userData()) : nullptr;
    return mark && mark->made_in == generation ? mark : nullptr;
}

} // namespace

void marks_attach(QPlainTextEdit *text_area)
{
    QObject::disconnect(following);
    ++generation;
    groups.clear();
    // Room for a full instrument memory's numbers from the start: growing the
    // table while a download comes would move every number a dozen times.
    groups.reserve(65536);
    firstless.clear();
    flagged = 0;
    area = text_area;
    // The model tells its changes once they are whole, its own line feeds
    // kept at the end of the received text included.
    if (text_model_shows(area->document())) {
        text_model_use_change_listener([](int position, int, int added) { recheck(position, added); });
    } else {
        text_model_use_change_listener(nullptr);
        following = QObject::connect(area->document(), &QTextDocument::contentsChange, area,
                                     [](int position, int, int added) { recheck(position, added); });
    }
    recheck(0, area->document()->characterCount());
}

void marks_use_change_listener(void (*change_listener)()) { listener = change_listener; }

void marks_note_changed(int line, const QString &reason)
{
    line_mark *mark = area ? mark_of(area->document()->findBlockByNumber(line)) : nullptr;
    if (!mark || reason.isEmpty())
        return;
    const bool was = mark->is_flagged();
    mark->changed = reason;
    flagged += qsizetype(mark->is_flagged()) - qsizetype(was);
    if (listener)
        listener();
}

bool line_marked(const QTextBlock &block)
{
    const line_mark *mark = mark_of(block);
    return mark && mark->is_flagged();
}

QString line_mark_reasons(const QTextBlock &block)
{
    const line_mark *mark = mark_of(block);
    if (!mark || !mark->is_flagged())
        return {};
    line_check shown = mark->check;
    int first_line = -1;
    if (mark->repeated) {
        shown.faults |= repeated_number;
        const line_mark *first = groups.value({*mark->check.number}).first;
        first_line = first ? first->block.blockNumber() : -1;
    }
    const QString faults = shown.faults ? fault_reasons(shown, first_line) : QString();
    return faults.isEmpty() || mark->changed.isEmpty() ? faults + mark->changed : faults + u'\n' + mark->changed;
}

qsizetype marked_lines() { return flagged; }

QString first_marked_lines(int at_most)
{
    QStringList listed;
    if (!area)
        return {};
    for (QTextBlock block = area->document()->firstBlock(); block.isValid() && listed.size() < at_most;
         block = block.next()) {
        if (line_marked(block))
            listed << QCoreApplication::translate("Checks", "Line %1: %2")
                          .arg(count(block.blockNumber() + 1), line_mark_reasons(block).replace(u'\n', QStringLiteral("; ")));
    }
    return listed.join(u'\n');
}

QTextBlock next_marked(const QTextBlock &from, bool forward)
{
    if (!area || flagged == 0)
        return {};
    const QTextDocument *document = area->document();
    QTextBlock block = from;
    // At most once round the text, ending on `from` itself when it is the only one.
    for (int steps = document->blockCount(); steps > 0; --steps) {
        block = forward ? block.next() : block.previous();
        if (!block.isValid())
            block = forward ? document->firstBlock() : document->lastBlock();
        if (line_marked(block))
            return block;
    }
    return {};
}
