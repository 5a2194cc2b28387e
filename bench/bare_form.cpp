// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor of the window's start-up (bench_gui_startup.sh): the program's own
// main form, resources/MainForm.ui, with its two custom widgets turned into
// the stock classes they extend (bench/CMakeLists.txt makes that copy),
// shown by a bare QApplication. The same compiler, flags and Qt as the
// program; none of its own code.

#include "ui_MainFormStock.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication Application(argc, argv);
    QMainWindow Window;
    Ui::TFormMain Form;
    Form.setupUi(&Window);
    Window.show();
    return Application.exec();
}
