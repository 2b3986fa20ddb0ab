#pragma once

// SIGTERM, SIGINT and SIGHUP (a session ending, an installer, Ctrl+C) end the
// event loop like closing the window does, so the exit sequence still runs.
void quitEventLoopOnTerminationSignals();
