// One GET of a package, as the network module runs it for the update layer.
#pragma once

#include <QByteArray>
#include <QString>

namespace upgrade {

// One GET of a package; once started it ends once, through the `finished` callback it was made with (possibly
// before start() returns).
class PackageTransfer
{
public:
    virtual ~PackageTransfer() = default;
    virtual void start() = 0;
    // Ends the transfer as failed with the reason "cancelled"; finished comes at once.
    virtual void cancel() = 0;
    virtual bool isFinished() const = 0;
    virtual bool succeeded() const = 0;
    virtual bool wasCancelled() const = 0;
    virtual bool stalled() const = 0;
    virtual bool timedOut() const = 0;
    // Fewer bytes came than the minimum average rate asks for.
    virtual bool tooSlow() const = 0;
    virtual QString errorString() const = 0;
    // The body's bytes written to the sink.
    virtual qint64 bytesReceived() const = 0;
    // The SHA-256 of those bytes, computed as they arrived; 32 bytes once the transfer has succeeded.
    virtual QByteArray bodySha256() const = 0;
};

} // namespace upgrade
