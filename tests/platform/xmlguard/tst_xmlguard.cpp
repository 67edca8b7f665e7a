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
    // What a legacy installer writes: the reader decodes it as it can, the check does not judge the bytes.
    QTest::newRow("GBK without a declaration") << QByteArray(
        "<r><GUID>{A}</GUID><Name>" + QTextCodec::codecForName("GBK")->fromUnicode(chinese) + "</Name></r>")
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
    QTest::newRow("256 levels, then as many side by side")
        << nest(256).replace("</r>", QByteArray("<b/>").repeated(1000) + "</r>") << true;
    QTest::newRow("256 levels with \">\" and \"/>\" in attribute values")
        << nest(256).replace("<a>", "<a v=\"x/>\" w='>'>") << true;
    // Markup that is no element: it nests nothing.
    QTest::newRow("elements in a comment, CDATA and a processing instruction")
        << QByteArray("<r><!--") + QByteArray("<a>").repeated(1000) + "--><![CDATA[" + QByteArray("<a>").repeated(1000)
               + "]]><?pi " + QByteArray("<a>").repeated(1000) + "?></r>"
        << true;
    QTest::newRow("a few elements in an entity value")
        << QByteArray("<!DOCTYPE r [<!ENTITY e \"<a><b/></a>\"><!-- <x><x> -->]><r>&e;</r>") << true;
    // Not well-formed, but shallow: QDom decides.
    QTest::newRow("invalid UTF-8 byte alone") << QByteArray("<r>\xc3</r>") << true;
    QTest::newRow("unknown encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"x-none\"?><r/>") << true;
    QTest::newRow("unclosed") << QByteArray("<r><Value>1</Value>") << true;
    QTest::newRow("mismatched") << QByteArray("<r><a></b></r>") << true;
    QTest::newRow("more end tags than start tags") << QByteArray("</a></a></a><r/>") << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("text only") << QByteArray("hello") << true;

    QTest::newRow("257 levels") << nest(257) << false;
    QTest::newRow("100000 levels") << nest(100000) << false;
    QTest::newRow("100000 levels, never closed") << QByteArray("<a>").repeated(100000) << false;
    QTest::newRow("invalid UTF-8 byte ahead of 100000 levels") << nest(100000, "<v>\xff</v>") << false;
    // Qt decodes bytes a legacy code page lacks as replacement characters and reads on, so the depth still counts.
    QTest::newRow("declared GBK, bytes it lacks ahead of 100000 levels")
        << QByteArray("<?xml version=\"1.0\" encoding=\"GBK\"?>") + nest(100000, "<v>\xff\xff</v>") << false;
    QTest::newRow("GBK without a declaration ahead of 100000 levels")
        << nest(100000, "<v>" + QTextCodec::codecForName("GBK")->fromUnicode(chinese) + "</v>") << false;
    const QString wide = QString::fromLatin1(nest(300));
    QTest::newRow("300 levels in UTF-16 without a BOM")
        << QByteArray(reinterpret_cast<const char *>(wide.utf16()), wide.size() * 2) << false;
    // Each entity holds one element and the next entity: expanded, they nest 300 deep.
    QByteArray chain = "<!DOCTYPE r [";
    for (int i = 0; i < 300; ++i)
        chain += "<!ENTITY e" + QByteArray::number(i) + " '<a>&e" + QByteArray::number(i + 1) + ";</a>'>";
    chain += "<!ENTITY e300 'x'>]><r>&e0;</r>";
    QTest::newRow("entities that nest 300 levels when expanded") << chain << false;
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
