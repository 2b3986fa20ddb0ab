#pragma once

class QWidget;

// The wait of the in-window modal cards: a local event loop that a 16 ms
// ticker ends at the first tick after `*running` turned false, or as soon as
// `dialog` is destroyed (its parent window went away). False in that case:
// the caller must not touch the dialog again.
bool waitWhileRunning(QWidget* dialog, const bool* running);
