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
    TestSigner(const TestSigner&) = delete;
    TestSigner& operator=(const TestSigner&) = delete;

    bool isValid() const { return m_key != nullptr; }
    // The 32 raw bytes of the public key, base64, as an Upgrade.xml holds it.
    QByteArray publicKeyBase64() const;
    QByteArray sign(const QByteArray& data) const;

    // A manifest for `app` offering `version` with `package` at `packageUrl`, signed with this key.
    QByteArray manifest(const QString& app, const QString& version, const QUrl& packageUrl,
                        const QByteArray& package) const;

    // An Upgrade.xml holding `publicKeyBase64`, server addresses and a prompt switch.
    static QByteArray settingsXml(const QByteArray& publicKeyBase64, const QString& addressEn = QString(),
                                  const QString& addressZh = QString(), const QString& prompt = QStringLiteral("1"));

private:
    evp_pkey_st* m_key = nullptr;
};
