// Must not compile: the settings layer lies below the windows.
#include "ui/MainForm.h"
