#pragma once

#include <QString>

// The full path of the running executable as the system reports it, or an
// empty text when it cannot be read.
QString ReadExecutablePath();
