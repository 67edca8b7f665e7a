// The registry key opener outside Windows: one INI file per key under the registry folder.
#include <win32/RegistryKey.h>

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>
#include <memory>
#include <utility>

#include <sys/stat.h>

namespace {
// Shared by the round-trip, file-reading and refusal tests. As init() puts each row under a new
// root, values stored for one row cannot turn up in the next.
const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\{C-3}");

// A file that cannot be opened gives the text "(unreadable)" instead of an empty array, so it
// cannot pass for an empty file in a comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

using Values = QMap<QString, QString>;

// A repeated name keeps its later value. The char pointers end at the first NUL, so the nested
// @Variant row, whose text holds NULs, builds its Values directly with explicit lengths.
Values utf8(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    Values values;
    for (const auto &pair : pairs)
        values.insert(QString::fromUtf8(pair.first), QString::fromUtf8(pair.second));
    return values;
}

// Takes the names from allKeys() and asks value() for each, so comparing the result fails on a
// missing, an extra or a changed value. The conversion to text hides the variant's type, which is
// why valuesRoundTrip() checks that separately.
Values valuesOf(const RegistryKey &key)
{
    Values values;
    for (const QString &name : key.allKeys())
        values.insert(name, key.value(name).toString());
    return values;
}

// The QDataStream form of a QVariantList holding one QVariantList, `levels` deep, as QSettings escapes it.
QByteArray nestedVariant(int levels)
{
    // One level is 19 characters of escaped text for 9 decoded bytes; the closing piece is 21
    // characters for 10. With 3000 levels the whole line takes 16 + 9 + 57000 + 21 + 1 = 57047
    // bytes, below the 64 KiB limit. More than 3446 levels would make the row test the size limit
    // instead.
    return "@Variant(" + QByteArray("\\0\\0\\0\\t\\0\\0\\0\\0\\x1").repeated(levels) + "\\0\\0\\0\\x2\\0\\0\\0\\0\\x7)";
}
} // namespace

// Checks three things against real files: how a key name maps to a path, whether values stored
// through RegistryKey come back unchanged, and how it treats files that something else put in
// place. Where a test stores or clears values, the RegistryKey lives in an inner scope, so the
// file is looked at after the object is gone.
class tst_RegistryKey final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void mapping_data();
    void mapping();
    void valuesSubkeysAndClear();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void readsFilesWrittenByHand_data();
    void readsFilesWrittenByHand();
    void readsFilesWrittenByQSettings();
    void refusesFilesThatAreNoKey_data();
    void refusesFilesThatAreNoKey();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The new folder is created before the assignment destroys the old one along with its files, so
// consecutive rows get different paths. RegistryKey has to follow the variable as it changes:
// mapping() expects each path below the current folder.
void tst_RegistryKey::init()
{
    // A registry of its own for every test and row.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("CORVANE_REGISTRY_ROOT", QFile::encodeName(m_dir->path()));
}

void tst_RegistryKey::mapping_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("file"); // relative to the root; empty: no file of its own
    QTest::newRow("key") << "HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\{A-1}"
                         << "HKEY_LOCAL_MACHINE/SOFTWARE/Vendor/{A-1}.ini";
    QTest::newRow("trailing backslash") << "HKEY_LOCAL_MACHINE\\SOFTWARE\\"
                                        << "HKEY_LOCAL_MACHINE/SOFTWARE.ini";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("only backslash") << "\\"
                                    << "";
    // Joined as it stands, this would give HKEY_LOCAL_MACHINE//x.ini, which the file system takes
    // for the file of HKEY_LOCAL_MACHINE\x. Two key names would then share one file.
    QTest::newRow("empty component") << "HKEY_LOCAL_MACHINE\\\\x"
                                     << "";
    QTest::newRow("dot") << "HKEY_LOCAL_MACHINE\\."
                         << "";
    QTest::newRow("dot dot") << "HKEY_LOCAL_MACHINE\\SOFTWARE\\..\\x"
                             << "";
    // Key names are split at backslashes, so "../../x" is a single component here. Placed in a
    // path it would climb from SOFTWARE back to the root and name x.ini there.
    QTest::newRow("slash") << "HKEY_LOCAL_MACHINE\\SOFTWARE\\../../x"
                           << "";
}

void tst_RegistryKey::mapping()
{
    QFETCH(QString, key);
    QFETCH(QString, file);
    // Without a file of its own a key has an empty path. QCOMPARE treats a null and an empty
    // QString as equal, so iniFilePath() may return either.
    const QString expected = file.isEmpty() ? QString() : m_dir->path() + QLatin1Char('/') + file;
    QCOMPARE(RegistryKey::iniFilePath(key), expected);
    QCOMPARE(RegistryKey(key).isValid(), !file.isEmpty());
}

void tst_RegistryKey::valuesSubkeysAndClear()
{
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\{B-2}");
    const QString file = RegistryKey::iniFilePath(key);
    {
        RegistryKey opened(key);
        QVERIFY(opened.allKeys().isEmpty());
        QVERIFY(!opened.value(QStringLiteral("InstallLocation")).isValid());
    }
    QVERIFY2(!QFile::exists(file), "reading a missing key must not create it");
    {
        // The values may reach the disk as late as the destructor, so the scope has to end before
        // the file is checked.
        RegistryKey opened(key);
        opened.setValue(QStringLiteral("InstallLocation"), QStringLiteral("/opt/b"));
        opened.setValue(QStringLiteral("Sub/Deeper/Size"), 7);
    }
    QVERIFY(QFile::exists(file));
    {
        RegistryKey opened(key);
        QCOMPARE(opened.value(QStringLiteral("InstallLocation")).toString(), QStringLiteral("/opt/b"));
        // The test does not rely on any order from allKeys(), hence the sort.
        QStringList keys = opened.allKeys();
        keys.sort();
        QCOMPARE(keys, QStringList({QStringLiteral("InstallLocation"), QStringLiteral("Sub/Deeper/Size")}));
        // Clearing has to show in the open object at once, and by the end of the scope the file
        // itself must be gone, not left behind empty.
        opened.clear();
        QVERIFY(opened.allKeys().isEmpty());
    }
    QVERIFY(!QFile::exists(file));
}

void tst_RegistryKey::valuesRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    const QString location = QStringLiteral("InstallLocation");
    QTest::newRow("comma") << location << QStringLiteral("/opt/Corvane, Inc");
    QTest::newRow("semicolon and hash") << location << QStringLiteral("/opt/a;b #c ;d");
    QTest::newRow("quotes") << location << QStringLiteral("\"/opt/a\" \"b\"");
    QTest::newRow("wholly quoted") << location << QStringLiteral("\"/opt/a\"");
    // If written without escaping, \x41 could read back as A and \n as a line break. The last
    // backslash also stands right at the end of the value.
    QTest::newRow("backslashes") << location << QStringLiteral("C:\\Program Files\\Corvane\\x41\\n\\");
    QTest::newRow("equals signs") << location << QStringLiteral("a=b==c");
    // Reading drops the blanks around an unquoted value, as the hand-written rows show, so writing
    // has to protect them.
    QTest::newRow("blanks at both ends") << location << QStringLiteral("  /opt/a b \t ");
    QTest::newRow("only blanks") << location << QStringLiteral("   ");
    QTest::newRow("line breaks") << location << QStringLiteral("first\nsecond\r\nthird\r");
    // The literal is cut into pieces because a hex escape takes in the hex digits that follow:
    // \x01 would swallow the b and \x7f the F, while \0 and 1 would merge into one octal escape.
    // The length 7 counts a, 0x01, b, 0x7f, F, NUL and 1; without it the text would end at the
    // NUL.
    QTest::newRow("control characters and a hex digit after") << location
                                                              << QString::fromUtf8("a\x01"
                                                                                   "b\x7f"
                                                                                   "F\0"
                                                                                   "1",
                                                                                   7);
    QTest::newRow("UTF-8") << location << QStringLiteral("/opt/Corvan\u00e9/\u8bbe\u5907 \U0001F600");
    // Half of a surrogate pair has no valid UTF-8 form, so it survives only if it is written as an
    // escape.
    QTest::newRow("lone surrogate") << location << QString(QChar(0xd800)) + QStringLiteral("x");
    QTest::newRow("brackets and percent") << location << QStringLiteral("[General] %41 %U0041");
    QTest::newRow("looks like a variant") << location << QStringLiteral("@Variant(\\0\\0\\0\\x2)");
    QTest::newRow("at sign") << location << QStringLiteral("@@x");
    QTest::newRow("empty") << location << QString();
    QTest::newRow("name with specials") << QStringLiteral(" a=b;c#[d]%\"e ") << QStringLiteral("v");
    QTest::newRow("subkey") << QStringLiteral("Sub/Deeper/Name") << QStringLiteral("/opt/a, b");
    // The [General] section holds the values that have no subkey. A real subkey of that name needs
    // a different spelling, or this value would come back as plain "Name".
    QTest::newRow("subkey named General") << QStringLiteral("General/Name") << QStringLiteral("g");
}

void tst_RegistryKey::valuesRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    {
        // Destroyed before the second object opens the key, so the values compared below have been
        // through the file.
        RegistryKey key(kKey);
        key.setValue(name, value);
        // A second value shows that the text of the first does not spill over into the next line
        // of the file.
        key.setValue(QStringLiteral("Other"), QStringLiteral("o"));
    }
    const RegistryKey key(kKey);
    QVERIFY(key.isValid());
    QCOMPARE(valuesOf(key), Values({{name, value}, {QStringLiteral("Other"), QStringLiteral("o")}}));
    QCOMPARE(key.value(name).type(), QVariant::String);
}

// Lines as a person or a script writes them, and the form QSettings wrote before (quoted values, escapes).
void tst_RegistryKey::readsFilesWrittenByHand_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Values>("values");
    // QSettings takes an unquoted comma as a list separator; here the value stays one string.
    QTest::newRow("comma is part of the path")
        << QByteArray("InstallLocation=/opt/a, b\n") << utf8({{"InstallLocation", "/opt/a, b"}});
    QTest::newRow("semicolon is part of the path")
        << QByteArray("[General]\nInstallLocation=/opt/a; b\n") << utf8({{"InstallLocation", "/opt/a; b"}});
    QTest::newRow("raw UTF-8") << QByteArray("InstallLocation=/opt/Corvan\xc3\xa9\n")
                               << utf8({{"InstallLocation", "/opt/Corvan\u00e9"}});
    QTest::newRow("blanks, CRLF, byte order mark and comments")
        << QByteArray("\xef\xbb\xbf; note\r\n# note\r\n[General]\r\n  InstallLocation = /opt/a \r\n\r\n")
        << utf8({{"InstallLocation", "/opt/a"}});
    QTest::newRow("quoted with escapes") << QByteArray("InstallLocation=\" /opt/a, \\\"b\\\" \\\\ \\x00e9\\t\"\n")
                                         << utf8({{"InstallLocation", " /opt/a, \"b\" \\ \u00e9\t"}});
    // The value starts and ends with a quote, yet the first quoted part closes after the a. Quotes
    // are removed only when one pair encloses the whole value.
    QTest::newRow("quotes not around the whole value")
        << QByteArray("DisplayName=\"a\" and \"b\"\n") << utf8({{"DisplayName", "\"a\" and \"b\""}});
    // Neither \T nor \C is an escape, so both backslashes stay. A lower-case \t would have become
    // a tab.
    QTest::newRow("unknown escape kept") << QByteArray("InstallLocation=C:\\Tools\\Corvane\n")
                                         << utf8({{"InstallLocation", "C:\\Tools\\Corvane"}});
    // A backslash in a section or value name separates subkeys and comes out as a slash. [General]
    // adds no prefix, whereas [%General] stands for a subkey really called General. Sub/Deeper is
    // reached both from [Sub] and from its own section, and the two are merged.
    QTest::newRow("subkeys as sections and names")
        << QByteArray("[General]\nA=1\nSub\\Leaf=2\n[Sub]\nDeeper\\Size=3\n[Sub\\Deeper]\nName=4\n[%General]\nG=5\n")
        << utf8(
               {{"A", "1"}, {"Sub/Leaf", "2"}, {"Sub/Deeper/Size", "3"}, {"Sub/Deeper/Name", "4"}, {"General/G", "5"}});
    // The line is split at its equals sign before the name is decoded, so %3D can put an equals
    // sign into the name.
    QTest::newRow("escaped names") << QByteArray("a%3Db%20c%U00e9=1\n") << utf8({{"a=b c\u00e9", "1"}});
    QTest::newRow("lines without a name or an equals sign left out")
        << QByteArray("=1\nno equals sign\n[Sub]\n=2\nA=3\n") << utf8({{"Sub/A", "3"}});
    QTest::newRow("later line wins") << QByteArray("A=1\nA=2\n") << utf8({{"A", "2"}});
    // QSettings decoded this and recursed once per level; it is only text here.
    QTest::newRow("nested @Variant is text")
        << QByteArray("InstallLocation=" + nestedVariant(3000) + "\n")
        << Values{{QStringLiteral("InstallLocation"),
                   QStringLiteral("@Variant(") + QString::fromLatin1("\0\0\0\t\0\0\0\0\x01", 9).repeated(3000)
                       + QString::fromLatin1("\0\0\0\x02\0\0\0\0\x07)", 10)}};
    // The head is 27 bytes, which leaves 65509 for the padding and makes the file exactly 65536
    // bytes. It has no final line break, so the last value ends with the file. The "too big" case
    // of refusesFilesThatAreNoKey() is one byte longer.
    const QByteArray head("InstallLocation=/opt/a\nPad=");
    const int pad = 64 * 1024 - head.size();
    QTest::newRow("64 KiB, just inside the limit")
        << head + QByteArray(pad, 'x')
        << Values{{QStringLiteral("InstallLocation"), QStringLiteral("/opt/a")},
                  {QStringLiteral("Pad"), QString(pad, QLatin1Char('x'))}};
    QTest::newRow("empty file") << QByteArray() << Values();
}

void tst_RegistryKey::readsFilesWrittenByHand()
{
    QFETCH(QByteArray, content);
    QVERIFY(TestFiles::write(RegistryKey::iniFilePath(kKey), content));
    const RegistryKey key(kKey);
    QVERIFY(key.isValid());
    QTEST(valuesOf(key), "values");
}

// Key files the QSettings INI writer left before still read as they were written.
void tst_RegistryKey::readsFilesWrittenByQSettings()
{
    const Values written{
        {QStringLiteral("InstallLocation"), QStringLiteral("/opt/Corvane, Inc; \"x\" \\ \u00e9\u8bbe")},
        {QStringLiteral("DisplayName"), QStringLiteral("  Corvane\tab\n")},
        {QStringLiteral("Sub/Deeper/Size"), QStringLiteral("7")},
        {QStringLiteral("Sub/Leaf"), QStringLiteral("a=b")},
        {QStringLiteral("General/Name"), QStringLiteral("g")}};
    {
        QDir().mkpath(QFileInfo(RegistryKey::iniFilePath(kKey)).absolutePath());
        // QSettings writes pending changes when it is destroyed, so this scope has to close before
        // RegistryKey reads the file.
        QSettings legacy(RegistryKey::iniFilePath(kKey), QSettings::IniFormat);
        // Size is stored as a number, the rest as strings. It still compares equal to "7" because
        // valuesOf() turns what it reads into text.
        for (auto it = written.constBegin(); it != written.constEnd(); ++it)
            legacy.setValue(it.key(),
                            it.key() == QLatin1String("Sub/Deeper/Size") ? QVariant(7) : QVariant(it.value()));
    }
    const RegistryKey key(kKey);
    QVERIFY(key.isValid());
    QCOMPARE(valuesOf(key), written);
}

void tst_RegistryKey::refusesFilesThatAreNoKey_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to another key's file") << QStringLiteral("link");
    QTest::newRow("link to nothing") << QStringLiteral("dangling link");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("64 KiB and one byte") << QStringLiteral("too big");
    QTest::newRow("not UTF-8") << QStringLiteral("latin-1");
}

// Nothing is read, written, truncated or removed through such a file, whatever the key is asked to do.
void tst_RegistryKey::refusesFilesThatAreNoKey()
{
    QFETCH(QString, kind);
    const QString file = RegistryKey::iniFilePath(kKey);
    const QString other = RegistryKey::iniFilePath(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other"));
    const QByteArray otherContent("InstallLocation=/opt/other\n");
    QVERIFY(TestFiles::write(other, otherContent));
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    QByteArray content;
    if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(other, file));
    } else if (kind == QLatin1String("dangling link")) {
        // The target does not exist, so a write that followed the link would create it. The check
        // for the .absent file below would notice.
        QVERIFY(QFile::link(other + QStringLiteral(".absent"), file));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(file));
    } else if (kind == QLatin1String("fifo")) {
        // A plain open of a FIFO for reading waits for a writer, so a key that opened it that way
        // would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else {
        // Padding to 65537 bytes goes one past the accepted size. In the other content, 0xe9 opens
        // a multi-byte sequence in UTF-8 but is followed by a line break, which makes the file
        // invalid.
        content = kind == QLatin1String("too big")
                      ? QByteArray("InstallLocation=/opt/a\nPad=").leftJustified(64 * 1024 + 1, 'x')
                      : QByteArray("InstallLocation=/opt/Corvan\xe9\n");
        QVERIFY(TestFiles::write(file, content));
    }
    const QFileInfo before(file);
    {
        RegistryKey key(kKey);
        QVERIFY(!key.isValid());
        QVERIFY(key.allKeys().isEmpty());
        QVERIFY(!key.value(QStringLiteral("InstallLocation")).isValid());
        key.clear();
    }
    {
        // A fresh object, so that storing a value is tried on its own and not after the clear()
        // above. Any write has happened by the end of the scope.
        RegistryKey key(kKey);
        key.setValue(QStringLiteral("InstallLocation"), QStringLiteral("/opt/new"));
    }
    const QFileInfo after(file);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(readFile(other), otherContent);
    QVERIFY(!QFileInfo::exists(other + QStringLiteral(".absent")));
    // Content is set only for the two cases with a regular file. The others are left out, as
    // reading the FIFO back would block.
    if (!content.isEmpty())
        QCOMPARE(readFile(file), content);
    // QDir::System brings FIFOs and dangling links into the list. The other key's file lies one
    // folder up, so the single name expected here also shows that no temporary file was left.
    QCOMPARE(
        QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList{QFileInfo(file).fileName()});
}

QTEST_GUILESS_MAIN(tst_RegistryKey)
#include "tst_registrykey.moc"
