#pragma once

// The whole life of the process: settings, command line, then the windows.
// Returns the exit status.
int RunKestrix(int argc, char** argv);
