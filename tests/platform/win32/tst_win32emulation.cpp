// The emulated Windows calls: architecture from uname, the /proc process snapshot, code page conversion and
// file attributes.
#include <win32/Win32Api.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

// Calls the emulated Windows functions as a Windows program would and compares their results with
// facts known from Qt or laid down in tables. The architecture and code page tests run once per
// table row; the process and file tests create what they need themselves. The process tests depend
// on call order: the entry's size must be filled in before the first Process32FirstW, and
// Process32NextW then continues on the same snapshot until it returns false. Failures are checked
// through the Windows conventions, such as a zero count or an INVALID_ constant.
class tst_Win32Emulation final : public QObject
{
    Q_OBJECT

private slots:
    void architecture_data();
    void architecture();
    void snapshotListsThisProcess();
    void snapshotRejectsWrongSize();
    void multiByteToWideChar_data();
    void multiByteToWideChar();
    void fileAttributes();
};

void tst_Win32Emulation::architecture_data()
{
    QTest::addColumn<QByteArray>("machine");
    QTest::addColumn<int>("architecture");
    // The names are those uname reports. Both i386 and i686 map to the 32-bit Intel value, and
    // riscv64 shows that a name without a match gives UNKNOWN instead of a near guess.
    QTest::newRow("x86_64") << QByteArray("x86_64") << int(PROCESSOR_ARCHITECTURE_AMD64);
    QTest::newRow("ia64") << QByteArray("ia64") << int(PROCESSOR_ARCHITECTURE_IA64);
    QTest::newRow("aarch64") << QByteArray("aarch64") << int(PROCESSOR_ARCHITECTURE_ARM64);
    QTest::newRow("i386") << QByteArray("i386") << int(PROCESSOR_ARCHITECTURE_INTEL);
    QTest::newRow("i686") << QByteArray("i686") << int(PROCESSOR_ARCHITECTURE_INTEL);
    QTest::newRow("armv7l") << QByteArray("armv7l") << int(PROCESSOR_ARCHITECTURE_ARM);
    QTest::newRow("riscv64") << QByteArray("riscv64") << int(PROCESSOR_ARCHITECTURE_UNKNOWN);
}

void tst_Win32Emulation::architecture()
{
    QFETCH(QByteArray, machine);
    QTEST(int(win32emu::architectureFromMachine(machine.constData())), "architecture");
}

void tst_Win32Emulation::snapshotListsThisProcess()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    QVERIFY(snapshot != INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry;
    std::memset(&entry, 0, sizeof entry);
    // Process32FirstW compares this field with the size of the structure it is about to fill, so
    // it has to be set after the memset and before the call.
    entry.dwSize = sizeof entry;
    QString ownExe;
    int count = 0;
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
        ++count;
        if (entry.th32ProcessID == GetCurrentProcessId())
            ownExe = QString::fromUtf16(entry.szExeFile);
    }
    QVERIFY(CloseHandle(snapshot));
    QVERIFY(count > 1);
    // The entry holds the bare file name without its folder. Linux cuts the name in
    // /proc/<pid>/comm to 15 characters, so a longer test name matches only if the full name is
    // used.
    QCOMPARE(ownExe, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QVERIFY(!CloseHandle(INVALID_HANDLE_VALUE));
}

void tst_Win32Emulation::snapshotRejectsWrongSize()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    QVERIFY(snapshot != INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry;
    std::memset(&entry, 0, sizeof entry);
    // The 32-bit size is too small for this build's structure whenever pointers are 8 bytes.
    entry.dwSize = 556;
    QCOMPARE(bool(Process32FirstW(snapshot, &entry)), sizeof(void *) == 4);
    // The rejected call must leave the snapshot usable: with the right size, the same handle still
    // gives its first process.
    entry.dwSize = sizeof entry;
    QVERIFY(Process32FirstW(snapshot, &entry));
    CloseHandle(snapshot);
    // With 4-byte pointers, nine 4-byte fields and 260 two-byte characters make 36 + 520 = 556.
    // With 8-byte pointers, the one pointer-sized field grows by 4 and alignment adds 4 before it
    // and 4 at the end, giving 568.
    QCOMPARE(sizeof(PROCESSENTRY32W), sizeof(void *) == 8 ? std::size_t(568) : std::size_t(556));
    QCOMPARE(CreateToolhelp32Snapshot(0, 0), INVALID_HANDLE_VALUE);
}

void tst_Win32Emulation::multiByteToWideChar_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    // The result counts UTF-16 units including the terminator: 7 + 1 = 8.
    QTest::newRow("with terminator") << QByteArray("Corvane") << 260 << 8 << QStringLiteral("Corvane");
    QTest::newRow("empty") << QByteArray("") << 260 << 1 << QString();
    QTest::newRow("exactly fits") << QByteArray("abc") << 4 << 4 << QStringLiteral("abc");
    // Four letters and the terminator need 5 units, so a buffer of 4 fails with 0 instead of
    // giving a cut text.
    QTest::newRow("too small") << QByteArray("abcd") << 4 << 0 << QString();
    // With size 0 the call reports the 5 units it would need and writes nothing.
    QTest::newRow("size query") << QByteArray("abcd") << 0 << 5 << QString();
    QTest::newRow("multibyte") << QStringLiteral("设备").toLocal8Bit() << 260 << 3 << QStringLiteral("设备");
}

void tst_Win32Emulation::multiByteToWideChar()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, bufferSize);
    QFETCH(int, result);
    QFETCH(QString, text);
    if (QString::fromLocal8Bit(QStringLiteral("设备").toLocal8Bit()) != QStringLiteral("设备") && bytes.size() > 4)
        QSKIP("the locale's 8-bit codec cannot hold Chinese text");
    WCHAR buffer[MAX_PATH] = {};
    // The length -1 means the input ends at its NUL, which constData() supplies; that is also why
    // the terminator is part of the count.
    QCOMPARE(MultiByteToWideChar(CP_ACP, 0, bytes.constData(), -1, bufferSize ? buffer : nullptr, bufferSize), result);
    if (result > 0 && bufferSize > 0) {
        QCOMPARE(QString::fromUtf16(buffer), text);
        QCOMPARE(buffer[result - 1], WCHAR(0));
    }
}

void tst_Win32Emulation::fileAttributes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("folder"));
    const QString file = dir.filePath(QStringLiteral("file"));
    QVERIFY(QDir().mkpath(folder));
    QFile created(file);
    QVERIFY(created.open(QIODevice::WriteOnly));
    created.close();
    QVERIFY(QFile::link(folder, dir.filePath(QStringLiteral("folder-link"))));
    QVERIFY(QFile::link(file, dir.filePath(QStringLiteral("file-link"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("dangling"))));

    const auto attributes = [&dir](const char *name) {
        // Kept in a variable because utf16() points into the string, which has to live until the
        // call returns.
        const QString path = dir.filePath(QLatin1String(name));
        return GetFileAttributesW(reinterpret_cast<const WCHAR *>(path.utf16()));
    };
    QCOMPARE(attributes("folder"), FILE_ATTRIBUTE_DIRECTORY);
    QCOMPARE(attributes("file"), FILE_ATTRIBUTE_NORMAL);
    // Links are reported as such and not just as what they lead to. A link to a folder also
    // carries the directory flag, while a link to a file has the reparse flag alone, without
    // NORMAL. A dangling link still exists as an entry, so it differs from the missing "none".
    QCOMPARE(attributes("folder-link"), FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
    QCOMPARE(attributes("file-link"), FILE_ATTRIBUTE_REPARSE_POINT);
    QCOMPARE(attributes("dangling"), FILE_ATTRIBUTE_REPARSE_POINT);
    QCOMPARE(attributes("none"), INVALID_FILE_ATTRIBUTES);
}

QTEST_GUILESS_MAIN(tst_Win32Emulation)
#include "tst_win32emulation.moc"
