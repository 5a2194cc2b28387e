// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/GuiApplication.h"

#include "common/KestrixErrors.h"
#include "common/MessageBox.h"
#include "common/TextUnits.h"

#include <QApplication>
#include <QMessageBox>
#include <QThreadPool>

#include <memory>

namespace {

constexpr int PaintThreadExpiryMs = 100;

// QApplication keeps references to argc and argv for its whole life.
int GArgc = 1;
char GProgramName[] = "kestrix";
char* GArgv[] = {GProgramName, nullptr};

std::unique_ptr<QApplication>& OwnedApplication()
{
    static std::unique_ptr<QApplication> Application;
    return Application;
}

// The presenter that was in place before the window boxes took over.
TMessageBoxHook& EarlierPresenter()
{
    static TMessageBoxHook Presenter;
    return Presenter;
}

QMessageBox::Icon IconOf(TMessageKind Kind)
{
    switch (Kind) {
    case TMessageKind::Warning:
        return QMessageBox::Warning;
    case TMessageKind::Error:
        return QMessageBox::Critical;
    case TMessageKind::Information:
        break;
    }
    return QMessageBox::Information;
}

} // namespace

void ShowWindowBox(TMessageKind Kind, const QString& Caption, const QString& Text)
{
    // The text keeps its lone CRs; the box shows each as a line break, and
    // so gives it to a screen reader, whole, as its label and its value.
    QMessageBox Box(IconOf(Kind), Caption, FoldLineBreaksToLf(Text), QMessageBox::Ok,
                    QApplication::activeWindow());
    Box.setTextFormat(Qt::PlainText);
    Box.exec();
}

void StartGuiApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    OwnedApplication() = std::make_unique<QApplication>(GArgc, GArgv);
    // The program starts no threads; Qt's raster painter splits a tall fill
    // (a group box frame, a scroll bar) over the global pool, whose threads
    // would then idle for 30 s. A short expiry keeps them for one burst of
    // painting, such as a resize, and no longer.
    QThreadPool::globalInstance()->setExpiryTimeout(PaintThreadExpiryMs);
    EarlierPresenter() = SetMessageBoxPresenter(ShowWindowBox);
}

void StopGuiApplication()
{
    if (OwnedApplication()) {
        SetMessageBoxPresenter(std::move(EarlierPresenter()));
        OwnedApplication().reset();
    }
}

void RunGuarded(const std::function<void()>& Handler)
{
    try {
        Handler();
    } catch (const std::exception& Error) {
        ShowApplicationErrorBox(ErrorReportOf(Error).Message);
    }
}
