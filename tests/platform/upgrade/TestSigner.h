// An Ed25519 key pair made for one test run, and manifests signed with it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>

struct evp_pkey_st;

class TestSigner final
{
public:
    TestSigner();
    ~TestSigner();
    TestSigner(const TestSigner &) = delete;
    TestSigner &operator=(const TestSigner &) = delete;

    bool isValid() const { return m_key != nullptr; }
    // The 32 raw bytes of the public key, base64, as an Upgrade.xml holds it.
    QByteArray publicKeyBase64() const;
    QByteArray sign(const QByteArray &data) const;

    // A manifest for `app` offering `version` with `package` at `packageUrl`, signed with this key. The signature
    // is over the message for `signedApp` and `signedVersion` (by default the offered ones), written out here
    // from the documented form, not by the code under test.
    QByteArray manifest(const QString &app, const QString &version, const QUrl &packageUrl, const QByteArray &package,
                        const QString &signedVersion = QString(), const QString &signedApp = QString()) const;
    static QByteArray signedMessage(const QString &app, const QString &fourPartVersion, const QByteArray &package);

    // An Upgrade.xml holding `publicKeyBase64`, server addresses and a prompt switch.
    static QByteArray settingsXml(const QByteArray &publicKeyBase64, const QString &addressEn = QString(),
                                  const QString &addressZh = QString(), const QString &prompt = QStringLiteral("1"));

private:
    evp_pkey_st *m_key = nullptr;
};
