// The text forms in which numbers reach the screen, the results files and the
// file names.
#pragma once

#include "console/numeric_rules.h"
#include "platform/cp737.h"
#include "platform/source_location.h"

/// The sign position (a space, or "-"), the decimal digits, one space:
/// " 7 ", "-5 ", " 2.5 ", " 6.25E-002 ". A value that is not finite is
/// run-time error 6.
Text printForm(Working value, std::source_location where = std::source_location::current());

/// printForm without its trailing space: " 7", "-5".
Text signedForm(Working value, std::source_location where = std::source_location::current());

/// The value in the four-column field "####": right-aligned, rounded half away
/// from zero; "%" and the printForm text when it does not fit.
Text fieldForm4(Working value, std::source_location where = std::source_location::current());
