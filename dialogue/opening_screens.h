// The three screens before the denominator prompt: title, theory, information.
#pragma once

/// Title screen and its pause, theory screen and its pause, information
/// screen; returns with the cursor at column 1 of row 18.
void showOpeningScreens();

void showTitleScreen();
void showTheoryScreen();
void showInformationScreen();
