#include "AboutMenuDialog.h"
#include "ui_AboutMenuDialog.h"
#include "AboutLog.h"
#include "HostVersion.h"

#include "TipDialogWithButtom.h"

#include <quillon/TargetPath.h>
#include <thessel/ToolApplicationHull.h>

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QUrl>

namespace {
constexpr char kLogoPath[] = ":/LumasetTool/Image/Logo/logo96.png";
constexpr char kStyleSheetPath[] = ":/PluginSkin/Qss/LumasetPlugin/LumasetFun.qss";
constexpr char kHintIconPath[] = ":/LumasetFunc/Public/Image/Public/hint.png";
constexpr char kLicenceFolder[] = "/Open Source Software Licenses";
constexpr char kManualSuffix[] = "PDF";
constexpr int kLogoWidth = 96;
constexpr char kBuildWord[] = "build";
// A zero-width space: where the version label may break its line, invisible where it does not.
constexpr QChar kVersionBreak(0x200B);
} // namespace

AboutMenuDialog::AboutMenuDialog(QWidget *parent)
    : quillui::Widget(parent)
    , ui(new Ui::AboutMenuDialog)
{
    ui->setupUi(this);
    init();
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    installEventFilter(this);
    setObjectName(QStringLiteral("AboutMenuDialog"));
}

AboutMenuDialog::~AboutMenuDialog()
{
    delete ui;
}

void AboutMenuDialog::init()
{
    const QPixmap logo{QLatin1String(kLogoPath)};
    // A missing logo clears the placeholder text and leaves the label empty.
    ui->iconLabel->setPixmap(logo.isNull() ? logo : logo.scaledToWidth(kLogoWidth, Qt::SmoothTransformation));

    connect(ui->userManualBtn, &QPushButton::clicked, this, &AboutMenuDialog::onUserManual);
    connect(ui->openSourceBtn, &QPushButton::clicked, this, &AboutMenuDialog::onOpenSourceSoftwareLicenses);
    connect(ui->checkUpdateBtn, &QPushButton::clicked, this, &AboutMenuDialog::signalCheckUpdate);

    ui->versionLabel->setWordWrap(true);
    // The upgrade wiring parses the version number out of this text: keep "v<dotted number>build".
    setVersion(tr("v%1build").arg(HostVersion::labelVersion()) + QStringLiteral("DZP20211123006"));

    QFile styleSheet{QLatin1String(kStyleSheetPath)};
    if (styleSheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
    else
        qCDebug(lcAbout) << "no style sheet at" << kStyleSheetPath;

    // The manual is reached through F1; the update check through the main window.
    ui->userManualBtn->hide();
    ui->checkUpdateBtn->hide();
}

void AboutMenuDialog::setName(const QString &name)
{
    ui->nameLabel->setText(name);
}

void AboutMenuDialog::setVersion(const QString &version)
{
    // The popup is too narrow for the version and its build tag on one line: the tag may go to a second one.
    QString shown = version;
    const int tag = version.indexOf(QLatin1String(kBuildWord));
    const int tagStart = tag + int(sizeof kBuildWord) - 1;
    if (tag >= 0 && tagStart < version.size())
        shown.insert(tagStart, kVersionBreak);
    ui->versionLabel->setText(shown);
}

QString AboutMenuDialog::version() const
{
    return ui->versionLabel->text().remove(kVersionBreak);
}

QString AboutMenuDialog::programFolder() const
{
    QString folder = quillui::GetTargetPath();
    folder.chop(1); // the trailing '/'; the relative paths bring their own
    return folder;
}

QString AboutMenuDialog::userManualRelativePath(int language, int versionType)
{
    // The Chinese names are kept as Unicode text so that the same files are found on every system.
    if (language == quill::ToolApplicationHull::Chinese) {
        return versionType == 0 ? QStringLiteral("/Standard/Bp/Ch/Lumaset用户手册B.PDF")
                                : QStringLiteral("/Standard/Nu/Ch/Lumaset工具N.PDF");
    }
    return versionType == 0 ? QStringLiteral("/Standard/Bp/En/Lumaset User Manual B.PDF")
                            : QStringLiteral("/Standard/Nu/En/Lumaset User Manual N.PDF");
}

bool AboutMenuDialog::onUserManual()
{
    const quill::ToolApplicationHull *hull = quill::ToolApplicationHull::instance();
    return openUserManual(hull->language(), hull->versionType());
}

bool AboutMenuDialog::openUserManual(int language, int versionType)
{
    const QString filePath = programFolder() + userManualRelativePath(language, versionType);
    // fromLocalFile names the file on every system ("file:///C:/..." on Windows, "file:///opt/..." elsewhere).
    const QUrl url = QUrl::fromLocalFile(filePath);
    // What the host writes for a person looking at its output, unasked; its other lines are a developer's.
    qCInfo(lcAbout).noquote() << "user manual path:" << QDir::toNativeSeparators(filePath);
    qCInfo(lcAbout).noquote() << "user manual url:" << url.toString();

    const QFileInfo manual(filePath);
    // Only an upper-case ".PDF" counts, as the installer writes it.
    if (!manual.exists() || !manual.isFile() || manual.suffix() != QLatin1String(kManualSuffix)) {
        TipDialogWithButtom::showTipDialogOkOnly(QLatin1String(kHintIconPath), tr("No user manual found."),
                                                 parentWidget());
        return false;
    }
    if (!QDesktopServices::openUrl(url)) {
        TipDialogWithButtom::showTipDialogOkOnly(QLatin1String(kHintIconPath), tr("Open User's Manual fail."),
                                                 parentWidget());
        return false;
    }
    return true;
}

bool AboutMenuDialog::onOpenSourceSoftwareLicenses()
{
    const QUrl url = QUrl::fromLocalFile(programFolder() + QLatin1String(kLicenceFolder));
    if (!QDesktopServices::openUrl(url)) {
        TipDialogWithButtom::showTipDialogOkOnly(QLatin1String(kHintIconPath),
                                                 tr("Open Open Source Software Licenses file directory failed."),
                                                 parentWidget());
    }
    return true;
}

bool AboutMenuDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A popup: it goes away as soon as another window becomes active, and is only hidden.
    if (event->type() == QEvent::WindowDeactivate)
        close();
    return quillui::Widget::eventFilter(watched, event);
}
