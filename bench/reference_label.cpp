// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The reference of the start-up figures: a Qt Widgets program that shows one
// label, built with the same compiler, flags and Qt as the program.

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication Application(argc, argv);
    QLabel Label(QStringLiteral("Kestrix"));
    Label.show();
    return Application.exec();
}
