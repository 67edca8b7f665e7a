// The XML pre-check: what may go on to Qt's DOM and what is refused before it.
#include <xmlguard/XmlGuard.h>

#include <QTest>
#include <QTextCodec>

namespace {
// A root holding `levels - 1` nested elements, so the deepest element is `levels` deep.
QByteArray nest(int levels, const QByteArray &head = QByteArray())
{
    return "<r>" + head + QByteArray("<a>").repeated(levels - 1) + QByteArray("</a>").repeated(levels - 1) + "</r>";
}
} // namespace

class tst_XmlGuard final : public QObject
{
    Q_OBJECT

private slots:
    void verdicts_data();
    void verdicts();
};

void tst_XmlGuard::verdicts_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("safe");

    const QString chinese = QStringLiteral("设备配置");
    QTest::newRow("plain") << QByteArray("<r><Value>1</Value></r>") << true;
    QTest::newRow("UTF-8 with BOM and declaration")
        << QByteArray("\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>" + chinese.toUtf8() + "</r>") << true;
    QTest::newRow("declared GBK, encoded so") << QByteArray(
        "<?xml version=\"1.0\" encoding=\"GBK\"?><r>" + QTextCodec::codecForName("GBK")->fromUnicode(chinese) + "</r>")
                                              << true;
    QTest::newRow("declared ISO-8859-1, encoded so")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>caf\xe9</r>") << true;
    QTest::newRow("UTF-16 with BOM") << QByteArray("\xff\xfe")
                                            + QByteArray(
                                                reinterpret_cast<const char *>(QStringLiteral("<r>x</r>").utf16()), 16)
                                     << true;
    // As QDom reads it without namespace processing.
    QTest::newRow("undeclared namespace prefix") << QByteArray("<p:r><p:Value>1</p:Value></p:r>") << true;
    QTest::newRow("comment, CDATA and entities") << QByteArray("<!-- c --><r><![CDATA[<a>]]>&lt;&#x4e2d;</r>") << true;
    QTest::newRow("256 levels") << nest(256) << true;

    QTest::newRow("257 levels") << nest(257) << false;
    QTest::newRow("100000 levels") << nest(100000) << false;
    QTest::newRow("invalid UTF-8 byte ahead of 100000 levels") << nest(100000, "<v>\xff</v>") << false;
    QTest::newRow("invalid UTF-8 byte alone") << QByteArray("<r>\xc3</r>") << false;
    // Qt decodes bytes a legacy code page lacks as replacement characters and reads on, so the depth still counts.
    QTest::newRow("declared GBK, bytes it lacks ahead of 100000 levels")
        << QByteArray("<?xml version=\"1.0\" encoding=\"GBK\"?>") + nest(100000, "<v>\xff\xff</v>") << false;
    QTest::newRow("unknown encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"x-none\"?><r/>") << false;
    QTest::newRow("unclosed") << QByteArray("<r><Value>1</Value>") << false;
    QTest::newRow("mismatched") << QByteArray("<r><a></b></r>") << false;
    QTest::newRow("two roots") << QByteArray("<r/><r/>") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("text only") << QByteArray("hello") << false;
}

void tst_XmlGuard::verdicts()
{
    QFETCH(QByteArray, content);
    QString why;
    QTEST(XmlGuard::isSafeToParse(content, &why), "safe");
    // A refusal says why, for the log.
    QCOMPARE(why.isEmpty(), XmlGuard::isSafeToParse(content));
}

QTEST_GUILESS_MAIN(tst_XmlGuard)
#include "tst_xmlguard.moc"
