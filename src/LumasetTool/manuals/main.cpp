// Build-time tool: writes one sample user manual as a PDF.
// Usage: host_make_manual <output.pdf> <en|zh> <B|N>

#include <QGuiApplication>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

#include <cstdio>

namespace {

// The wording of one manual. Headings and bodies alternate in the list, so its length must stay
// even: main() takes the entries in pairs and leaves out a heading that has no body.
struct Manual
{
    QString title;
    QString edition;
    QStringList sections; // heading, body, heading, body, ...
};

// The flag changes the edition line alone; the sections read the same in both editions. The
// section numbers are typed into the headings, so adding a section means renumbering by hand.
Manual englishManual(bool standardEdition)
{
    return {QStringLiteral("Lumaset User Manual"),
            standardEdition ? QStringLiteral("Edition B") : QStringLiteral("Edition N"),
            {QStringLiteral("1 Starting the tool"),
             QStringLiteral("Start Corvane from its installation folder. The window shows the Lumaset page, "
                            "where devices of the network are found, selected and configured in batches."),
             QStringLiteral("2 This manual"),
             QStringLiteral("Press F1 at any time to open this manual. The About button of the title bar shows "
                            "the product name, the version and the licences of the open-source software used."),
             QStringLiteral("3 Updates"),
             QStringLiteral("Corvane can look for a newer release. Use Repair Upgrade when the button blinks, "
                            "and Set upgrade time to choose when devices are upgraded."),
             QStringLiteral("4 Exiting"),
             QStringLiteral("Close the window with its close button or Alt+F4 and confirm with OK. Cancel keeps "
                            "the tool open.")}};
}

// The same four heading and body pairs as in englishManual(), in the same order; a change to one
// text usually needs its counterpart here.
Manual chineseManual(bool standardEdition)
{
    return {
        QStringLiteral("Lumaset 用户手册"),
        standardEdition ? QStringLiteral("B 版") : QStringLiteral("N 版"),
        {QStringLiteral("1 启动工具"),
         QStringLiteral("从安装目录启动 Corvane。窗口显示 Lumaset 页面，可在其中查找、选择并批量配置网络中的设备。"),
         QStringLiteral("2 本手册"),
         QStringLiteral("随时按 F1 打开本手册。标题栏的“关于”按钮显示产品名称、版本以及所用开源软件的许可证。"),
         QStringLiteral("3 升级"),
         QStringLiteral(
             "Corvane 可以检查是否有新版本。按钮闪烁时请使用“修复升级”，使用“设置升级时间”选择设备的升级时间。"),
         QStringLiteral("4 退出"),
         QStringLiteral("用关闭按钮或 Alt+F4 关闭窗口，并点击“确定”确认；点击“取消”则继续使用。")}};
}

} // namespace

// Exit codes for the calling build: 0 when the PDF was finished, 1 when it could not be written, 2
// for wrong arguments.
int main(int argc, char **argv)
{
    // Fonts and text drawing need a QGuiApplication, so it is created before the writer and the
    // painter.
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Four entries, because the first one is the program's own path.
    if (args.size() != 4 || (args.at(2) != QLatin1String("en") && args.at(2) != QLatin1String("zh"))) {
        std::fprintf(stderr, "usage: host_make_manual <output.pdf> <en|zh> <B|N>\n");
        return 2;
    }
    const bool chinese = args.at(2) == QLatin1String("zh");
    const bool standardEdition = args.at(3) == QLatin1String("B");
    const Manual manual = chinese ? chineseManual(standardEdition) : englishManual(standardEdition);

    QPdfWriter writer(args.at(1));
    // Resolution, page size and margins are set before painting begins, since the painter's
    // viewport follows from them. At 150 dots per inch the gaps below are in pixels: 60 is 0.4
    // inch.
    writer.setResolution(150);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    writer.setTitle(manual.title + QLatin1Char(' ') + manual.edition);
    writer.setCreator(QStringLiteral("Corvane"));

    QPainter painter;
    if (!painter.begin(&writer)) {
        std::fprintf(stderr, "host_make_manual: cannot write %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QString family = chinese ? QStringLiteral("WenQuanYi Micro Hei") : QStringLiteral("DejaVu Sans");
    const QRect page = painter.viewport();
    int y = 0;
    // Draws one wrapped block at y and moves y below it. A title 70 pixels high covers rows 0 to
    // 69, so with a gap of 10 the next block starts at 79. Nothing starts a new page, so the whole
    // text has to fit on one.
    auto paragraph = [&](const QString &text, int pointSize, bool bold, int gapAfter) {
        QFont font(family, pointSize);
        font.setBold(bold);
        painter.setFont(font);
        const QRect room(0, y, page.width(), page.height() - y);
        QRect used;
        painter.drawText(room, Qt::TextWordWrap, text, &used);
        y = used.bottom() + gapAfter;
    };
    paragraph(manual.title, 22, true, 10);
    paragraph(manual.edition, 12, false, 60);
    for (int i = 0; i + 1 < manual.sections.size(); i += 2) {
        paragraph(manual.sections.at(i), 14, true, 12);
        paragraph(manual.sections.at(i + 1), 11, false, 36);
    }
    // Ending the painter completes the document, so its result decides the exit code.
    return painter.end() ? 0 : 1;
}
