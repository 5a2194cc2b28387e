/*
 * Shows messages as modal Qt windows, creating the QApplication only when it is first needed.
 * EnsureGuiApplication also installs ShowWindowBox as presenter and keeps the previous one;
 * ReleaseGuiApplication undoes both, with the owned pointer telling it whether there is anything
 * to undo.
 */
#include "platform/gui/MessageBox.h"

#include "common/KestrixErrors.h"
#include "resources/ResourceStrings.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>
#include <new>

namespace {

// QApplication keeps references to argc and argv for its whole life.
int gArgc = 1;
char gProgramName[] = "kestrix";
char* gArgv[] = {gProgramName, nullptr};

std::unique_ptr<QApplication>& OwnedApplication()
{
    static std::unique_ptr<QApplication> application;
    return application;
}

// The presenter that was in place before the window boxes took over.
TMessageBoxHook& EarlierPresenter()
{
    static TMessageBoxHook presenter;
    return presenter;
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

void ShowWindowBox(TMessageKind Kind, const QString& Caption, const QString& Text)
{
    // The text keeps its lone CRs; the box shows each as a line break.
    QString shown = Text;
    // Pairs go first: otherwise "a\r\nb" would become "a\n\nb", with an empty line between.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    QMessageBox box(IconOf(Kind), Caption, shown, QMessageBox::Ok, QApplication::activeWindow());
    // Without this Qt guesses the format, and a text that looks like HTML would be rendered as
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void EnsureGuiApplication()
{
    // This also stops a repeated call, which would otherwise save ShowWindowBox itself as the
    // earlier presenter.
    if (QCoreApplication::instance() != nullptr)
        return;
    OwnedApplication() = std::make_unique<QApplication>(gArgc, gArgv);
    EarlierPresenter() = SetMessageBoxPresenter(ShowWindowBox);
}

void ShowGuiMessageBox(TMessageKind Kind, const QString& Caption, const QString& Text)
{
    EnsureGuiApplication();
    ShowWindowBox(Kind, Caption, Text);
}

void ReleaseGuiApplication()
{
    if (OwnedApplication()) {
        // Restored before the reset, so that ShowWindowBox is no longer installed when its
        // QApplication goes.
        SetMessageBoxPresenter(std::move(EarlierPresenter()));
        OwnedApplication().reset();
    }
}

void RunGuarded(const std::function<void()>& Handler)
{
    try {
        Handler();
    } catch (const EKestrixError& error) {
        ShowApplicationErrorBox(error.Message());
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so it must be caught before the general
        // case.
        ShowApplicationErrorBox(ResourceStrings::SOutOfMemory);
    } catch (const std::exception& error) {
        ShowApplicationErrorBox(QString::fromLocal8Bit(error.what()));
    }
}
