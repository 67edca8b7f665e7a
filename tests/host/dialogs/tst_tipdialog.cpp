/*
 * Checks the tip dialog from the outside: the number a modal call returns for each answer, the
 * size that stays the same whatever the text or icon, and the colours it paints. The modal cases
 * create a TipDialogAnswerer before the static show functions, which do not return until the
 * dialog is answered. The others build a dialog directly and find its children by object name, so
 * renaming a widget breaks them.
 */
#include "TipDialogWithButtom.h"

#include "MessageCatcher.h"
#include "TipDialogAnswerer.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Searches the whole tree below the dialog and returns null when no push button has that name.
QPushButton *button(QWidget *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

// QVariant carries the values of a test table, so the enum must be a known metatype before
// addColumn() and QFETCH can use it.
Q_DECLARE_METATYPE(TipDialogAnswerer::Answer)

class tst_TipDialog final : public QObject
{
    Q_OBJECT

private slots:
    void result_data();
    void result();
    void fixedSizeWhateverTheText_data();
    void fixedSizeWhateverTheText();
    void iconPath_data();
    void iconPath();
    void rendersStyledButtonsAndWhiteTextArea();
};

// Escape counts as a refusal in both forms: even the notice, which shows no Cancel button, returns
// 0 for it and 1 for OK.
void tst_TipDialog::result_data()
{
    QTest::addColumn<bool>("okOnly");
    QTest::addColumn<TipDialogAnswerer::Answer>("answer");
    QTest::addColumn<int>("expected");

    QTest::newRow("question, OK") << false << TipDialogAnswerer::Ok << 1;
    QTest::newRow("question, Cancel") << false << TipDialogAnswerer::Cancel << 0;
    QTest::newRow("question, Escape") << false << TipDialogAnswerer::Escape << 0;
    QTest::newRow("notice, OK") << true << TipDialogAnswerer::Ok << 1;
    QTest::newRow("notice, Escape") << true << TipDialogAnswerer::Escape << 0;
}

void tst_TipDialog::result()
{
    QFETCH(bool, okOnly);
    QFETCH(TipDialogAnswerer::Answer, answer);
    QFETCH(int, expected);

    QWidget parent;
    parent.resize(800, 600);
    parent.show();

    TipDialogAnswerer answerer(answer);

    const QString question = QStringLiteral("Exit the Lumaset software?");
    const int result = okOnly ? TipDialogWithButtom::showTipDialogOkOnly(QString(), question, &parent)
                              : TipDialogWithButtom::showTipDialog(QString(), question, &parent);

    // Checked first because a failed comparison leaves the function, so constFirst() is not
    // reached with an empty list. The record was taken while the dialog was open; by now the
    // dialog is gone.
    QCOMPARE(answerer.seen().size(), 1);
    const TipDialogAnswerer::Seen &seen = answerer.seen().constFirst();
    QCOMPARE(result, expected);
    QCOMPARE(seen.cancelVisible, !okOnly);
    QCOMPARE(seen.text, question);
    QCOMPARE(seen.size, QSize(320, 168));
    QCOMPARE(seen.parent.data(), &parent);
    // Nothing survives the call.
    QVERIFY(parent.findChildren<TipDialogWithButtom *>().isEmpty());
}

void tst_TipDialog::fixedSizeWhateverTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wraps");

    QTest::newRow("empty") << QString() << false;
    QTest::newRow("one line") << QStringLiteral("No user manual found.") << false;
    // Four copies of a 58-character sentence make 232 characters, more than one line of a
    // 320-pixel dialog can hold.
    QTest::newRow("long") << QStringLiteral("Open Open Source Software Licenses file directory failed. ").repeated(4)
                          << true;
}

void tst_TipDialog::fixedSizeWhateverTheText()
{
    QFETCH(QString, text);
    QFETCH(bool, wraps);

    TipDialogWithButtom dialog;
    dialog.setTipText(text);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(dialog.size(), QSize(320, 168));
    QCOMPARE(dialog.minimumSize(), QSize(320, 168));
    QCOMPARE(dialog.maximumSize(), QSize(320, 168));
    // Masking out the type bits leaves just the hints, so an additional hint fails here; the type
    // itself is compared on its own below.
    QCOMPARE(dialog.windowFlags() & ~Qt::WindowType_Mask, Qt::FramelessWindowHint);
    QCOMPARE(dialog.windowType(), Qt::Tool);

    auto *label = dialog.findChild<QLabel *>(QStringLiteral("textLabel"));
    QVERIFY(label);
    const QRect inDialog(label->mapTo(&dialog, QPoint(0, 0)), label->size());
    QVERIFY2(dialog.rect().contains(inDialog), "the text stays inside the dialog");
    // One and a half line heights separate one line from two with room for small margins. With a
    // height of 16 the limit is 24: one line needs about 16 and stays below it, two need about 32
    // and exceed it.
    const int lineHeight = label->fontMetrics().height();
    QCOMPARE(label->heightForWidth(label->width()) > lineHeight * 3 / 2, wraps);
}

void tst_TipDialog::iconPath_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("names an image") << true;
    QTest::newRow("names nothing") << false;
}

void tst_TipDialog::iconPath()
{
    QFETCH(bool, exists);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("confirm.png"));
    if (exists) {
        QImage image(60, 60, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path));
    }

    TipDialogWithButtom dialog;
    // Created after the dialog, so that messages from its construction do not count against
    // setIconPath().
    MessageCatcher messages;
    dialog.setIconPath(exists ? path : QStringLiteral(":/LumasetFunc/Public/Image/Public/none.png"));
    // A missing icon is not reported.
    QCOMPARE(messages.lines(), QStringList());
    auto *icon = dialog.findChild<QLabel *>(QStringLiteral("iconLabel"));
    QVERIFY(icon);

    const QPixmap shown = icon->pixmap(Qt::ReturnByValue);
    QCOMPARE(shown.isNull(), !exists);
    if (exists)
        QCOMPARE(shown.size(), QSize(60, 60)); // unscaled
    QVERIFY(icon->text().isEmpty());
    QCOMPARE(dialog.size(), QSize(320, 168));
}

void tst_TipDialog::rendersStyledButtonsAndWhiteTextArea()
{
    TipDialogWithButtom dialog;
    dialog.setTipText(QStringLiteral("Exit the Lumaset software?"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const QImage image = dialog.grab().toImage();
    QVERIFY(!image.isNull());
    const qreal dpr = image.devicePixelRatio();
    // Takes a point in the widget's own coordinates, maps it to the dialog and scales it to image
    // pixels. With a ratio of 2, dialog point (100, 120) is read at pixel (200, 240).
    auto colourAt = [&](QWidget *widget, QPoint local) {
        const QPoint p = widget->mapTo(&dialog, local) * dpr;
        return image.pixelColor(p).name();
    };

    QPushButton *ok = button(&dialog, "okBtn");
    QPushButton *cancel = button(&dialog, "cancelBtn");
    QCOMPARE(ok->size(), QSize(90, 30));
    QCOMPARE(cancel->size(), QSize(90, 30));
    QVERIFY(ok->x() < cancel->x());
    // Away from the rounded corners and from the centred caption.
    QCOMPARE(colourAt(ok, QPoint(6, 6)), QStringLiteral("#fa3239"));
    QCOMPARE(colourAt(cancel, QPoint(6, 6)), QStringLiteral("#ffffff"));
    // Column 0 at half of the 30-pixel height is the left border, clear of the rounded corners.
    QCOMPARE(colourAt(cancel, QPoint(0, 15)), QStringLiteral("#cccccc"));

    auto *textArea = dialog.findChild<QFrame *>(QStringLiteral("frame_2"));
    QVERIFY(textArea);
    QCOMPARE(colourAt(textArea, QPoint(textArea->width() - 3, 3)), QStringLiteral("#ffffff"));
    // The dialog's own outline, read on its left edge at row 84 of 168.
    QCOMPARE(colourAt(&dialog, QPoint(0, dialog.height() / 2)), QStringLiteral("#999999"));
}

QTEST_MAIN(tst_TipDialog)
#include "tst_tipdialog.moc"
