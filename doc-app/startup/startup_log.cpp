/*
 * Defines the start-up logging category, with info as its default threshold.
 */
#include "doc-app/startup/startup_log.h"

Q_LOGGING_CATEGORY(lcQuilloApp, "quillotool.app", QtInfoMsg)
