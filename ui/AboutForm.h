// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

#include <memory>

class QKeyEvent;
class QLabel;

// The translator label's text after creation: a design-time placeholder,
// which begins with "#", shows as "---"; any other text, the empty one
// included, stays as it is.
QString TranslatorLabelText(const QString& DesignText);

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

    // The address that a link label opens; empty for any other control.
    QString LinkTarget(const QLabel* Label) const;
    // Opens the link of a link label, as a click on it does.
    void OpenLink(const QLabel* Label);

protected:
    // Routes the window's events to the handlers below, the way the form
    // description binds them.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormCreate();
    void SizeLabelsToText();
    void FitTranslatedTexts();
    void FormShow();
    void WMAfterShow();
    bool FormKeyPress(QKeyEvent* Event);
    bool FormKeyDown(QKeyEvent* Event);
    void LabelLinkMouseEnter(QLabel* Sender);
    void LabelLinkMouseLeave(QLabel* Sender);
    void Label_EmailClick();
    void Label_WebsiteClick();
    void Panel_HeaderMouseUp(Qt::MouseButton Button);

    // Dark text on the white header, and links that read on the window's
    // background, whatever the palette.
    void ApplyReadableColours();
    void CenterOverMainWindow();
    void CopyVersionLine();

    const std::unique_ptr<Ui::TFormAbout> ui;
    QWidget* const FMainWindow;
    bool FLabelsSized = false;
};
