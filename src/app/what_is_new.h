#pragma once
// A download against the previous one kept from the same instrument: which
// of its records are new, the same as then, or changed (the same number with
// other values, as Save reads them: 12.340 and 12.34 are the same height),
// and the words for the status line and for a changed line's mark.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <vector>

struct changed_record {
    int line;       // in the current text, counted from 0, the title line being 0
    QString before; // the previous download's line with that number
};

struct download_news {
    qsizetype added = 0, same = 0, changed = 0;
    std::vector<changed_record> changed_lines;  // in order
};

// Records by Save's rules (sheet_rows.h), the title lines left out. A number
// the previous download had twice counts as its first line's values, as the
// checks take the first one as the number's.
download_news what_is_new(QStringView previous_text, QStringView current_text);

// After the count of lines received: " — 200 new since 02/01/2026 14:02",
// with the changed ones when there are any, " — nothing new since ..." when
// none is new or changed. `since` is the previous download's time, in
// `locale`'s short form.
QString news_status(const download_news &news, const QDateTime &since, const QLocale &locale);

// A changed line's reason for its mark: what the line was at `since`.
QString changed_reason(const changed_record &changed, const QDateTime &since, const QLocale &locale);
