#pragma once

#include <QtCore/QLoggingCategory>

// "quillotool.app": start-up, exit and the open requests of the program.
Q_DECLARE_LOGGING_CATEGORY(lcQuilloApp)
