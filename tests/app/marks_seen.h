#pragma once
// The marks as the window shows them, and as a fresh check of the whole text
// finds them, in one form that two lists compare.
#include "app/line_marks.h"
#include "export/line_checks.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>

// The lines the checks of the whole text flag, with their reasons.
inline QStringList expected_reasons(const QString &text)
{
    QStringList reasons;
    for (const flagged_line &f : check_text(text))
        reasons << QString::number(f.line + 1) + ' ' + fault_reasons(f.check, f.first_with_number);
    return reasons;
}

// The lines the window marks, with their reasons.
inline QStringList shown_reasons(QPlainTextEdit *area)
{
    QStringList reasons;
    for (QTextBlock block = area->document()->firstBlock(); block.isValid(); block = block.next())
        if (line_marked(block))
            reasons << QString::number(block.blockNumber() + 1) + ' ' + line_mark_reasons(block);
    return reasons;
}
