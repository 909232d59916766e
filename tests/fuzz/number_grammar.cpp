/*
 * Decides by regular expression whether a field is a number, then works out its value. Both entry
 * points pass their pattern to value_of, which captures the number without its white space,
 * rewrites its digits in ASCII and hands them to strtod_l; a refused field gives nullopt.
 */
#include "number_grammar.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

// Unicode's White_Space property, as PropList.txt lists it.
const QString space = QStringLiteral("[\\x{9}-\\x{D}\\x{20}\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}"
                                     "\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}]*");

// Needs space to be defined above it: objects in one file are initialised from top to bottom.
const QRegularExpression whole_form(
    QRegularExpression::anchoredPattern(space + QStringLiteral("([+-]?\\p{Nd}+)") + space));
const QRegularExpression decimal_form(QRegularExpression::anchoredPattern(
    space + QStringLiteral("([+-]?(?:\\p{Nd}+\\.?\\p{Nd}*|\\.\\p{Nd}+)(?:[eE][+-]?\\p{Nd}+)?)") + space));

// A lone surrogate is neither a digit nor white space; the regular
// expression engine would refuse the whole subject.
bool well_formed(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            return false;
    }
    return true;
}

std::optional<double> value_of(const QRegularExpression &form, const QString &field)
{
    if (!well_formed(field))
        return std::nullopt;
    const QRegularExpressionMatch match = form.match(field);
    if (!match.hasMatch())
        return std::nullopt;
    std::string ascii;
    // toUcs4 joins surrogate pairs, so a digit beyond U+FFFF counts as one; the signs, point and e
    // left over are ASCII and fit a char.
    for (char32_t c : match.captured(1).toUcs4())
        ascii += QChar::category(c) == QChar::Number_DecimalDigit ? char('0' + QChar::digitValue(c)) : char(c);
    // In the C locale the decimal sign is a point, whatever locale the process has set.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const double v = strtod_l(ascii.c_str(), nullptr, c_locale);
    // 1e999 becomes infinity and is refused, while 1e-999 underflows to a finite value and is
    // accepted.
    if (!std::isfinite(v))
        return std::nullopt; // beyond the range of a double
    return v;
}

} // namespace

std::optional<double> reference_whole_number(const QString &field) { return value_of(whole_form, field); }

std::optional<double> reference_decimal(const QString &field) { return value_of(decimal_form, field); }
