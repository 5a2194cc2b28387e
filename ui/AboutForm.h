#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFormAbout;
}

// The About window: created once after the main window, shown non-modally.
class TFormAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TFormAbout(QWidget* MainWindow);
    ~TFormAbout() override;

    // Shows the window centred over the main window, or brings it to the front.
    void ShowAbout();

private:
    const std::unique_ptr<Ui::TFormAbout> ui;
};
