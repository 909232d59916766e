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
std::optional<double> read_whole_number(QStringView field);

// Heights and distances: an optional sign, digits with at most one decimal
// point and at least one digit in all (5, 5., .5, 5.25), then an optional
// exponent: e or E, an optional sign, one or more digits.
std::optional<double> read_decimal(QStringView field);

// Appends a field that one of the rules read, as typed but in ASCII: without
// the white space at its ends, digits of other scripts as ASCII digits.
void append_number_as_typed(std::string &out, QStringView field);
