// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KestrixCoreExport.h"

#include <QString>

// Text for the one who started the program from a terminal, written whole
// and flushed. On Linux the standard streams, in UTF-8. A Windows program of
// the GUI subsystem starts without a console: where its standard handle
// leads nowhere (a start from a console window without redirection), it
// attaches to its parent's console (AttachConsole(ATTACH_PARENT_PROCESS))
// and writes there; a handle redirected to a file or a pipe gets the text in
// UTF-8. With nowhere to write, the text is dropped.
KESTRIX_CORE_EXPORT void WriteStandardOutput(const QString& Text);
KESTRIX_CORE_EXPORT void WriteStandardError(const QString& Text);
