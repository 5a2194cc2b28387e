// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "generation/PasswordOptions.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormOptions;
}

// The further options: every chosen class at least once, the characters to
// exclude, and when the clipboard is cleared. Modal over the main window,
// made for each opening; OK keeps the values, Cancel drops them.
class TFormOptions : public QDialog
{
    Q_OBJECT

public:
    explicit TFormOptions(QWidget* MainWindow);
    ~TFormOptions() override;

    // Puts the further options of Options into the controls.
    void LoadOptions(const TPasswordOptions& Options);
    // Sets the further options of Options from the controls; the other
    // fields stay as they are.
    void StoreOptions(TPasswordOptions& Options) const;

private:
    // Leaving the seconds' edit: its text becomes the spinner's position,
    // held within the range, and the edit shows that.
    void Edit_ClearClipboardSecondsExit();
    void NormaliseSeconds() const;

    const std::unique_ptr<Ui::TFormOptions> ui;
};
