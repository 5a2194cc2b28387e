// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/AboutForm.h"

#include "ui/FormResources.h"
#include "ui_AboutForm.h"

#include "KestrixBuildConfig.h"
#include "common/MessageBox.h"
#include "common/MyConfig.h"
#include "common/MyWindowMessages.h"
#include "resources/ResourceStrings.h"
#include "ui/Clipboard.h"
#include "ui/GuiApplication.h"
#include "ui/MyFunctionsGui.h"
#include "versioninfo/MyVersionInfo.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

const QString SReleaseDateFormat = QStringLiteral("yyyy-MM-dd");

QString SupportEmail()
{
    return QStringLiteral(KESTRIX_SUPPORT_EMAIL);
}

QString WebsiteHost()
{
    return QStringLiteral(KESTRIX_WEBSITE_HOST);
}

QString ReleaseDateText()
{
    return GetReleaseDate().toString(SReleaseDateFormat);
}

// Text must keep a contrast of 4.5:1 with its background (WCAG's level for
// body text) under any palette, a dark one included.
constexpr double ReadableContrast = 4.5;

// Relative luminance of an sRGB colour, as WCAG defines it.
double Luminance(const QColor& Colour)
{
    const auto Linear = [](double C) {
        return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
    };
    const QColor Rgb = Colour.toRgb();
    return 0.2126 * Linear(Rgb.redF()) + 0.7152 * Linear(Rgb.greenF()) +
           0.0722 * Linear(Rgb.blueF());
}

double Contrast(const QColor& A, const QColor& B)
{
    const double La = Luminance(A);
    const double Lb = Luminance(B);
    return (std::max(La, Lb) + 0.05) / (std::min(La, Lb) + 0.05);
}

// The first of Candidates that reads on Background; failing all, the first
// one mixed towards white (on a dark background) or black (on a light one)
// until it reads.
QColor ReadableOn(const QColor& Background, std::initializer_list<QColor> Candidates)
{
    for (const QColor& Candidate : Candidates) {
        if (Contrast(Candidate, Background) >= ReadableContrast)
            return Candidate;
    }
    const QColor First = *Candidates.begin();
    const QColor Towards = Luminance(Background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    for (int Step = 1; Step <= 20; ++Step) {
        const double Share = Step / 20.0;
        const QColor Mixed =
            QColor::fromRgbF(float(First.redF() + (Towards.redF() - First.redF()) * Share),
                             float(First.greenF() + (Towards.greenF() - First.greenF()) * Share),
                             float(First.blueF() + (Towards.blueF() - First.blueF()) * Share));
        if (Contrast(Mixed, Background) >= ReadableContrast)
            return Mixed;
    }
    return Towards;
}

// A link label as a link: its text as name, the address it opens as value
// and description, and a press action that opens it as a click does. The
// window is asked at every call, so that a label being destroyed with its
// window answers nothing.
class TLinkLabelAccessible : public QAccessibleWidget
{
public:
    explicit TLinkLabelAccessible(QLabel* Label) : QAccessibleWidget(Label, QAccessible::Link) {}

    QString text(QAccessible::Text Text) const override
    {
        switch (Text) {
        case QAccessible::Name:
            return !Label()->accessibleName().isEmpty() ? Label()->accessibleName()
                                                        : Label()->text();
        case QAccessible::Value:
            return Target();
        case QAccessible::Description:
            return !Label()->accessibleDescription().isEmpty() ? Label()->accessibleDescription()
                                                               : Target();
        default:
            return QAccessibleWidget::text(Text);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State State = QAccessibleWidget::state();
        State.linked = true;
        return State;
    }

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << QAccessibleActionInterface::pressAction();
    }

    void doAction(const QString& Name) override
    {
        if (Name != QAccessibleActionInterface::pressAction()) {
            QAccessibleWidget::doAction(Name);
        } else if (TFormAbout* Form = qobject_cast<TFormAbout*>(Label()->window())) {
            Form->OpenLink(Label());
        }
    }

private:
    QLabel* Label() const { return static_cast<QLabel*>(widget()); }
    QString Target() const
    {
        const TFormAbout* Form = qobject_cast<const TFormAbout*>(Label()->window());
        return Form ? Form->LinkTarget(Label()) : QString();
    }
};

// The link labels of the About window; every other object goes on to Qt's
// own interfaces.
QAccessibleInterface* AboutAccessibleFactory(const QString& ClassName, QObject* Object)
{
    if (ClassName != QLatin1String("QLabel"))
        return nullptr;
    auto* Label = qobject_cast<QLabel*>(Object);
    const TFormAbout* Form = Label ? qobject_cast<const TFormAbout*>(Label->window()) : nullptr;
    return Form && !Form->LinkTarget(Label).isEmpty() ? new TLinkLabelAccessible(Label) : nullptr;
}

// The room a header label keeps from the header's right edge.
constexpr int HeaderRightMargin = 4;

// Label, sized to its text, narrowed until it ends within its parent (less
// the margin): a long version ("65535.65535.65535.65535 Beta") in a font wider
// than Tahoma, where Tahoma is missing, would otherwise be cut at the edge.
// The face is stretched narrower first, then made smaller where it will not
// narrow any further.
void FitWithinParent(QLabel* Label)
{
    const int Room = Label->parentWidget()->width() - HeaderRightMargin - Label->x();
    const int Needed = Label->sizeHint().width();
    if (Needed <= Room || Room <= 0)
        return;
    QFont Font = Label->font();
    const int Stretch = Font.stretch() > 0 ? Font.stretch() : int(QFont::Unstretched);
    Font.setStretch(std::max(int(QFont::UltraCondensed), Stretch * Room / Needed));
    Label->setFont(Font);
    while (Label->sizeHint().width() > Room && Font.pointSizeF() > 5) {
        Font.setPointSizeF(Font.pointSizeF() - 0.5);
        Label->setFont(Font);
    }
    Label->adjustSize();
}

} // namespace

QString TranslatorLabelText(const QString& DesignText)
{
    return DesignText.startsWith(u'#') ? QStringLiteral("---") : DesignText;
}

TFormAbout::TFormAbout(QWidget* MainWindow)
    : QDialog(MainWindow), ui(std::make_unique<Ui::TFormAbout>()), FMainWindow(MainWindow)
{
    LoadFormResources();
    // Before the labels exist: an interface, once made, is kept for the
    // object's life.
    static const bool FactoryInstalled = [] {
        QAccessible::installFactory(AboutAccessibleFactory);
        return true;
    }();
    Q_UNUSED(FactoryInstalled);

    ui->setupUi(this);
    ui->Image->setPixmap(FormPixmap(QStringLiteral(":/kestrix-logo.png")));
    // A dialog frame of fixed size with the window menu and a close button,
    // above every normal window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());

    // The etched rule runs along the bottom edge of the bevel, not its middle.
    ui->Bevel->setFrameRect(QRect(0, ui->Bevel->height() - 2, ui->Bevel->width(), 2));

    // The logo, the labels and the bevel inside the header take the mouse
    // themselves and do nothing with it: a release over them never reaches
    // the header's handler.
    const QList<QWidget*> HeaderChildren{ui->Image, ui->Label_Title, ui->Label_Version,
                                         ui->Label_Date, ui->Bevel};
    for (QWidget* Child : HeaderChildren)
        Child->setAttribute(Qt::WA_NoMousePropagation);

    installEventFilter(this);
    ui->Panel_Header->installEventFilter(this);
    ui->Label_Email->installEventFilter(this);
    ui->Label_Website->installEventFilter(this);

    FormCreate();
    ApplyReadableColours();
}

TFormAbout::~TFormAbout() = default;

void TFormAbout::ApplyReadableColours()
{
    // The header keeps its white panel, so its texts take the palette's
    // window-text colour only where that reads on white (a dark theme's is
    // light): black otherwise.
    const QPalette Window = palette();
    const QColor White(Qt::white);
    QPalette Header = ui->Panel_Header->palette();
    for (const QPalette::ColorGroup Group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        Header.setColor(Group, QPalette::Window, White);
        Header.setColor(Group, QPalette::WindowText,
                        ReadableOn(White, {Window.color(Group, QPalette::WindowText), Qt::black}));
    }
    ui->Panel_Header->setPalette(Header);

    // The links are pure blue where that reads on the window's background,
    // else the palette's own link colour, else a lighter blue.
    for (QLabel* Link : {ui->Label_Email, ui->Label_Website}) {
        QPalette Colours = Link->palette();
        for (const QPalette::ColorGroup Group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            Colours.setColor(Group, QPalette::WindowText,
                             ReadableOn(Window.color(Group, QPalette::Window),
                                        {QColor(0, 0, 255), Window.color(Group, QPalette::Link)}));
        }
        Link->setPalette(Colours);
    }
}

void TFormAbout::ShowAbout()
{
    if (!isVisible())
        CenterOverMainWindow();
    show();
    raise();
    activateWindow();
}

void TFormAbout::CenterOverMainWindow()
{
    if (!FMainWindow)
        return;
    const QRect Main = FMainWindow->frameGeometry();
    // Before its first show the window has no frame yet; the main window's
    // frame is the best guess of the one it will get.
    QSize Own = frameGeometry().size();
    if (Own == size())
        Own += Main.size() - FMainWindow->size();
    QRect Frame(QPoint(0, 0), Own);
    Frame.moveCenter(Main.center());
    move(Frame.topLeft());
}

bool TFormAbout::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == this) {
        switch (int(Event->type())) {
        case QEvent::Show:
            SizeLabelsToText();
            FormShow();
            break;
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
            // A theme switched while the program runs.
            ApplyReadableColours();
            break;
        case QEvent::KeyPress:
            return FormKeyDown(static_cast<QKeyEvent*>(Event)) ||
                   FormKeyPress(static_cast<QKeyEvent*>(Event));
        case WM_AFTERSHOW:
            WMAfterShow();
            return true;
        default:
            break;
        }
        return false;
    }

    if (Watched == ui->Panel_Header) {
        if (Event->type() == QEvent::MouseButtonRelease)
            Panel_HeaderMouseUp(static_cast<QMouseEvent*>(Event)->button());
        return false;
    }

    auto* Link = qobject_cast<QLabel*>(Watched);
    if (Link != ui->Label_Email && Link != ui->Label_Website)
        return false;
    switch (Event->type()) {
    case QEvent::Enter:
        LabelLinkMouseEnter(Link);
        break;
    case QEvent::Leave:
        LabelLinkMouseLeave(Link);
        break;
    case QEvent::MouseButtonRelease: {
        // A click: the left button pressed and released over the label.
        const auto* Mouse = static_cast<QMouseEvent*>(Event);
        if (Mouse->button() != Qt::LeftButton ||
            !Link->rect().contains(Mouse->position().toPoint()))
            break;
        OpenLink(Link);
        return true;
    }
    default:
        break;
    }
    return false;
}

void TFormAbout::FormCreate()
{
    ui->Label_Title->setText(ResourceStrings::SAboutTitle);
    ui->Label_Version->setText(ui->Label_Version->text() + u' ' + GetVersionString());
    ui->Label_Date->setText(ui->Label_Date->text() + u' ' + ReleaseDateText());
    ui->Label_Author->setText(QStringLiteral(KESTRIX_AUTHOR));
    ui->Label_Translator->setText(TranslatorLabelText(ui->Label_Translator->text()));
    ui->Label_Email->setText(SupportEmail());
    ui->Label_Website->setText(WebsiteHost());
}

void TFormAbout::SizeLabelsToText()
{
    // Labels size themselves to their text. Measuring loads the window's
    // fonts, which the start of the program does not need: done once, when
    // the window is first shown, before it is painted.
    if (FLabelsSized)
        return;
    FLabelsSized = true;
    for (QLabel* Label : findChildren<QLabel*>())
        if (Label != ui->Image)
            Label->adjustSize();
    FitTranslatedTexts();
    FitWithinParent(ui->Label_Version);
    MirrorForRightToLeft();
}

void TFormAbout::FitTranslatedTexts()
{
    // The values start where the design puts them, unless a translated name
    // would run into them; the window then grows to the widest text, so that
    // nothing is cut. The English window keeps its design geometry.
    constexpr int ValueLeft = 112;
    constexpr int NameGap = 6;
    constexpr int RightMargin = 16;
    int NamesRight = 0;
    for (const QLabel* Name :
         {ui->Label_Author2, ui->Label_Email2, ui->Label_Website2, ui->Label_Translator2})
        NamesRight = std::max(NamesRight, Name->geometry().right() + 1);
    const int Shift = std::max(0, NamesRight + NameGap - ValueLeft);
    int Right = 0;
    for (QLabel* Value :
         {ui->Label_Author, ui->Label_Email, ui->Label_Website, ui->Label_Translator}) {
        Value->move(Value->x() + Shift, Value->y());
        Right = std::max(Right, Value->geometry().right() + 1);
    }
    // The version fits itself into the header (FitWithinParent).
    for (const QLabel* Header : {ui->Label_Title, ui->Label_Date})
        Right = std::max(Right, Header->geometry().right() + 1);
    const int Width = std::max(width(), Right + RightMargin);
    if (Width != width()) {
        setFixedSize(Width, height());
        ui->Panel_Header->resize(Width, ui->Panel_Header->height());
        ui->Bevel->resize(Width, ui->Bevel->height());
        ui->Bevel->setFrameRect(QRect(0, ui->Bevel->height() - 2, ui->Bevel->width(), 2));
    }
}

void TFormAbout::MirrorForRightToLeft()
{
    // Right to left, the window is mirrored: the logo on the right, the
    // names right of their values.
    if (layoutDirection() == Qt::RightToLeft) {
        for (QWidget* Parent :
             {static_cast<QWidget*>(this), static_cast<QWidget*>(ui->Panel_Header)}) {
            const QRect Area = Parent->rect();
            for (QWidget* Child : Parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (Child != ui->Panel_Header && Child != ui->Bevel)
                    Child->setGeometry(
                        QStyle::visualRect(Qt::RightToLeft, Area, Child->geometry()));
            }
        }
    }
}

void TFormAbout::FormShow()
{
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(WM_AFTERSHOW)));
}

void TFormAbout::WMAfterShow()
{
    // No control keeps the focus: the window itself takes it, also when the
    // window system activates the window only after this message.
    if (QWidget* Focused = focusWidget(); Focused && Focused != this)
        Focused->clearFocus();
    setFocus(Qt::OtherFocusReason);
}

bool TFormAbout::FormKeyPress(QKeyEvent* Event)
{
    const QString Text = Event->text();
    if (Event->key() == Qt::Key_Escape || (Text.size() == 1 && Text.at(0) == QChar(27))) {
        close();
        return true;
    }
    return false;
}

bool TFormAbout::FormKeyDown(QKeyEvent* Event)
{
    // The keyboard's way to the header's right-click: Ctrl+C (or the
    // system's other Copy keys) copies the same line.
    if (Event->matches(QKeySequence::Copy)) {
        CopyVersionLine();
        return true;
    }
    return false;
}

void TFormAbout::LabelLinkMouseEnter(QLabel* Sender)
{
    QFont Font = Sender->font();
    Font.setUnderline(true);
    Sender->setFont(Font);
}

void TFormAbout::LabelLinkMouseLeave(QLabel* Sender)
{
    QFont Font = Sender->font();
    Font.setUnderline(false);
    Sender->setFont(Font);
}

QString TFormAbout::LinkTarget(const QLabel* Label) const
{
    if (Label && Label == ui->Label_Email)
        return QStringLiteral("mailto:") + SupportEmail() + QStringLiteral("?subject=") +
               ResourceStrings::SAboutTitle;
    if (Label && Label == ui->Label_Website)
        return QStringLiteral("http://") + ui->Label_Website->text() + u'/';
    return QString();
}

void TFormAbout::OpenLink(const QLabel* Label)
{
    if (Label == ui->Label_Email)
        Label_EmailClick();
    else if (Label == ui->Label_Website)
        Label_WebsiteClick();
}

void TFormAbout::Label_EmailClick()
{
    OpenDocument(LinkTarget(ui->Label_Email));
}

void TFormAbout::Label_WebsiteClick()
{
    OpenDocument(LinkTarget(ui->Label_Website));
}

void TFormAbout::Panel_HeaderMouseUp(Qt::MouseButton Button)
{
    if (Button == Qt::RightButton)
        CopyVersionLine();
}

void TFormAbout::CopyVersionLine()
{
    const QString Line = GetVersionLine();
    RunGuarded([&Line] { SetClipboardText(Line, false); });
}
