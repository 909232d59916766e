#pragma once
// The two rules by which Save reads the fields of a record line as numbers.
// Both ignore Unicode white space at both ends of the field, take decimal
// digits of any script (full-width digits come from Chinese input methods)
// and give the nearest double, correctly rounded. Nothing else is read: no
// underscores, no "inf" or "nan", and no value beyond the range of a double.
#include <QStringView>

#include <optional>
#include <string>

// Record numbers: an optional sign and one or more digits, as many as given.
bool whole_number_of(QStringView field, double &value);

// Heights and distances: an optional sign, digits with at most one decimal
// point and at least one digit in all (5, 5., .5, 5.25), then an optional
// exponent: e or E, an optional sign, one or more digits.
bool decimal_of(QStringView field, double &value);

// The same, as optionals. Inline: an optional double returned from a call
// passes through memory in a way that stalls the processor for longer than
// a plain number takes to read.
inline std::optional<double> read_whole_number(QStringView field)
{
    double value;
    return whole_number_of(field, value) ? std::optional<double>(value) : std::nullopt;
}
inline std::optional<double> read_decimal(QStringView field)
{
    double value;
    return decimal_of(field, value) ? std::optional<double>(value) : std::nullopt;
}

// The form in which nearly every field comes, read in the pass that finds
// where the field ends: from `at`, ASCII digits with at most a sign, a point
// and an exponent, as the rule for record numbers (`whole`) or for
// measurements reads them. Returns where the number stops, for the caller to
// see that the field ends there, and then `value` is what the rule gives the
// field; nullptr leaves the field to the rule itself, without saying that it
// refuses it.
const char16_t *read_plain_number(const char16_t *at, const char16_t *end, bool whole, double &value);

// Appends a field that one of the rules read, as typed but in ASCII: without
// the white space at its ends, digits of other scripts as ASCII digits.
void append_number_as_typed(std::string &out, QStringView field);
