// A loopback update server for whole-program tests: offers one version with a package signed by a fresh key.
// Usage: upgrade_e2e_server <version> <folder> [slow|crawl|tampered|slowcheck|unsigned]: "slow" sends the package
// over about 5 s, "crawl" over about 80 s, "tampered" sends it slowly with one byte changed, "slowcheck" sends the
// manifest over a few seconds, "unsigned" announces 4 GiB under a signature made with a key of its own, not the one
// it publishes. Once it listens it writes <folder>/server.info with the lines PORT=<port> and KEY=<base64 public
// key>, and it appends the path and query of each request to <folder>/requests.log. It runs until it is killed.
#include "LoopbackHttpServer.h"
#include "TestSigner.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && args.size() != 4) {
        QTextStream(stderr)
            << "usage: upgrade_e2e_server <version> <folder> [slow|crawl|tampered|slowcheck|unsigned]\n";
        return 2;
    }
    const QString version = args.at(1);
    const QString folder = args.at(2);
    const QString mode = args.value(3);

    TestSigner signer;
    LoopbackHttpServer server;
    if (!signer.isValid() || !server.start()) {
        QTextStream(stderr) << "upgrade_e2e_server: no key or no port\n";
        return 1;
    }
    const QByteArray package(64 * 1024, 'u');
    LoopbackHttpServer::Response packageResponse;
    packageResponse.body = package;
    if (mode == QLatin1String("tampered"))
        packageResponse.body[1000] = 'v';
    if (!mode.isEmpty()) {
        // 64 KiB in 256-byte steps every 20 ms, about 5 s: long enough to be seen and to use the window meanwhile.
        packageResponse.mode = LoopbackHttpServer::Mode::Trickle;
        packageResponse.trickleBytes = 256;
    }
    // "crawl": 16-byte steps, about 80 s, for what happens while a download is still running.
    if (mode == QLatin1String("crawl"))
        packageResponse.trickleBytes = 16;
    server.setResponse(QStringLiteral("/package.bin"), packageResponse);
    LoopbackHttpServer::Response manifest;
    manifest.body =
        signer.manifest(QStringLiteral("lumaset"), version, server.url(QStringLiteral("/package.bin")), package);
    if (mode == QLatin1String("unsigned")) {
        const TestSigner stranger;
        manifest.body =
            stranger.manifest(QStringLiteral("lumaset"), version, server.url(QStringLiteral("/package.bin")), package)
                .replace("\"size\":" + QByteArray::number(package.size()), "\"size\":4294967296");
    }
    if (mode == QLatin1String("slowcheck")) {
        manifest.mode = LoopbackHttpServer::Mode::Trickle;
        manifest.trickleBytes = 2;
    }
    server.setResponse(QStringLiteral("/manifest.json"), manifest);

    QFile log(folder + QStringLiteral("/requests.log"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return 1;
    QObject::connect(&server, &LoopbackHttpServer::signalRequestReceived, &log, [&log](const QUrl &target) {
        log.write(target.toEncoded() + '\n');
        log.flush();
    });

    QSaveFile info(folder + QStringLiteral("/server.info"));
    if (!info.open(QIODevice::WriteOnly))
        return 1;
    info.write("PORT=" + QByteArray::number(server.serverPort()) + "\nKEY=" + signer.publicKeyBase64() + '\n');
    if (!info.commit())
        return 1;
    return app.exec();
}
