// The three screens before the denominator prompt: title, theory, information.
#pragma once

#include "console/numeric_rules.h"

#include <cstddef>
#include <string_view>

/// The credit line and the contact line of the title screen, as set when the
/// program is built (code page 737).
extern const std::string_view creditLine;
extern const std::string_view contactLine;

/// Title screen and its pause, theory screen and its pause, information
/// screen; returns with the cursor at column 1 of row 18.
void showOpeningScreens();

void showTitleScreen();
void showTheoryScreen();
void showInformationScreen();

/// The column at which a credit line of `length` characters stands centred on
/// the 80 columns: (80 - length) / 2, halves dropped, in real arithmetic.
Integer creditColumn(std::size_t length);
